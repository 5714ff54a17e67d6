/*
 * Walks the snapshot file strictly forward: skip_preamble once, then read_block_head and, while it
 * returns true, read_block_body. The reads alone move the file position, so unwanted items are
 * read too; the plan decides what is kept, not what is read. walk_at is updated ahead of the reads
 * and so tells which one is under way.
 */
#include "extract/walk.h"

#include <cstring>

#include "extract/statements.h"
#include "recio/statement.h"

namespace corvex {

walk_position walk_at;
// Indexed by kind and by slot from 1, so element 0 of each kind stays unused. The names carry no
// terminating null.
char group_names[2][slot_count + 1][name_length];

namespace {

constexpr std::int32_t console_out = -1;  // the default output unit

constexpr int preamble_reads = 326;
constexpr int head_reads = 9;
constexpr int middle_reads = 3;

// The filled water-column slots come in runs; each run has its own pair of
// statements, the name read and the value read.
struct water_run {
  int first_slot;
  int slots;
  int name_statement;
  int value_statement;
};

// The order is the order of the groups in the file. Slots in the gaps, such as 7, 8 and 10, are
// never read and keep their zeros.
constexpr water_run water_runs[] = {
    {1, 6, 66, 67},  {9, 1, 73, 74},  {11, 4, 78, 79},   {16, 1, 84, 85},
    {18, 4, 89, 90}, {23, 5, 95, 96}, {30, 7, 101, 102},
};

// One variable group: the name under "(//a22)", then the values of one slot,
// kept or only checked.
void read_group(int name_statement, int value_statement, group_kind kind, int slot,
                const walk_plan& plan) {
  walk_at.kind = kind;
  walk_at.slot = slot;
  walk_at.stage = STAGE_NAME;
  // The format passes over two records and takes 22 characters from the third.
  formatted_read(name_statement, snapshot_unit, "(//a22)", text_target(name_item, name_length));
  // Copied at once, because the next group's name overwrites name_item.
  if (plan.take_names) std::memcpy(group_names[kind][slot], name_item, name_length);
  walk_at.stage = STAGE_VALUES;
  const int boxes = boxes_of(kind);
  if (kind == KIND_WATER ? plan.keep_water[slot] : plan.keep_sediment[slot]) {
    list_read_values(value_statement, snapshot_unit,
                     kind == KIND_WATER ? water_table : sediment_table, slot, boxes);
  } else {
    list_check_values(value_statement, snapshot_unit, boxes);
  }
}

}  // namespace

bool filled_slot(group_kind kind, int slot) {
  if (kind == KIND_SEDIMENT) return slot >= 1 && slot <= sediment_slots;
  // The run {23, 5} covers slots 23 to 27, so 27 is filled and 28 is not.
  for (const water_run& run : water_runs)
    if (slot >= run.first_slot && slot < run.first_slot + run.slots) return true;
  return false;
}

void skip_preamble() {
  // The block count starts at 0, so the first read_block_head makes it 1.
  walk_at = walk_position{STAGE_PREAMBLE, 0, 0, KIND_WATER, 0};
  for (int i = 1; i <= preamble_reads; ++i) {
    walk_at.read = i;
    list_read_text(33, snapshot_unit, skip_item, skip_length, false);
  }
}

bool read_block_head() {
  ++walk_at.block;
  walk_at.stage = STAGE_HEAD;
  for (int i = 1; i <= head_reads; ++i) {
    walk_at.read = i;
    // An end of file at any of the head's reads ends the walk normally. The block count has
    // already gone up by then, so it stands one above the blocks read in full.
    if (list_read_text(51, snapshot_unit, skip_item, skip_length, true) == LIBRARY_END)
      return false;
  }
  return true;
}

void read_block_body(const walk_plan& plan) {
  walk_at.stage = STAGE_DAY;
  // The format skips one record and 25 columns, then reads the day from the next 8.
  formatted_read(55, snapshot_unit, "(/25x,f8.1)", real_item(day));
  if (plan.echo_day) list_write(57, console_out, {real_item(day)});
  walk_at.stage = STAGE_MIDDLE;
  for (int i = 1; i <= middle_reads; ++i) {
    walk_at.read = i;
    list_read_text(61, snapshot_unit, skip_item, skip_length, false);
  }
  for (const water_run& run : water_runs)
    for (int slot = run.first_slot; slot < run.first_slot + run.slots; ++slot)
      read_group(run.name_statement, run.value_statement, KIND_WATER, slot, plan);
  for (int slot = 1; slot <= sediment_slots; ++slot)
    read_group(108, 109, KIND_SEDIMENT, slot, plan);
}

}  // namespace corvex
