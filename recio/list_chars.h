// The characters of list-directed input as every stage of the reader sees
// them (their classes, the pushback stack, the stop byte behind a record),
// and the calls by which one stage hands an item over to another. See
// list_read.h for the stages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "recio/list_read.h"
#include "recio/statement.h"
#include "recio/unit.h"

// The scanner's helpers work on one reader held in registers, so each of them
// is inlined into the item entry; none may take the reader's address out of line.
#define LIST_SCAN_INLINE [[gnu::always_inline]] inline

namespace corvex::list_input {

inline constexpr int end_of_file = -1;
inline constexpr int end_of_record = 10;

// ---------------------------------------------------------------------------
// Character classes over -1 (end of file) and the byte values 0..255.

enum : std::uint8_t { CLASS_BLANK = 1, CLASS_TERMINATOR = 2, CLASS_NUMBER_START = 4 };

constexpr std::array<std::uint8_t, 257> make_classes() {
  std::array<std::uint8_t, 257> classes{};
  for (int c : {' ', '\t', '\r'}) classes[c + 1] = CLASS_BLANK | CLASS_TERMINATOR;
  for (int c : {end_of_file, end_of_record, int{','}, int{'/'}}) classes[c + 1] = CLASS_TERMINATOR;
  for (int c = '0'; c <= '9'; ++c) classes[c + 1] = CLASS_NUMBER_START;
  for (int c : {'+', '-', '.'}) classes[c + 1] = CLASS_NUMBER_START;
  return classes;
}

inline constexpr std::array<std::uint8_t, 257> char_classes = make_classes();

// The classes of `c`. The index is widened before the 1 is added, so that for
// a byte just loaded the addition folds into the table address.
LIST_SCAN_INLINE std::uint8_t classes_of(int c) {
  return char_classes[static_cast<std::size_t>(std::ptrdiff_t{c} + 1)];
}

// Space, tab or carriage return.
LIST_SCAN_INLINE bool is_blank(int c) {
  return (classes_of(c) & CLASS_BLANK) != 0;
}
// A blank, a record end, a comma, a slash or the end of the file.
LIST_SCAN_INLINE bool is_terminator(int c) {
  return (classes_of(c) & CLASS_TERMINATOR) != 0;
}
// The characters that, first in a value, make it a null value.
LIST_SCAN_INLINE bool starts_null_value(int c) {
  return c != end_of_file && is_terminator(c);
}
LIST_SCAN_INLINE bool is_digit(int c) {
  return static_cast<unsigned>(c - '0') < 10;
}
LIST_SCAN_INLINE bool is_sign(int c) {
  return c == '+' || c == '-';
}
LIST_SCAN_INLINE bool is_quote(int c) {
  return c == '\'' || c == '"';
}
LIST_SCAN_INLINE bool is_exponent_letter(int c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}
LIST_SCAN_INLINE int to_lower(int c) {
  return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// A sign, a digit or a period: the characters a number of the REAL scanner
// begins with.
LIST_SCAN_INLINE bool starts_number(int c) {
  return (classes_of(c) & CLASS_NUMBER_START) != 0;
}

// The record layer puts a stop byte right after every input record: an LF,
// which no record holds, no number continues with, and the character classes
// take for the record end. So a scan in the record needs no bound of its
// own, finds the record end where it finds a terminator, and never reads
// what an older, longer record left behind. Behind the stop byte the buffer
// has room for a straight-line scan's words (record_tail_room).
static_assert(record_stop_byte == end_of_record);

// Blanks inside a record that the stop byte ends.
LIST_SCAN_INLINE const unsigned char* blanks_in_record(const unsigned char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// ---------------------------------------------------------------------------
// Pushback: a last-in, first-out stack of up to three characters, empty at the
// end of every statement. The in-record readers take an item only while it is
// empty, and leave on it what a crossed record end gave.

inline constexpr int pushback_depth = 3;
extern int pushback_chars[pushback_depth];
extern int pushback_count;

// Releases saved_string (its bytes are no longer the current value).
inline void free_saved() {
  list_state.saved_string = nullptr;
  list_state.saved_used = 0;
  list_state.saved_length = 0;
}

// ---------------------------------------------------------------------------
// Hand-overs between the stages.

// The item entry (list_scanners.cpp): any item of any type, the first of a
// statement or a later one, a value in hand, separators and values over
// record ends, failures. Every item that a faster stage declines ends here.
void read_item(int type, void* item, int size);

// A REAL item by the in-record readers, else by the item entry
// (list_in_record.cpp).
void read_real_item(void* item);

// The separator (or, before the first value, the step over blanks and
// records) has met the end of the current record of `u` after blanks alone:
// the record end is crossed as that step would cross it. True when the step
// goes on at the first byte of the next record; false when what came instead
// (an empty record's end mark, the end of the file) is on the pushback stack
// for the item entry (list_in_record.cpp).
bool cross_record_end(unit* u);

}  // namespace corvex::list_input
