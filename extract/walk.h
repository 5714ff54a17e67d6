// The walk over the snapshot file: the preamble, then block after block. Both
// programs read the file with it; a plan says what each block keeps.
#pragma once

#include <cstdint>

#include "extract/tables.h"

namespace corvex {

// The unit that the walk reads the snapshot file from.
inline constexpr std::int32_t snapshot_unit = 10;

// The day's field in its record, as the day's read "(/25x,f8.1)" takes it:
// columns 26 to 33.
inline constexpr int day_first_column = 26;
inline constexpr int day_width = 8;

// The kinds of variable group.
enum group_kind : int { KIND_WATER, KIND_SEDIMENT };

// What the walk does with each block beyond reading and checking it.
struct walk_plan {
  // By slot (index 0 unused): the slots whose values are read into
  // water_table and sediment_table. The values of the other slots are read
  // and checked, with the same outcomes and failures, but not kept.
  bool keep_water[slot_count + 1];
  bool keep_sediment[slot_count + 1];
  bool echo_day;    // each day is written to the console as it is read
  bool take_names;  // each group's name is kept in group_names
};

// The stages of the walk, in the order a block meets them.
enum walk_stage : int {
  STAGE_PREAMBLE,
  STAGE_HEAD,
  STAGE_DAY,
  STAGE_MIDDLE,
  STAGE_NAME,
  STAGE_VALUES,
};

// Where the walk stands: set before each statement, so that a failure can be
// told in the terms of the file.
struct walk_position {
  walk_stage stage;
  std::int64_t block;  // the block being read, from 1; 0 in the preamble
  int read;            // preamble, head and middle: the read within the stage, from 1
  group_kind kind;     // name and value reads: the group
  int slot;
};
extern walk_position walk_at;

// The name read of each group (its 22 characters as read), by kind and slot
// (from 1), while the plan takes names.
extern char group_names[2][slot_count + 1][name_length];

// The number of boxes of a group of `kind`: 30 or 10.
constexpr int boxes_of(group_kind kind) {
  return kind == KIND_WATER ? water_boxes : sediment_boxes;
}

// True when the blocks have a group for `slot` of `kind`: water-column slots
// 1 to 6, 9, 11 to 14, 16, 18 to 21, 23 to 27 and 30 to 36; sediment slots 1 to 20.
bool filled_slot(group_kind kind, int slot);

// The 326 reads of the preamble.
void skip_preamble();

// The nine head reads of a block; false when the snapshot file ended at one of them.
bool read_block_head();

// The rest of a block after its head: the day, the middle records, the
// water-column groups and the sediment groups, as the plan says.
void read_block_body(const walk_plan& plan);

}  // namespace corvex
