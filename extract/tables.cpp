/*
 * Holds the storage that the reads fill and the row writes take from. The tables hold one block at
 * a time, so a row must be written before the next block is read.
 */
#include "extract/tables.h"

#include <algorithm>
#include <iterator>

namespace corvex {

float water_table[slot_count * box_count];
// As large as the water table although fewer slots and boxes are used, so that table_index fits
// both.
float sediment_table[slot_count * box_count];

// The labels have no terminating null and must be passed with box_label_length.
const char box_label[box_count][box_label_length] = {
    {'b', 'o', 'x', '_', '1', ' '}, {'b', 'o', 'x', '_', '2', ' '}, {'b', 'o', 'x', '_', '3', ' '},
    {'b', 'o', 'x', '_', '4', ' '}, {'b', 'o', 'x', '_', '5', ' '}, {'b', 'o', 'x', '_', '6', ' '},
    {'b', 'o', 'x', '_', '7', ' '}, {'b', 'o', 'x', '_', '8', ' '}, {'b', 'o', 'x', '_', '9', ' '},
    {'b', 'o', 'x', '_', '1', '0'}, {'b', 'o', 'x', '_', '1', '1'}, {'b', 'o', 'x', '_', '1', '2'},
    {'b', 'o', 'x', '_', '1', '3'}, {'b', 'o', 'x', '_', '1', '4'}, {'b', 'o', 'x', '_', '1', '5'},
    {'b', 'o', 'x', '_', '1', '6'}, {'b', 'o', 'x', '_', '1', '7'}, {'b', 'o', 'x', '_', '1', '8'},
    {'b', 'o', 'x', '_', '1', '9'}, {'b', 'o', 'x', '_', '2', '0'}, {'b', 'o', 'x', '_', '2', '1'},
    {'b', 'o', 'x', '_', '2', '2'}, {'b', 'o', 'x', '_', '2', '3'}, {'b', 'o', 'x', '_', '2', '4'},
    {'b', 'o', 'x', '_', '2', '5'}, {'b', 'o', 'x', '_', '2', '6'}, {'b', 'o', 'x', '_', '2', '7'},
    {'b', 'o', 'x', '_', '2', '8'}, {'b', 'o', 'x', '_', '2', '9'}, {'b', 'o', 'x', '_', '3', '0'},
};

char name_item[name_length];
char skip_item[skip_length];
float day;
std::int32_t water_slot;
std::int32_t sediment_slot;

// Must run before the slots are asked for, since it resets them to 0, which valid_slot rejects.
void clear_tables() {
  std::fill(std::begin(water_table), std::end(water_table), 0.0f);
  std::fill(std::begin(sediment_table), std::end(sediment_table), 0.0f);
  day = 0.0f;
  water_slot = 0;
  sediment_slot = 0;
}

}  // namespace corvex
