// The run: the request checked, the walk over the snapshot file, the command
// given what it needs before the first block, each complete block and the
// end, and one ending for every run, whether the file ended where a block
// would begin or the walk failed.
#include "export/run.h"

#include <cstring>
#include <vector>

#include "diag/diag.h"
#include "export/diagnose.h"
#include "export/output.h"
#include "export/progress.h"
#include "export/report.h"
#include "export/slot_list.h"
#include "extract/walk_fault.h"
#include "platform/platform.h"
#include "recio/list_read.h"
#include "recio/unit.h"

namespace corvex {

namespace {

// The run in progress. The failure hook ends it, so it is kept here.
struct run_state {
  export_job* job = nullptr;
  std::vector<slot_item> water_items;  // the -w and -s lists, parsed
  std::vector<slot_item> sediment_items;
  export_start start;  // what the command is told before the first block
  bool begun = false;  // the command has been told
  std::int64_t complete_blocks = 0;
};
run_state running;

export_command& command() {
  return *running.job->command;
}

// The lists name variables, which only the names of the first block resolve.
bool lists_need_names() {
  return needs_names(running.water_items) || needs_names(running.sediment_items);
}

void open_snapshot(const export_job& job) {
  os_handle handle = os_std_handle(OS_STDIN);
  if (job.snapshot != "-") {
    handle = os_open(job.snapshot.c_str(), OS_ACCESS_READ, OS_OPEN_EXISTING);
    if (handle == invalid_os_handle) {
      fail(EXPORT_FILE, "cannot open " + quoted(job.snapshot) + ": " + os_failure_text());
    }
  }
  const std::string name = snapshot_display_name(job);
  connect_input(snapshot_unit, handle, name.data(), static_cast<std::int32_t>(name.size()));
  progress_start(os_file_size(handle), job.quiet);
}

std::int64_t snapshot_position() {
  const unit* u = find_unit(snapshot_unit, 4);
  return u != nullptr ? file_position(u->stream) : 0;
}

// The command's own checks, then the lists, before the file is read. Lists
// of numbers alone are resolved at once; names wait for the first block.
void check_request(export_job& job) {
  command().check(job);
  if (!command().reads_blocks()) return;
  if (job.water_lists.empty() && job.sediment_lists.empty()) {
    fail_usage("choose variables with -w (water column) or -s (sediment), or both");
  }
  running.water_items = parse_slot_lists(job.water_lists, KIND_WATER);
  running.sediment_items = parse_slot_lists(job.sediment_lists, KIND_SEDIMENT);
  if (!lists_need_names())
    running.start.chosen = resolve_slot_items(running.water_items, running.sediment_items, nullptr);
}

walk_plan plan_keeping(const selection& kept) {
  walk_plan plan{};
  for (int slot = 1; slot <= slot_count; ++slot) {
    plan.keep_water[slot] = kept.has(KIND_WATER, slot);
    plan.keep_sediment[slot] = kept.has(KIND_SEDIMENT, slot);
  }
  return plan;
}

// The first block takes the names. Before they are known, any slot may be
// chosen by name: all are kept.
walk_plan first_block_plan() {
  walk_plan plan = plan_keeping(running.start.chosen);
  plan.take_names = true;
  if (command().reads_blocks() && lists_need_names()) {
    for (int slot = 1; slot <= slot_count; ++slot)
      plan.keep_water[slot] = plan.keep_sediment[slot] = true;
  }
  return plan;
}

// Tells the command what it needs before the first block: the file, the
// names as far as the walk took them, and the variables chosen.
// `names_complete` is false when the file has no complete first block.
void begin_command(bool names_complete) {
  run_info run;
  run.file_name = snapshot_display_name(*running.job);
  run.any_block = names_complete;
  run.names = variable_names::taken_by_walk();
  if (lists_need_names()) {
    running.start.chosen = resolve_slot_items(running.water_items, running.sediment_items,
                                              names_complete ? &run.names : nullptr);
  }
  running.start.runs.assign(1, run);
  command().begin(running.start);
  running.begun = true;
}

// The block the walk has just read goes to the command.
void hand_block() {
  command().block(block_in_tables(0, walk_at.block));
  ++running.complete_blocks;
  progress_at(snapshot_position());
}

void warn_unclosed_quote() {
  const std::string where = unclosed_quote_place(last_quote(), snapshot_display_name(*running.job));
  if (!where.empty()) {
    warn(where +
         ": the quoted text that opens here is not closed before the end of the file; "
         "nothing after it was read");
  }
}

// Every run ends here: after the walk met the end of the file where a block
// would begin (`fault` nullptr), or after it failed. A failure ends the run
// with its message and no outputs, unless the file ended inside a block and
// the user keeps the complete blocks before it: the command is then finished
// as at the end of the file, and a warning says where it ended.
[[noreturn]] void end_run(const walk_fault* fault) {
  set_failure_hook(nullptr);
  const export_job& job = *running.job;
  walk_failure failure{};
  if (fault != nullptr) {
    progress_clear();
    failure = describe_walk_failure(*fault, snapshot_display_name(job));
    if (!(failure.ends_inside_block && job.allow_truncated && command().reads_blocks()))
      fail(failure.status, failure.message);
  } else if (command().reads_blocks()) {
    warn_unclosed_quote();
  }
  if (!running.begun) begin_command(false);
  command().finish();
  commit_outputs();
  if (fault != nullptr) {
    const std::int64_t kept = running.complete_blocks;
    warn(failure.message + "; kept the " + std::to_string(kept) +
         (kept == 1 ? " complete block" : " complete blocks") + " before it");
  }
  progress_clear();
  runtime_stop();
  os_exit(EXPORT_OK);
}

// A failure of the walk. It is taken down while the failed statement's
// state is in place; the hook cannot return into the reader, so the run
// ends from here.
void on_walk_failure(int code, const char* text) {
  set_failure_hook(nullptr);
  const walk_fault fault = capture_walk_fault(code, text);
  end_run(&fault);
}

// A run starts from nothing, also after an earlier run in the same process.
void start_afresh(export_job& job) {
  running = run_state{};
  running.job = &job;
  running.start.command_line = job.command_line;
  forget_outputs();
  std::memset(group_names, 0, sizeof group_names);
  list_state.quote_unclosed = 0;
}

}  // namespace

void run_export(export_job& job) {
  start_afresh(job);
  check_request(job);
  runtime_start();
  set_failure_hook(on_walk_failure);
  open_snapshot(job);
  skip_preamble();
  const bool any_block = read_block_head();
  if (any_block) read_block_body(first_block_plan());
  begin_command(any_block);
  if (any_block && command().reads_blocks()) {
    hand_block();
    const walk_plan plan = plan_keeping(running.start.chosen);
    while (read_block_head()) {
      read_block_body(plan);
      hand_block();
    }
  }
  end_run(nullptr);
}

}  // namespace corvex
