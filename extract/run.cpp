#include "extract/run.h"

#include "diag/diag.h"
#include "extract/statements.h"
#include "extract/tables.h"
#include "recio/statement.h"

namespace corvex {

namespace {

constexpr std::int32_t snapshot_unit = 10;
constexpr std::int32_t water_unit = 11;
constexpr std::int32_t sediment_unit = 12;
constexpr std::int32_t console_out = -1;  // the default output unit
constexpr std::int32_t console_in = 5;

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

constexpr water_run water_runs[] = {
    {1, 6, 66, 67},  {9, 1, 73, 74},  {11, 4, 78, 79},   {16, 1, 84, 85},
    {18, 4, 89, 90}, {23, 5, 95, 96}, {30, 7, 101, 102},
};

void connect_files() {
  open_statement(21, snapshot_unit, "kpr_snp.opt", "old");
  open_statement(22, water_unit, "corvex_series.wqopt", "unknown");
  open_statement(23, sediment_unit, "corvex_series.sedopt", "unknown");
}

// "Day" and the labels of boxes 1 to `boxes`.
item_list header_items(int boxes) {
  item_list list{};
  list.items[list.count++] = text_item("Day");
  for (int b = 0; b < boxes; ++b)
    list.items[list.count++] = text_item(box_label[b], box_label_length);
  return list;
}

// The day and the values of `slot` for boxes 1 to `boxes`.
item_list row_items(float* table, std::int32_t slot, int boxes) {
  item_list list{};
  list.items[list.count++] = real_item(day);
  for (int b = 1; b <= boxes; ++b)
    list.items[list.count++] = real_item(table[table_index(slot, b)]);
  return list;
}

void write_headers() {
  formatted_write(26, water_unit, "(31A10)", header_items(water_boxes));
  formatted_write(27, sediment_unit, "(11A10)", header_items(sediment_boxes));
}

void skip_preamble() {
  for (int i = 0; i < preamble_reads; ++i)
    list_read_text(33, snapshot_unit, skip_item, skip_length, false);
}

// A slot outside the tables would make every row read outside them: the run
// stops before the snapshot loop, naming the value and the valid range.
void check_slot(const char* what, std::int32_t slot) {
  if (valid_slot(slot)) return;
  char message[100];
  st_sprintf(message, sizeof message, "%s slot %d is outside the valid range 1 to %d", what, slot,
             slot_count);
  runtime_error(message);
}

void ask_slots() {
  list_write(38, console_out, {text_item("what variable?")});
  list_read_integer(39, console_in, water_slot);
  list_write(40, console_out,
             {text_item("variable"), integer_item(water_slot), text_item("requested")});
  check_slot("Water-column", water_slot);
  list_write(43, console_out, {text_item("what sediment variable?")});
  list_read_integer(44, console_in, sediment_slot);
  list_write(45, console_out,
             {text_item("sediment variable"), integer_item(sediment_slot), text_item("requested")});
  check_slot("Sediment", sediment_slot);
}

// The nine head reads of a block; false when the snapshot file ended at one of them.
bool read_block_head() {
  for (int i = 0; i < head_reads; ++i)
    if (list_read_text(51, snapshot_unit, skip_item, skip_length, true) == LIBRARY_END)
      return false;
  return true;
}

// One variable group: the name under "(//a22)", then the values of one slot.
// Only the chosen slot's values reach a row; the other slots' values are
// read and checked all the same, but not kept.
void read_group(int name_statement, int value_statement, float* table, int slot, int boxes,
                std::int32_t chosen_slot) {
  formatted_read(name_statement, snapshot_unit, "(//a22)", text_target(name_item, name_length));
  if (slot == chosen_slot) {
    list_read_values(value_statement, snapshot_unit, table, slot, boxes);
  } else {
    list_check_values(value_statement, snapshot_unit, boxes);
  }
}

// The rest of a block after its head: the day (echoed at once), the middle
// records, the water-column groups and the sediment groups.
void read_block_body() {
  formatted_read(55, snapshot_unit, "(/25x,f8.1)", real_item(day));
  list_write(57, console_out, {real_item(day)});
  for (int i = 0; i < middle_reads; ++i)
    list_read_text(61, snapshot_unit, skip_item, skip_length, false);
  for (const water_run& run : water_runs)
    for (int slot = run.first_slot; slot < run.first_slot + run.slots; ++slot)
      read_group(run.name_statement, run.value_statement, water_table, slot, water_boxes,
                 water_slot);
  for (int slot = 1; slot <= sediment_slots; ++slot)
    read_group(108, 109, sediment_table, slot, sediment_boxes, sediment_slot);
}

void write_rows() {
  formatted_write(113, water_unit, "(f10.2,30f10.4)",
                  row_items(water_table, water_slot, water_boxes));
  formatted_write(114, sediment_unit, "(f10.2,10e10.3)",
                  row_items(sediment_table, sediment_slot, sediment_boxes));
}

void close_tables() {
  close_statement(120, water_unit);
  close_statement(121, sediment_unit);
}

}  // namespace

void extraction_run() {
  clear_tables();
  connect_files();
  write_headers();
  skip_preamble();
  ask_slots();
  while (read_block_head()) {
    read_block_body();
    write_rows();
  }
  close_tables();
}

}  // namespace corvex
