#include "export/run.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "diag/diag.h"
#include "export/csv.h"
#include "export/diagnose.h"
#include "export/names.h"
#include "export/netcdf.h"
#include "export/output.h"
#include "export/plot.h"
#include "export/progress.h"
#include "export/report.h"
#include "export/slot_list.h"
#include "recio/list_read.h"
#include "platform/platform.h"
#include "recio/unit.h"

namespace corvex {

namespace {

// The run in progress, for the failure hook.
export_job* running = nullptr;
std::vector<slot_item> water_items;
std::vector<slot_item> sediment_items;
bool outputs_begun = false;
std::int64_t complete_blocks = 0;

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

// The lists name slots that need the first block's names to be known.
bool lists_need_names() {
  return needs_names(water_items) || needs_names(sediment_items);
}

void resolve_lists(export_job& job, bool names_known) {
  resolve_slot_items(water_items, KIND_WATER, names_known, job);
  resolve_slot_items(sediment_items, KIND_SEDIMENT, names_known, job);
}

void begin_outputs(export_job& job) {
  switch (job.command) {
    case COMMAND_CSV:
      csv_begin(job);
      break;
    case COMMAND_PLOT:
      plot_begin(job);
      break;
    case COMMAND_NETCDF:
      netcdf_begin(job);
      break;
    default:
      break;
  }
  outputs_begun = true;
}

void emit_block(const export_job& job) {
  switch (job.command) {
    case COMMAND_CSV:
      csv_block();
      break;
    case COMMAND_PLOT:
      plot_block();
      break;
    case COMMAND_NETCDF:
      netcdf_block();
      break;
    default:
      break;
  }
  ++complete_blocks;
  progress_at(snapshot_position());
}

// The outputs of a run that read what it could: written and named.
void finish_outputs(export_job& job) {
  if (!outputs_begun) {
    resolve_lists(job, false);
    begin_outputs(job);
  }
  if (job.command == COMMAND_PLOT) plot_finish();
  if (job.command == COMMAND_NETCDF) netcdf_finish();
  commit_outputs();
}

[[noreturn]] void end_run() {
  progress_clear();
  runtime_stop();
  os_exit(EXPORT_OK);
}

// A failure of the walk: reported in the file's terms. A file that ends
// inside a block still gives its complete blocks when the user allows it.
void on_walk_failure(int code, const char* text) {
  set_failure_hook(nullptr);
  progress_clear();
  const walk_failure failure = describe_walk_failure(code, text, snapshot_display_name(*running));
  if (!(failure.ends_inside_block && running->allow_truncated &&
        running->command != COMMAND_NAMES)) {
    fail(failure.status, failure.message);
  }
  finish_outputs(*running);
  warn(failure.message + "; kept the " + std::to_string(complete_blocks) +
       (complete_blocks == 1 ? " complete block" : " complete blocks") + " before it");
  end_run();
}

walk_plan first_block_plan(const export_job& job) {
  walk_plan plan{};
  plan.take_names = true;
  // Before the names are known, any slot may be chosen by name: all are kept.
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT})
    for (int slot = 1; slot <= slot_count; ++slot)
      (kind == KIND_WATER ? plan.keep_water : plan.keep_sediment)[slot] =
          job.command != COMMAND_NAMES && (lists_need_names() || job.chosen[kind][slot]);
  return plan;
}

walk_plan later_block_plan(const export_job& job) {
  walk_plan plan{};
  for (int slot = 1; slot <= slot_count; ++slot) {
    plan.keep_water[slot] = job.chosen[KIND_WATER][slot];
    plan.keep_sediment[slot] = job.chosen[KIND_SEDIMENT][slot];
  }
  return plan;
}

void warn_unclosed_quote(const export_job& job) {
  const std::string where = unclosed_quote_place(snapshot_display_name(job));
  if (!where.empty()) {
    warn(where +
         ": the quoted text that opens here is not closed before the end of the file; "
         "nothing after it was read");
  }
}

void check_lists(export_job& job) {
  if (job.command == COMMAND_NAMES) return;
  if (job.command == COMMAND_PLOT) plot_check(job);
  if (job.command == COMMAND_NETCDF) netcdf_check(job);
  if (job.water_lists.empty() && job.sediment_lists.empty()) {
    fail_usage("choose variables with -w (water column) or -s (sediment), or both");
  }
  water_items = parse_slot_lists(job.water_lists, KIND_WATER);
  sediment_items = parse_slot_lists(job.sediment_lists, KIND_SEDIMENT);
  if (!lists_need_names()) resolve_lists(job, false);
}

// A run starts from nothing, also after an earlier run in the same process.
void start_afresh(export_job& job) {
  running = &job;
  outputs_begun = false;
  complete_blocks = 0;
  forget_outputs();
  std::memset(group_names, 0, sizeof group_names);
  list_state.quote_unclosed = 0;
}

}  // namespace

void run_export(export_job& job) {
  start_afresh(job);
  check_lists(job);
  runtime_start();
  set_failure_hook(on_walk_failure);
  open_snapshot(job);
  skip_preamble();
  const bool any_block = read_block_head();
  if (any_block) read_block_body(first_block_plan(job));
  if (job.command == COMMAND_NAMES) {
    print_names(job, any_block);
    end_run();
  }
  if (lists_need_names()) resolve_lists(job, any_block);
  begin_outputs(job);
  if (any_block) {
    emit_block(job);
    const walk_plan plan = later_block_plan(job);
    while (read_block_head()) {
      read_block_body(plan);
      emit_block(job);
    }
  }
  set_failure_hook(nullptr);
  warn_unclosed_quote(job);
  finish_outputs(job);
  end_run();
}

}  // namespace corvex
