// The run's data: the value tables, the box labels and the items of the reads.
#pragma once

#include <cstdint>

namespace corvex {

inline constexpr int slot_count = 36;  // slots of each value table
inline constexpr int box_count = 30;   // boxes of each value table
inline constexpr int water_boxes = 30;
inline constexpr int sediment_boxes = 10;
inline constexpr int sediment_slots = 20;
inline constexpr int box_label_length = 6;
inline constexpr int name_length = 22;
inline constexpr int skip_length = 10;

// Values of the current snapshot block, slot-fastest: slot s and box b (both
// from 1) are element table_index(s, b).
extern float water_table[slot_count * box_count];
extern float sediment_table[slot_count * box_count];

// "box_1 " to "box_9 " and "box_10" to "box_30": "box_" and the number,
// padded with blanks to 6 characters.
extern const char box_label[box_count][box_label_length];

extern char name_item[name_length];  // target of every name read; not used
extern char skip_item[skip_length];  // target of every single-item read; not used
extern float day;                    // day of the current snapshot block
extern std::int32_t water_slot;      // chosen at the console
extern std::int32_t sediment_slot;   // chosen at the console

constexpr int table_index(int slot, int box) {
  return (slot - 1) + slot_count * (box - 1);
}

// True when `slot` names a slot of the tables (1 to 36).
constexpr bool valid_slot(std::int32_t slot) {
  return slot >= 1 && slot <= slot_count;
}

// Sets both value tables, the day and the two slots to zero: an unfilled slot then prints zeros.
void clear_tables();

}  // namespace corvex
