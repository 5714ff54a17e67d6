/*
 * Drives the I/O library through one complete statement per helper. begin_statement fills a fresh
 * parameter block and the global location, the helper adds its options, and then the start call,
 * the transfers and the done call follow in that order. The start and done calls take no arguments
 * and rely on what was set before them, so one statement must end before the next begins.
 */
#include "extract/statements.h"

#include <cstring>

#include "extract/tables.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace corvex {

namespace {

// The source name that every location line of the run shows.
const char source_name[] = "corvex_series";

// Steps 1 to 3 of every statement: a fresh block, the location, the unit.
// `unit` must stay in place until the statement has ended.
ioparm_block* begin_statement(int number, std::int32_t& unit) {
  ioparm_block* block = get_ioparm();
  filename = source_name;
  line = number;
  // The block keeps an address, which is why `unit` comes in by reference: it points at the
  // helper's own parameter, which lives until after the done call.
  block->unit = &unit;
  block->unit_kind = 4;
  return block;
}

// The text must end in a null character, which is not counted.
std::int32_t text_length(const char* text) {
  return static_cast<std::int32_t>(std::strlen(text));
}

// Numbers go at a fixed 4 bytes and item.size counts for texts alone. Any type other than the two
// numeric ones is handled as text, so a new type needs its own case.
void transfer(const io_item& item) {
  switch (item.type) {
    case TYPE_INTEGER:
      return transfer_integer(static_cast<std::int32_t*>(item.address), 4);
    case TYPE_REAL:
      return transfer_real(static_cast<float*>(item.address), 4);
    default:
      return transfer_character(static_cast<char*>(item.address), item.size);
  }
}

}  // namespace

// Output handlers only read a text item, so a constant text may stand as one.
io_item text_item(const char* text) {
  return text_item(text, text_length(text));
}
// The const_cast only fits the text to io_item's plain pointer. An item made here is for writing;
// a read needs text_target.
io_item text_item(const char* text, int length) {
  return {TYPE_CHARACTER, const_cast<char*>(text), length};
}
io_item text_target(char* text, int length) {
  return {TYPE_CHARACTER, text, length};
}
// The item holds the variable's address, so a read stores straight into it and it must outlive the
// statement.
io_item integer_item(std::int32_t& value) {
  return {TYPE_INTEGER, &value, 4};
}
io_item real_item(float& value) {
  return {TYPE_REAL, &value, 4};
}

void open_statement(int number, std::int32_t unit, const char* file, const char* status) {
  ioparm_block* block = begin_statement(number, unit);
  block->file = file;
  block->file_len = text_length(file);
  block->status = status;
  block->status_len = text_length(status);
  st_open();
}

void close_statement(int number, std::int32_t unit) {
  begin_statement(number, unit);
  st_close();
}

// There is no early return after st_read: the transfer and the done call still follow at an end of
// file, and the outcome is taken only after the statement is closed.
std::int32_t list_read_text(int number, std::int32_t unit, char* item, int length,
                            bool end_branch) {
  ioparm_block* block = begin_statement(number, unit);
  block->list_format = 1;
  block->end_branch = end_branch ? 1 : 0;
  st_read();
  transfer_character(item, length);
  st_read_done();
  return library_return;
}

void list_read_integer(int number, std::int32_t unit, std::int32_t& item) {
  begin_statement(number, unit)->list_format = 1;
  st_read();
  transfer_integer(&item, 4);
  st_read_done();
}

void list_read_values(int number, std::int32_t unit, float* table, int slot, int boxes) {
  begin_statement(number, unit)->list_format = 1;
  st_read();
  // One transfer per box, because a slot's values lie 36 elements apart: slot 3 fills elements 2,
  // 38, 74 and so on.
  for (int box = 1; box <= boxes; ++box) transfer_real(&table[table_index(slot, box)], 4);
  st_read_done();
}

// Takes as many values as list_read_values would, so the file position stays the same whichever of
// the two is used.
void list_check_values(int number, std::int32_t unit, int boxes) {
  begin_statement(number, unit)->list_format = 1;
  st_read();
  transfer_unused_reals(boxes, 4);
  st_read_done();
}

void formatted_read(int number, std::int32_t unit, std::string_view format, io_item item) {
  ioparm_block* block = begin_statement(number, unit);
  block->format = format.data();
  block->format_len = static_cast<std::int32_t>(format.size());
  // The name reads, three records and one text each, most often take the
  // short way: 48 of a block's 112 statements.
  if (item.type != TYPE_CHARACTER ||
      !st_read_text_in_place(static_cast<char*>(item.address), item.size)) {
    // Reached by numbers, and by texts for which the short way returned false; both ways end in
    // the same st_read_done.
    st_read();
    transfer(item);
  }
  st_read_done();
}

void list_write(int number, std::int32_t unit, std::initializer_list<io_item> items) {
  begin_statement(number, unit)->list_format = 1;
  st_write();
  for (const io_item& item : items) transfer(item);
  st_write_done();
}

void formatted_write(int number, std::int32_t unit, std::string_view format,
                     const item_list& items) {
  ioparm_block* block = begin_statement(number, unit);
  block->format = format.data();
  block->format_len = static_cast<std::int32_t>(format.size());
  st_write();
  // Items go out in array order, which is the column order of the row.
  for (int i = 0; i < items.count; ++i) transfer(items.items[i]);
  st_write_done();
}

}  // namespace corvex
