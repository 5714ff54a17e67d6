#include "extract/run.h"

#include "diag/diag.h"
#include "extract/statements.h"
#include "extract/tables.h"
#include "extract/walk.h"
#include "recio/statement.h"

namespace corvex {

namespace {

constexpr std::int32_t water_unit = 11;
constexpr std::int32_t sediment_unit = 12;
constexpr std::int32_t console_out = -1;  // the default output unit
constexpr std::int32_t console_in = 5;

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

// Only the chosen slots' values reach a row; the other slots' values are
// read and checked all the same, but not kept.
walk_plan chosen_slots_plan() {
  walk_plan plan{};
  plan.keep_water[water_slot] = true;
  plan.keep_sediment[sediment_slot] = true;
  plan.echo_day = true;
  return plan;
}

}  // namespace

void extraction_run() {
  clear_tables();
  connect_files();
  write_headers();
  skip_preamble();
  ask_slots();
  const walk_plan plan = chosen_slots_plan();
  while (read_block_head()) {
    read_block_body(plan);
    write_rows();
  }
  close_tables();
}

}  // namespace corvex
