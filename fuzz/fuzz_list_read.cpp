// The list-directed reader on arbitrary bytes, for each item type.
//
// Input: a count byte, then two bytes per statement (the plan), then the bytes
// that the statements read. The count byte gives 1 to 8 statements. A
// statement's first byte gives its item type (CHARACTER, INTEGER or REAL; one
// type per statement, as the program's statements have) and 1 to 8 items; its
// second byte the length of its text items, whether it reads the console
// (unit 5) instead of the file (unit 10), and whether it has an end-of-file
// branch. The console and the file deliver the same bytes. The statements run
// in order until one of them stops.
#include <cstdint>
#include <cstring>

#include "fuzz/harness.h"
#include "recio/statement.h"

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
};

struct list_plan {
  list_statement statements[max_statements];
  int count;
  float reals[max_items];
  std::int32_t integers[max_items];
  char texts[max_items][40];
};

void make_statement(std::uint8_t first, std::uint8_t second, list_plan* plan, list_statement* s) {
  const int t = item_types[first % 3];
  s->count = 1 + (first / 3) % max_items;
  s->end_branch = (second & 0x80) != 0;
  s->unit = (second & 0x40) != 0 ? console_unit : list_unit;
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
  const auto* plan = static_cast<const list_plan*>(context);
  corvex::fuzz::open_file(list_unit, list_name, "old", 30);
  for (int k = 0; k < plan->count; ++k) {
    const list_statement& s = plan->statements[k];
    const statement_shape shape{31 + k, s.unit, false, nullptr, 0, s.end_branch};
    corvex::fuzz::transfer_statement(shape, s.items, s.count);
  }
  corvex::fuzz::close_file(list_unit, 40);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvex::fuzz::work_dir();
  if (size < 3) return -1;
  static list_plan plan;
  plan.count = 1 + data[0] % max_statements;
  std::size_t used = 1;
  for (int k = 0; k < plan.count; ++k) {
    const std::uint8_t first = used < size ? data[used] : 0;
    const std::uint8_t second = used + 1 < size ? data[used + 1] : 0;
    used += 2;
    make_statement(first, second, &plan, &plan.statements[k]);
  }
  const std::size_t skip = used < size ? used : size;
  corvex::fuzz::put_file(list_name, data + skip, size - skip);
  corvex::fuzz::set_console_input(data + skip, size - skip);
  corvex::fuzz::fresh_runtime();
  corvex::fuzz::run_guarded(read_statements, &plan);
  return 0;
}
