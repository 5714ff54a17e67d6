// The run's I/O statements, one helper per kind. Each helper carries out one
// whole statement through the statement protocol: a fresh parameter block, the
// location (source "corvex_series", the statement number), the unit and the
// options, the begin, one transfer per item in order, the end.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace corvex {

// One data item of a READ or WRITE: its transfer type, where it lives, and its
// length (texts) or byte width (numbers).
struct io_item {
  int type;
  void* address;
  int size;
};

// Texts to write: a constant text at its own length, or a fixed-length text.
io_item text_item(const char* text);
io_item text_item(const char* text, int length);
// A fixed-length text to read into.
io_item text_target(char* text, int length);
io_item integer_item(std::int32_t& value);
io_item real_item(float& value);

// The items of a formatted WRITE: at most a day and 30 values, or "Day" and 30 labels.
inline constexpr int max_row_items = 31;
struct item_list {
  io_item items[max_row_items];
  int count;
};

// OPEN of `unit` to `file` with `status`; CLOSE of `unit`.
void open_statement(int number, std::int32_t unit, const char* file, const char* status);
void close_statement(int number, std::int32_t unit);

// List-directed READ of one text item. With `end_branch`, an end of file is
// absorbed. Returns the statement outcome (library_return).
std::int32_t list_read_text(int number, std::int32_t unit, char* item, int length, bool end_branch);

// List-directed READ of one integer.
void list_read_integer(int number, std::int32_t unit, std::int32_t& item);

// List-directed READ of the values of `slot` for boxes 1 to `boxes` into a
// slot-fastest table.
void list_read_values(int number, std::int32_t unit, float* table, int slot, int boxes);

// The same READ for a slot whose values no row writes: `boxes` values, read
// and checked with the same outcomes, failures and item numbers, not stored.
void list_check_values(int number, std::int32_t unit, int boxes);

// Formatted READ of one item under `format`. The run's formats are constant
// texts, whose length the compiler counts.
void formatted_read(int number, std::int32_t unit, std::string_view format, io_item item);

// List-directed WRITE of the items.
void list_write(int number, std::int32_t unit, std::initializer_list<io_item> items);

// Formatted WRITE of the items under `format`.
void formatted_write(int number, std::int32_t unit, std::string_view format,
                     const item_list& items);

}  // namespace corvex
