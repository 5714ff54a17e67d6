// The list-directed reader on arbitrary bytes, for each item type.
//
// Input: a count byte, then two bytes per statement (the plan), then the bytes
// that the statements read. The count byte gives 1 to 8 statements. A
// statement's first byte gives its item type (CHARACTER, INTEGER or REAL; one
// type per statement, as the program's statements have) and 1 to 8 items; its
// second byte the length of its text items, whether it reads the console
// (unit 5) instead of the file (unit 10), and whether it has an end-of-file
// branch; for REAL items, whether their values are kept. The console and the
// file deliver the same bytes. The statements run in order until one of them
// stops.
//
// When values are not kept, the plan runs first with every value kept, then
// as planned once for each way of checking values that are not kept that the
// processor offers: every run must end the same way (the same stop, at the
// same statement and item) and leave every statement at the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/harness.h"
#include "recio/list_read.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace {

using corvex::fuzz::item;
using corvex::fuzz::statement_shape;

constexpr int max_statements = 8;
constexpr int max_items = 8;
constexpr std::int32_t list_unit = 10;
constexpr std::int32_t console_unit = 5;
constexpr char list_name[] = "list_input.dat";

const int item_types[] = {corvex::TYPE_CHARACTER, corvex::TYPE_INTEGER, corvex::TYPE_REAL};

struct list_statement {
  item items[max_items];
  int count;
  std::int32_t unit;
  bool end_branch;
  bool unkept;  // REAL items whose values are not kept
};

// Where a run left each statement, and how it ended.
struct run_trace {
  int returns[max_statements];
  std::int64_t records[max_statements];
  std::int32_t positions[max_statements];
  int endfiles[max_statements];
  int done;
  int status;
  std::int32_t stop_line;
  std::int32_t stop_item;

  bool operator==(const run_trace&) const = default;
};

struct list_plan {
  list_statement statements[max_statements];
  int count;
  bool keep_all;  // every REAL value kept, whatever the statements say
  run_trace trace;
  float reals[max_items];
  std::int32_t integers[max_items];
  char texts[max_items][40];
};

void make_statement(std::uint8_t first, std::uint8_t second, list_plan* plan, list_statement* s) {
  const int t = item_types[first % 3];
  s->count = 1 + (first / 3) % max_items;
  s->end_branch = (second & 0x80) != 0;
  s->unit = (second & 0x40) != 0 ? console_unit : list_unit;
  s->unkept = t == corvex::TYPE_REAL && (second & 0x20) != 0;
  const int length = 1 + second % 32;
  for (int i = 0; i < s->count; ++i) {
    if (t == corvex::TYPE_CHARACTER) {
      s->items[i] = {t, plan->texts[i], length};
    } else if (t == corvex::TYPE_INTEGER) {
      s->items[i] = {t, &plan->integers[i], 4};
    } else {
      s->items[i] = {t, &plan->reals[i], 4};
    }
  }
}

void read_statements(void* context) {
  auto* plan = static_cast<list_plan*>(context);
  corvex::fuzz::open_file(list_unit, list_name, "old", 30);
  for (int k = 0; k < plan->count; ++k) {
    const list_statement& s = plan->statements[k];
    const statement_shape shape{31 + k, s.unit, false, nullptr, 0, s.end_branch};
    run_trace& t = plan->trace;
    t.returns[k] = s.unkept && !plan->keep_all
                       ? corvex::fuzz::check_reals_statement(shape, s.count)
                       : corvex::fuzz::transfer_statement(shape, s.items, s.count);
    const corvex::unit* u = corvex::find_unit(s.unit, 4);
    t.records[k] = u != nullptr ? u->record_number : -1;
    t.positions[k] = u != nullptr ? u->record_pos : -1;
    t.endfiles[k] = u != nullptr ? u->endfile : -1;
    t.done = k + 1;
  }
  corvex::fuzz::close_file(list_unit, 40);
}

// Runs the plan from a fresh run time on the same bytes.
void run_plan(list_plan* plan, const std::uint8_t* bytes, std::size_t size) {
  corvex::fuzz::put_file(list_name, bytes, size);
  corvex::fuzz::set_console_input(bytes, size);
  corvex::fuzz::fresh_runtime();
  plan->trace = run_trace{};
  run_trace& t = plan->trace;
  t.status = corvex::fuzz::run_guarded(read_statements, plan);
  t.stop_line = corvex::line;
  t.stop_item = corvex::ioparm != nullptr ? corvex::ioparm->item_count : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvex::fuzz::work_dir();
  if (size < 3) return -1;
  static list_plan plan;
  plan.count = 1 + data[0] % max_statements;
  std::size_t used = 1;
  bool unkept = false;
  for (int k = 0; k < plan.count; ++k) {
    const std::uint8_t first = used < size ? data[used] : 0;
    const std::uint8_t second = used + 1 < size ? data[used + 1] : 0;
    used += 2;
    make_statement(first, second, &plan, &plan.statements[k]);
    unkept = unkept || plan.statements[k].unkept;
  }
  const std::size_t skip = used < size ? used : size;
  plan.keep_all = true;
  run_plan(&plan, data + skip, size - skip);
  if (!unkept) return 0;
  // Every way of checking values that are not kept must end as the kept run did.
  const run_trace kept_run = plan.trace;
  const corvex::unkept_check_path widest = corvex::unkept_path();
  plan.keep_all = false;
  for (const corvex::unkept_check_path path :
       {corvex::UNKEPT_ITEMWISE, corvex::UNKEPT_SSE2, corvex::UNKEPT_AVX2}) {
    if (!corvex::use_unkept_path(path)) continue;
    run_plan(&plan, data + skip, size - skip);
    if (!(plan.trace == kept_run)) {
      std::fprintf(stderr, "fuzz: values not kept were read differently from kept ones (path %d)\n",
                   static_cast<int>(path));
      std::abort();
    }
  }
  corvex::use_unkept_path(widest);
  return 0;
}
