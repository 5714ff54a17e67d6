// List-directed input: free-form values separated by blanks, commas, slashes
// and record ends.
//
// The reader is split by stage, each file owning one:
//   list_in_record.cpp  where a REAL value is read: the in-record reader
//                       takes the number of a REAL item straight from the
//                       current record (read_next_real_in_record), and the
//                       first word of a text read; whatever it declines it
//                       hands to the item entry;
//   list_scanners.cpp   the item entry (read_item) and the scanners of
//                       CHARACTER, INTEGER and REAL values (scan_real), one
//                       state per function, character by character: every
//                       item can go this way, separators, repeat counts,
//                       null values, slashes, infinities, NaNs and failures
//                       included;
//   list_unkept.cpp     the check of REAL values that are not kept, a window
//                       of bytes at a time; at anything but a plain number
//                       it hands the item to the in-record reader;
//   list_number.h       the scan of a number inside a record, shared by the
//                       REAL scanner and the in-record reader;
//   list_chars.h        the character classes, the pushback stack and the
//                       calls by which the stages hand items to each other.
#pragma once

#include <cstdint>

namespace corvex {

// The faults of a bad list-directed value. Each is raised as ERROR_READ_VALUE
// with its own text, which names the item.
enum list_fault : std::int32_t {
  LIST_FAULT_NONE,
  LIST_BAD_INTEGER,       // "Bad integer for item N in list input"
  LIST_INTEGER_OVERFLOW,  // "Integer overflow while reading item N"
  LIST_BAD_REAL,          // "Bad real number in item N of list input"
  LIST_BAD_INFINITY,      // "Bad infinity in item N of list input"
  LIST_BAD_NAN,           // "Bad not-a-number in item N of list input"
  LIST_REPEAT_OVERFLOW,   // "Repeat count overflow in item N of list input"
  LIST_ZERO_REPEAT,       // "Zero repeat count in item N of list input"
};

// The list-read state, one instance shared by all units: only one statement
// runs at a time.
struct list_read_state {
  std::int32_t repeat_count;    // items still served by the current value, the one being read
                                // included; 0 between values
  std::int32_t input_complete;  // a slash ended the statement: later items keep their values
  std::int32_t saved_type;      // item type of the current value; TYPE_NONE for a null value
  char* saved_string;           // the characters of the value being scanned; nullptr when released
  std::int32_t saved_used;      // bytes in saved_string
  std::int32_t saved_length;    // capacity of saved_string: 300, doubled whenever it is full;
                                // 0 when released
  // The converted result of the current value when it is a number. A number
  // that serves a single REAL item may go straight into the item instead,
  // with neither saved_type nor value changed: they are read only while
  // repeat_count is above 0, or right after the scan that set them.
  alignas(16) unsigned char value[16];
  // Where the last quoted value began (line and column, from 1), and whether
  // the end of the file came before its closing quote. The reads do not use
  // them; they are kept for a program's diagnostics.
  std::int64_t quote_line;
  std::int32_t quote_column;
  std::int32_t quote_unclosed;
  // The fault of the last bad value that a list READ raised, so that a
  // program's diagnostics need not read the message text. The reads do not
  // use it; it is meant while that failure is handled.
  list_fault value_fault;
};

extern list_read_state list_state;

// The capacity of saved_string when a value starts.
inline constexpr std::int32_t first_saved_length = 300;

// Transfers one item of a list-directed READ: INTEGER, CHARACTER or REAL.
// Failures are raised on the statement; the item then keeps its value.
void list_formatted_read(int type, void* item, int size);

// Transfers one REAL item of a list-directed READ exactly as
// list_formatted_read(TYPE_REAL, item, 4) does, with the common item cheaper.
// For the statement's item hand-over, in place of the handler: the statement
// has not failed and its unit is connected and has not reached its end of file.
void list_read_real(float* item);

// Takes up to `count` REAL items of a list-directed READ whose values the
// program does not use, while their numbers have the plain shape and stand
// after blanks, in the current record or after blanks across record ends:
// each is taken as list_read_real takes it, counted into the statement's
// items and checked, but not converted. Returns how many it took; the
// statement then stands before the next item exactly as after that many
// list_read_real calls. Under the same conditions as list_read_real.
int list_check_reals(int count);

// The ways list_check_reals can look at a record: item by item (it takes
// nothing, and every item goes the way of list_read_real), or a window of
// bytes at a time with SSE2 or AVX2 instructions. All of them take the same
// items with the same outcomes. The widest one the processor offers is
// chosen at start-up.
enum unkept_check_path { UNKEPT_ITEMWISE, UNKEPT_SSE2, UNKEPT_AVX2 };

// The path list_check_reals takes.
unkept_check_path unkept_path();

// Makes list_check_reals take `path` from now on, for tests and benchmarks
// that compare the paths. False, with nothing changed, when this processor or
// build does not offer it.
bool use_unkept_path(unkept_check_path path);

// Ends a list-directed READ, also after a failure: releases saved_string and
// drops the rest of the current record, so the next READ of the unit starts
// on the following record.
void finish_list_read();

// Converts the NUL-terminated decimal digits into the `width` (4) bytes at
// `out`, negated when `negative`. Accepts magnitudes up to 2,147,483,647.
// Returns 0 on success, 1 after raising "Integer overflow while reading item %d".
int read_list_integer(const char* digits, bool negative, int width, void* out);

// Stores a NaN of the given sign into the REAL of `width` (4) bytes at `out`:
// exponent field all ones, fraction the low 23 bits of `payload`. A payload
// whose low 23 bits are all zero gives the quiet bit alone, so the value is
// still a NaN and never an infinity.
void build_nan(bool negative, std::uint32_t payload, void* out, int width);

// Stores an infinity of the given sign into the REAL of `width` (4) bytes at `out`.
void build_infinity(bool negative, void* out, int width);

}  // namespace corvex
