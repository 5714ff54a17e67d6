// List-directed input. Each item entry either serves the item from the value
// in hand (a repeat count), or passes the separator before the next value and
// scans that value with the scanner of the item's type. The scanners are state
// machines, one small function per state; each stops at the first character
// that does not belong to the value and pushes it back.
//
// Characters come from the unit's record buffer through an inline fast path
// that yields the record's bytes directly and calls next_list_char() only at
// the record end, so the characters seen are exactly those next_list_char()
// would give, at a fraction of the cost per character.
#include "recio/list_read.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "diag/diag.h"
#include "numconv/convert.h"
#include "numconv/convert_double.h"
#include "numconv/convert_scan.h"
#include "recio/statement.h"
#include "recio/unit.h"

// The scanner's helpers work on one reader held in registers, so each of them
// is inlined into the item entry; none may take the reader's address out of line.
#define LIST_SCAN_INLINE [[gnu::always_inline]] inline

namespace corvex {

list_read_state list_state;

namespace {

constexpr int end_of_file = -1;
constexpr int end_of_record = 10;

// Repeat counts: the count is refused once it would pass these limits.
constexpr std::int32_t repeat_limit_before_digit = 20000000;
constexpr std::int32_t repeat_limit = 200000000;

// The payload of a NaN read without one.
constexpr std::uint32_t default_nan_payload = 0x0EA46B;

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

constexpr std::array<std::uint8_t, 257> char_classes = make_classes();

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

// ---------------------------------------------------------------------------
// Pushback: a last-in, first-out stack of up to three characters, empty at the
// end of every statement.

constexpr int pushback_depth = 3;
int pushback_chars[pushback_depth];
int pushback_count = 0;

// ---------------------------------------------------------------------------
// Backing store of saved_string. Values of up to 300 bytes live in a fixed
// area; a longer value moves to a larger buffer that stays with the statement
// until it ends, so scanning allocates nothing per value.

char fixed_store[first_saved_length];
char* saved_store = fixed_store;
std::int32_t saved_store_size = first_saved_length;

void release_saved_store() {
  if (saved_store != fixed_store) free_mem(saved_store);
  saved_store = fixed_store;
  saved_store_size = first_saved_length;
}

// Releases saved_string (its bytes are no longer the current value).
void free_saved() {
  list_state.saved_string = nullptr;
  list_state.saved_used = 0;
  list_state.saved_length = 0;
}

// ---------------------------------------------------------------------------
// The reader: the scanner's view of the statement while one item is read, held
// in locals so that the per-character path touches no global state. `p` and
// `end` bound the unread bytes of the current record (both null while the
// record layer must be asked); `text`, `used` and `length` are saved_string.
// A character pushed back right after it was taken from the record is not put
// on the pushback stack: `p` steps back over it instead, which delivers the
// same characters in the same order.

struct reader {
  const unsigned char* p;
  const unsigned char* end;
  int pushed;           // characters on the pushback stack
  bool last_in_record;  // the character read last is p[-1]
  char* text;
  std::int32_t used;
  std::int32_t length;
};

struct record_span {
  const unsigned char* p;
  const unsigned char* end;
};

// The bytes that next_list_char() would deliver one by one from the current
// record, from its position on: empty at the record end, and without a place
// (both null) once the record end mark has been delivered or the file ended.
LIST_SCAN_INLINE record_span load_span() {
  const unit* u = current_unit;
  if (u == nullptr || u->endfile != NO_ENDFILE || u->record_pos > u->record_length) {
    return {nullptr, nullptr};
  }
  const auto* record = reinterpret_cast<const unsigned char*>(u->record);
  return {record + u->record_pos, record + u->record_length};
}

// Hands the position reached through the fast path back to the record layer.
LIST_SCAN_INLINE void store_span(record_span span) {
  if (span.end != nullptr) {
    current_unit->record_pos =
        current_unit->record_length - static_cast<std::int32_t>(span.end - span.p);
  }
}

// The slow path of next_char: the record end, the next record, end of file.
[[gnu::noinline]] int next_char_slow(record_span& span) {
  store_span(span);
  const int c = next_list_char();
  span = load_span();
  return c;
}

LIST_SCAN_INLINE reader open_reader() {
  const record_span span = load_span();
  return {span.p,
          span.end,
          pushback_count,
          false,
          list_state.saved_string,
          list_state.saved_used,
          list_state.saved_length};
}

LIST_SCAN_INLINE void close_reader(const reader& r) {
  store_span({r.p, r.end});
  pushback_count = r.pushed;
  list_state.saved_string = r.text;
  list_state.saved_used = r.used;
  list_state.saved_length = r.length;
}

// The next character: a pushed-back one first, then the record's bytes, then
// whatever next_list_char() gives at the record end.
LIST_SCAN_INLINE int next_char(reader& r) {
  if (r.pushed > 0) [[unlikely]] {
    r.last_in_record = false;
    return pushback_chars[--r.pushed];
  }
  if (r.p < r.end) [[likely]] {
    r.last_in_record = true;
    return *r.p++;
  }
  record_span span{r.p, r.end};
  const int c = next_char_slow(span);
  r.p = span.p;
  r.end = span.end;
  // A byte of a record just read stands right before the new span, where a
  // push-back can step back to it.
  r.last_in_record = c != end_of_file && c != end_of_record && r.p != nullptr;
  return c;
}

// Pushes back `c`, which must be the character read last.
LIST_SCAN_INLINE void unget_char(reader& r, int c) {
  if (r.last_in_record) {
    --r.p;
    r.last_in_record = false;
    return;
  }
  if (r.pushed == pushback_depth) internal_error("List input pushback overflow");
  pushback_chars[r.pushed++] = c;
}

// The first character that is neither a blank nor a record end.
LIST_SCAN_INLINE int skip_blanks_and_records(reader& r) {
  int c = next_char(r);
  while (is_blank(c) || c == end_of_record) c = next_char(r);
  return c;
}

// ---------------------------------------------------------------------------
// saved_string.

struct saved_room {
  char* text;
  std::int32_t length;
};

// A full saved_string is replaced by one twice as large, its bytes kept.
[[gnu::noinline]] saved_room grow_saved(const char* text, std::int32_t used, std::int32_t length) {
  if (length > INT32_MAX / 2) internal_error("List input value too long");
  const std::int32_t doubled = length * 2;
  if (doubled > saved_store_size) {
    char* bigger = static_cast<char*>(get_mem(static_cast<std::size_t>(doubled)));
    std::memcpy(bigger, text, static_cast<std::size_t>(used));
    release_saved_store();
    saved_store = bigger;
    saved_store_size = doubled;
  }
  return {saved_store, doubled};
}

// Makes room for one more byte; a released saved_string starts again at 300 bytes.
LIST_SCAN_INLINE void make_room(reader& r) {
  if (r.length == 0) {
    r.text = saved_store;
    r.length = first_saved_length;
    return;
  }
  const saved_room room = grow_saved(r.text, r.used, r.length);
  r.text = room.text;
  r.length = room.length;
}

LIST_SCAN_INLINE void push_char(reader& r, int c) {
  if (r.used == r.length) [[unlikely]]
    make_room(r);
  r.text[r.used++] = static_cast<char>(c);
}

// Ends the value's text with a NUL byte (not counted in saved_used).
LIST_SCAN_INLINE void terminate_saved(reader& r) {
  push_char(r, '\0');
  --r.used;
}

// ---------------------------------------------------------------------------
// Outcomes of a scan.

enum scan_result { SCAN_VALUE, SCAN_NULL, SCAN_FAILED };

// End of file where a value should start: the statement ends with the
// end-of-file outcome and the unit is past its end.
scan_result end_of_file_outcome() {
  if (current_unit != nullptr) current_unit->endfile = AFTER_ENDFILE;
  generate_error(ERROR_END, nullptr);
  return SCAN_FAILED;
}

// A bad value: the message names the item by its number in the statement.
scan_result fail_item(const char* message_format) {
  char message[96];
  st_sprintf(message, sizeof message, message_format, ioparm->item_count);
  generate_error(ERROR_READ_VALUE, message);
  return SCAN_FAILED;
}

// A bad value met by the scanner: the record position is first set right
// behind the character that showed the fault, so that whoever handles the
// failure finds the value in the record around it.
[[gnu::noinline]] scan_result fail_scanned_item(record_span span, const char* message_format) {
  store_span(span);
  return fail_item(message_format);
}

LIST_SCAN_INLINE scan_result bad_integer(const reader& r) {
  return fail_scanned_item({r.p, r.end}, "Bad integer for item %d in list input");
}
LIST_SCAN_INLINE scan_result bad_real(const reader& r) {
  return fail_scanned_item({r.p, r.end}, "Bad real number in item %d of list input");
}
LIST_SCAN_INLINE scan_result bad_infinity(const reader& r) {
  return fail_scanned_item({r.p, r.end}, "Bad infinity in item %d of list input");
}
LIST_SCAN_INLINE scan_result bad_nan(const reader& r) {
  return fail_scanned_item({r.p, r.end}, "Bad not-a-number in item %d of list input");
}

// The terminator that ended a value goes back for the separator step.
LIST_SCAN_INLINE scan_result value_ends(reader& r, int terminator) {
  unget_char(r, terminator);
  return SCAN_VALUE;
}

LIST_SCAN_INLINE scan_result null_value(reader& r, int terminator) {
  unget_char(r, terminator);
  return SCAN_NULL;
}

// The digits in saved_string, followed by an asterisk, as a repeat count: it
// becomes repeat_count and the digits are discarded. False after a failure.
LIST_SCAN_INLINE bool convert_repeat(reader& r) {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < r.used; ++i) {
    const int digit = r.text[i] - '0';
    if (count > repeat_limit_before_digit || count * 10 + digit > repeat_limit) {
      fail_scanned_item({r.p, r.end}, "Repeat count overflow in item %d of list input");
      return false;
    }
    count = count * 10 + digit;
  }
  if (count == 0) {
    fail_scanned_item({r.p, r.end}, "Zero repeat count in item %d of list input");
    return false;
  }
  list_state.repeat_count = count;
  r.used = 0;
  return true;
}

// ---------------------------------------------------------------------------
// CHARACTER scanner.

// Notes where a quoted value begins: its opening quote is the character read last.
[[gnu::noinline]] void note_quote_opening(const reader& r) {
  const unit* u = current_unit;
  list_state.quote_line = record_line(u);
  list_state.quote_column =
      r.last_in_record
          ? static_cast<std::int32_t>(r.p - reinterpret_cast<unsigned char*>(u->record))
          : u->record_pos;
  list_state.quote_unclosed = 0;
}

[[gnu::noinline]] scan_result unclosed_quote(reader& r) {
  list_state.quote_unclosed = 1;
  return value_ends(r, end_of_file);
}

// Inside quotes: everything up to the closing delimiter, a doubled delimiter
// standing for one; record ends are dropped, so the value runs on over records.
LIST_SCAN_INLINE scan_result character_delimited(reader& r, int delimiter) {
  note_quote_opening(r);
  for (;;) {
    const int c = next_char(r);
    if (c == end_of_record) continue;
    if (c == end_of_file) return unclosed_quote(r);
    if (c != delimiter) {
      push_char(r, c);
      continue;
    }
    const int after = next_char(r);
    if (after != delimiter) return value_ends(r, after);
    push_char(r, delimiter);
  }
}

// Without quotes: everything up to a terminator, quotes included.
LIST_SCAN_INLINE scan_result character_undelimited(reader& r) {
  for (;;) {
    const int c = next_char(r);
    if (is_terminator(c)) return value_ends(r, c);
    push_char(r, c);
  }
}

LIST_SCAN_INLINE scan_result character_after_repeat(reader& r) {
  const int c = next_char(r);
  if (is_terminator(c)) return null_value(r, c);
  if (is_quote(c)) return character_delimited(r, c);
  push_char(r, c);
  return character_undelimited(r);
}

// Leading digits: a repeat count when an asterisk follows, else text.
LIST_SCAN_INLINE scan_result character_digits(reader& r) {
  for (;;) {
    const int c = next_char(r);
    if (is_digit(c)) {
      push_char(r, c);
    } else if (c == '*') {
      return convert_repeat(r) ? character_after_repeat(r) : SCAN_FAILED;
    } else if (is_terminator(c)) {
      return value_ends(r, c);
    } else {
      push_char(r, c);
      return character_undelimited(r);
    }
  }
}

LIST_SCAN_INLINE scan_result scan_character(reader& r) {
  const int c = next_char(r);
  if (c == end_of_file) return end_of_file_outcome();
  if (starts_null_value(c)) return null_value(r, c);
  if (is_quote(c)) return character_delimited(r, c);
  push_char(r, c);
  return is_digit(c) ? character_digits(r) : character_undelimited(r);
}

// ---------------------------------------------------------------------------
// INTEGER scanner.

LIST_SCAN_INLINE scan_result convert_integer(reader& r, int terminator, bool negative) {
  unget_char(r, terminator);
  terminate_saved(r);
  if (read_list_integer(r.text, negative, 4, list_state.value) != 0) return SCAN_FAILED;
  return SCAN_VALUE;
}

// Digits after a sign or a repeat count: no further repeat count can follow.
LIST_SCAN_INLINE scan_result integer_more_digits(reader& r, bool negative) {
  for (;;) {
    const int c = next_char(r);
    if (is_digit(c)) {
      push_char(r, c);
    } else if (is_terminator(c)) {
      return convert_integer(r, c, negative);
    } else {
      return bad_integer(r);
    }
  }
}

// After a sign at least one digit must come.
LIST_SCAN_INLINE scan_result integer_signed(reader& r, bool negative) {
  const int c = next_char(r);
  if (!is_digit(c)) return bad_integer(r);
  push_char(r, c);
  return integer_more_digits(r, negative);
}

LIST_SCAN_INLINE scan_result integer_after_repeat(reader& r) {
  const int c = next_char(r);
  if (is_terminator(c)) return null_value(r, c);
  if (is_sign(c)) return integer_signed(r, c == '-');
  if (!is_digit(c)) return bad_integer(r);
  push_char(r, c);
  return integer_more_digits(r, false);
}

LIST_SCAN_INLINE scan_result integer_digits(reader& r) {
  for (;;) {
    const int c = next_char(r);
    if (is_digit(c)) {
      push_char(r, c);
    } else if (c == '*') {
      return convert_repeat(r) ? integer_after_repeat(r) : SCAN_FAILED;
    } else if (is_terminator(c)) {
      return convert_integer(r, c, false);
    } else {
      return bad_integer(r);
    }
  }
}

LIST_SCAN_INLINE scan_result scan_integer(reader& r) {
  const int c = next_char(r);
  if (c == end_of_file) return end_of_file_outcome();
  if (starts_null_value(c)) return null_value(r, c);
  if (is_sign(c)) return integer_signed(r, c == '-');
  if (!is_digit(c)) return bad_integer(r);
  push_char(r, c);
  return integer_digits(r);
}

// ---------------------------------------------------------------------------
// REAL scanner: infinities and NaNs.

// True when the next characters are `letters` (lower case), in any case.
LIST_SCAN_INLINE bool expect_letters(reader& r, const char* letters) {
  for (; *letters != '\0'; ++letters) {
    if (to_lower(next_char(r)) != *letters) return false;
  }
  return true;
}

// After "Inf": the optional rest of "Infinity".
LIST_SCAN_INLINE scan_result parse_infinity(reader& r, bool negative) {
  if (!expect_letters(r, "nf")) return bad_infinity(r);
  const int c = next_char(r);
  if (to_lower(c) == 'i') {
    if (!expect_letters(r, "nity")) return bad_infinity(r);
  } else {
    unget_char(r, c);
  }
  build_infinity(negative, list_state.value, 4);
  return SCAN_VALUE;
}

int hex_digit_value(int c) {
  if (is_digit(c)) return c - '0';
  const int lower = to_lower(c);
  return (lower >= 'a' && lower <= 'f') ? lower - 'a' + 10 : -1;
}

// The hexadecimal payload of "NaN(...)" up to the closing parenthesis. Only
// its low 23 bits are kept, so arithmetic modulo 2^32 loses nothing.
LIST_SCAN_INLINE bool parse_nan_payload(reader& r, std::uint32_t* payload) {
  for (;;) {
    const int c = next_char(r);
    if (c == ')') return true;
    const int digit = hex_digit_value(c);
    if (digit < 0) return false;
    *payload = *payload * 16 + static_cast<std::uint32_t>(digit);
  }
}

LIST_SCAN_INLINE scan_result parse_nan(reader& r, bool negative) {
  if (!expect_letters(r, "an")) return bad_nan(r);
  std::uint32_t payload = default_nan_payload;
  const int c = next_char(r);
  if (c == '(') {
    payload = 0;
    if (!parse_nan_payload(r, &payload)) return bad_nan(r);
  } else {
    unget_char(r, c);
  }
  build_nan(negative, payload, list_state.value, 4);
  return SCAN_VALUE;
}

// An infinity or a NaN; `first` is its I or N. The character after a complete
// exceptional value is left for the separator step.
LIST_SCAN_INLINE scan_result parse_exceptional(reader& r, int first, bool negative) {
  return to_lower(first) == 'i' ? parse_infinity(r, negative) : parse_nan(r, negative);
}

LIST_SCAN_INLINE bool starts_exceptional(int c) {
  const int lower = to_lower(c);
  return lower == 'i' || lower == 'n';
}

// ---------------------------------------------------------------------------
// REAL scanner: numbers. The text handed to convert_real has the shape: an
// optional sign, digits with at most one period, and optionally the letter e,
// a sign and at least one digit.

LIST_SCAN_INLINE scan_result end_of_number(reader& r, int terminator) {
  unget_char(r, terminator);
  terminate_saved(r);
  convert_real(list_state.value, r.text, 4);
  return SCAN_VALUE;
}

LIST_SCAN_INLINE scan_result real_exponent_digits(reader& r) {
  for (;;) {
    const int c = next_char(r);
    if (is_digit(c)) {
      push_char(r, c);
    } else if (is_terminator(c)) {
      return end_of_number(r, c);
    } else {
      return bad_real(r);
    }
  }
}

// `c` is the character in hand after the exponent's sign.
LIST_SCAN_INLINE scan_result real_first_exponent_digit(reader& r, int c) {
  if (!is_digit(c)) return bad_real(r);
  push_char(r, c);
  return real_exponent_digits(r);
}

// After E, e, D or d: the exponent's sign, plus when none is written.
LIST_SCAN_INLINE scan_result real_exponent_letter(reader& r) {
  push_char(r, 'e');
  int c = next_char(r);
  if (is_sign(c)) {
    push_char(r, c);
    c = next_char(r);
  } else {
    push_char(r, '+');
  }
  return real_first_exponent_digit(r, c);
}

// A sign straight after the mantissa starts the exponent: 1.0+5 is 1.0e+5.
LIST_SCAN_INLINE scan_result real_signed_exponent(reader& r, int sign) {
  push_char(r, 'e');
  push_char(r, sign);
  return real_first_exponent_digit(r, next_char(r));
}

LIST_SCAN_INLINE scan_result real_mantissa(reader& r, bool point_seen) {
  for (;;) {
    const int c = next_char(r);
    if (is_digit(c)) {
      push_char(r, c);
    } else if (c == '.') {
      if (point_seen) return bad_real(r);
      point_seen = true;
      push_char(r, c);
    } else if (is_exponent_letter(c)) {
      return real_exponent_letter(r);
    } else if (is_sign(c)) {
      return real_signed_exponent(r, c);
    } else if (is_terminator(c)) {
      return end_of_number(r, c);
    } else {
      return bad_real(r);
    }
  }
}

LIST_SCAN_INLINE scan_result real_after_repeat(reader& r) {
  const int c = next_char(r);
  if (is_terminator(c)) return null_value(r, c);
  if (is_sign(c)) {
    push_char(r, c);
  } else {
    unget_char(r, c);
  }
  return real_mantissa(r, false);
}

// Unsigned leading digits: a repeat count when an asterisk follows.
LIST_SCAN_INLINE scan_result real_integer_part(reader& r) {
  for (;;) {
    const int c = next_char(r);
    if (is_digit(c)) {
      push_char(r, c);
    } else if (c == '.') {
      push_char(r, c);
      return real_mantissa(r, true);
    } else if (is_exponent_letter(c)) {
      return real_exponent_letter(r);
    } else if (is_sign(c)) {
      return real_signed_exponent(r, c);
    } else if (is_terminator(c)) {
      return end_of_number(r, c);
    } else if (c == '*') {
      return convert_repeat(r) ? real_after_repeat(r) : SCAN_FAILED;
    } else {
      return bad_real(r);
    }
  }
}

// A leading sign: an exceptional value may follow, else a number.
LIST_SCAN_INLINE scan_result real_after_sign(reader& r, int sign) {
  push_char(r, sign);
  const int c = next_char(r);
  if (starts_exceptional(c)) return parse_exceptional(r, c, sign == '-');
  unget_char(r, c);
  return real_mantissa(r, false);
}

// ---------------------------------------------------------------------------
// REAL scanner, fast path: a number that lies wholly inside the record,
// followed there by a terminator or by the record end, with nothing pushed
// back. It is scanned and converted in place, without a copy into
// saved_string. It takes exactly the numbers that the states above take, with
// the same value, and leaves the terminator unread. It declines, having
// consumed nothing, anything else: an exceptional value, a repeat count, a
// null value, a bad character, a bad exponent.
//
// The record layer puts a stop byte right after every input record: an LF,
// which no record holds, no number continues with, and the character classes
// take for the record end. So the scan needs no bound of its own, finds the
// record end where it finds a terminator, and never reads what an older,
// longer record left behind. Behind the stop byte the buffer has room for
// the straight-line scan's words (record_tail_room).
static_assert(record_stop_byte == end_of_record);

// A sign, a digit or a period: the characters a number of the REAL scanner
// begins with.
LIST_SCAN_INLINE bool starts_number(int c) {
  return (classes_of(c) & CLASS_NUMBER_START) != 0;
}

// The scanned number `d`, which began with a sign, a digit or a period and
// whose record ends at `end`: true when the REAL scanner takes all of it.
LIST_SCAN_INLINE bool number_taken(const decimal_text& d, const unsigned char* end) {
  const auto* stop = reinterpret_cast<const unsigned char*>(d.end);
  if (stop != end && !is_terminator(*stop)) return false;
  // The scanner takes E, e, D and d with at least one exponent digit; the
  // conversion also knows Q and exponents without digits.
  return d.exponent_mark == 0 || (d.exponent_digits && (d.exponent_mark | 0x20) != 'q');
}

// A short number: an optional sign, 1 to 19 digits with at most one period,
// and optionally E, e, D or d, an optional sign and 1 to 4 digits, ended by a
// terminator or the record end. Its value is digits * 10^exponent, exactly.
struct short_number {
  std::uint64_t digits;
  int exponent;
  bool negative;
  const unsigned char* end;  // the character after it; nullptr: not a short number
};

// Digits while they last, accumulated into `w` (modulo 2^64: a run too long
// to be a short number is refused by its length).
LIST_SCAN_INLINE const unsigned char* accumulate(const unsigned char* p, std::uint64_t& w) {
  for (unsigned d; (d = static_cast<unsigned>(*p) - '0') <= 9u; ++p) w = w * 10 + d;
  return p;
}

// Eight record bytes read as one word, the first byte lowest.
inline constexpr bool words_in_text_order = std::endian::native == std::endian::little;
inline constexpr std::uint64_t byte_ones = 0x0101010101010101;

// How many of the word's bytes, from the first, are digits (0 to 8). A byte
// below '0' borrows only from the bytes after it, so the first non-digit is
// flagged whatever follows it.
LIST_SCAN_INLINE int digit_bytes(std::uint64_t word) {
  const std::uint64_t t = word - '0' * byte_ones;
  const std::uint64_t flags = ((t + 0x76 * byte_ones) | t) & (0x80 * byte_ones);
  return flags == 0 ? 8 : std::countr_zero(flags) >> 3;
}

// The value of the first n (1 to 8) bytes of the word, all digits: moved to
// the top (zeros before them), then combined in pairs, quads and halves.
LIST_SCAN_INLINE std::uint64_t digits_value(std::uint64_t word, int n) {
  std::uint64_t t = (word - '0' * byte_ones) << (8 * (8 - n));
  t = t * 10 + (t >> 8);
  constexpr std::uint64_t mask = 0x000000FF000000FF;
  constexpr std::uint64_t pairs_to_quads = 100 + (1000000ull << 32);
  constexpr std::uint64_t quads_to_eight = 1 + (10000ull << 32);
  return (((t & mask) * pairs_to_quads) + (((t >> 16) & mask) * quads_to_eight)) >> 32;
}

inline constexpr std::uint64_t pow10_upto8[9] = {1,      10,      100,      1000,     10000,
                                                 100000, 1000000, 10000000, 100000000};

// Digits while they last, as accumulate, eight bytes at a time while the
// buffer holds eight bytes from `p` on (before `readable_end`): no branch
// depends on where a run of digits ends.
LIST_SCAN_INLINE const unsigned char* accumulate_wide(const unsigned char* p,
                                                      const unsigned char* readable_end,
                                                      std::uint64_t& w) {
  if constexpr (words_in_text_order) {
    while (readable_end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const int n = digit_bytes(word);
      if (n == 0) return p;
      w = w * pow10_upto8[n] + digits_value(word, n);
      p += n;
      if (n < 8) return p;
    }
  }
  return accumulate(p, w);
}

// The exponent part at `p`, if any: its value into `e`; nullptr when it has
// no digit or more than four.
LIST_SCAN_INLINE const unsigned char* short_exponent(const unsigned char* p, int& e) {
  if (!is_exponent_letter(*p)) return p;
  ++p;
  bool negative = false;
  if (is_sign(*p)) negative = *p++ == '-';
  std::uint64_t v = 0;
  const unsigned char* const first = p;
  p = accumulate(p, v);
  if (p == first || p - first > 4) return nullptr;
  e = negative ? -static_cast<int>(v) : static_cast<int>(v);
  return p;
}

// The short number at `p` in a record with the stop byte behind it; anything
// else gives an end of nullptr. Bytes up to `readable_end` may be read.
LIST_SCAN_INLINE short_number scan_short_number(const unsigned char* p,
                                                const unsigned char* readable_end) {
  short_number n{0, 0, false, nullptr};
  n.negative = *p == '-';
  p += is_sign(*p) ? 1 : 0;
  const unsigned char* const first = p;
  std::uint64_t w = 0;
  p = accumulate_wide(p, readable_end, w);
  std::ptrdiff_t digits = p - first;
  std::ptrdiff_t fraction = 0;
  if (*p == '.') {
    const unsigned char* const fraction_first = ++p;
    p = accumulate_wide(p, readable_end, w);
    fraction = p - fraction_first;
    digits += fraction;
  }
  if (digits == 0 || digits > leading_digits_max) return n;
  int e = 0;
  p = short_exponent(p, e);
  if (p == nullptr || !is_terminator(*p)) return n;  // the stop byte at the record end is one
  n.digits = w;
  n.exponent = e - static_cast<int>(fraction);
  n.end = p;
  return n;
}

// Eight bytes from `p` as one word, the first byte lowest.
LIST_SCAN_INLINE std::uint64_t load_word(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The value of the first n (0 to 8) bytes of the word, all digits: as
// digits_value, with no digit at all giving 0.
LIST_SCAN_INLINE std::uint64_t leading_digits_value(std::uint64_t word, int n) {
  const int half_shift = 4 * (8 - n);  // shifted in two halves: 64 bits at n = 0
  std::uint64_t t = ((word - '0' * byte_ones) << half_shift) << half_shift;
  t = t * 10 + (t >> 8);
  constexpr std::uint64_t mask = 0x000000FF000000FF;
  constexpr std::uint64_t pairs_to_quads = 100 + (1000000ull << 32);
  constexpr std::uint64_t quads_to_eight = 1 + (10000ull << 32);
  return (((t & mask) * pairs_to_quads) + (((t >> 16) & mask) * quads_to_eight)) >> 32;
}

// The value of the whole digits (the first `whole_digits`, 0 to 7, bytes of
// `whole`) followed by the fraction digits (the first `fraction_digits`, 0 to
// 8, bytes of `fraction`). Up to eight digits in all are joined into one word
// and combined once; more take a second word from the fraction's last bytes.
LIST_SCAN_INLINE std::uint64_t mantissa_value(std::uint64_t whole, int whole_digits,
                                              std::uint64_t fraction, int fraction_digits) {
  const int whole_bits = 8 * whole_digits;
  const std::uint64_t joined =
      (whole & ((std::uint64_t{1} << whole_bits) - 1)) | (fraction << whole_bits);
  const int total = whole_digits + fraction_digits;
  if (total <= 8) return leading_digits_value(joined, total);
  // At least one whole digit: the fraction's bytes that did not fit the word.
  const int rest = total - 8;
  return leading_digits_value(joined, 8) * pow10_upto8[rest] +
         leading_digits_value(fraction >> (64 - whole_bits), rest);
}

// The value of the first n (1 to 4) bytes of the word, all digits; two digits,
// the usual exponent, by one step.
LIST_SCAN_INLINE int exponent_value(std::uint64_t word, int n) {
  if (n == 2) [[likely]] {
    const std::uint64_t t = word - '0' * byte_ones;
    return static_cast<int>((t & 0xFF) * 10 + ((t >> 8) & 0xFF));
  }
  return static_cast<int>(leading_digits_value(word, n));
}

// Bytes that scan_short_number_wide may read from the number's first byte on:
// a sign, 7 digits, a period, 16 digits, the exponent letter and sign, and
// a word at the exponent's first digit.
inline constexpr std::ptrdiff_t wide_scan_reach = 1 + 7 + 1 + 16 + 2 + 8;

// The exponent part at `p`, if any, by words: its value into `e`; nullptr when
// it has no digit or more than four.
LIST_SCAN_INLINE const unsigned char* wide_exponent(const unsigned char* p, int& e) {
  if (!is_exponent_letter(*p)) return p;
  ++p;
  const bool negative = *p == '-';
  p += is_sign(*p) ? 1 : 0;
  const std::uint64_t word = load_word(p);
  const int n = digit_bytes(word);
  if (n == 0 || n > 4) return nullptr;
  e = exponent_value(word, n);
  e = negative ? -e : e;
  return p + n;
}

// scan_short_number for a number with at least wide_scan_reach readable bytes
// from `p` on, in straight-line steps of one word each: at most 7 digits
// before the period and 16 after it, 19 in all, and 1 to 4 exponent digits. Anything
// else, short numbers of other shapes included, gives an end of nullptr.
LIST_SCAN_INLINE short_number scan_short_number_wide(const unsigned char* p) {
  short_number n{0, 0, *p == '-', nullptr};
  p += is_sign(*p) ? 1 : 0;
  const std::uint64_t whole = load_word(p);
  const int whole_digits = digit_bytes(whole);
  if (whole_digits == 8) return n;
  p += whole_digits;
  std::uint64_t w;
  int fraction = 0;
  if (*p == '.') {
    const std::uint64_t head = load_word(++p);
    fraction = digit_bytes(head);
    w = mantissa_value(whole, whole_digits, head, fraction);
    p += fraction;
    if (fraction == 8) {
      const std::uint64_t tail = load_word(p);
      const int more = digit_bytes(tail);
      // No more digits than a 64-bit word holds whole.
      if (whole_digits + fraction + more > leading_digits_max) return n;
      w = w * pow10_upto8[more] + leading_digits_value(tail, more);
      p += more;
      fraction += more;
    }
  } else {
    w = leading_digits_value(whole, whole_digits);
  }
  if (whole_digits + fraction == 0) return n;
  int e = 0;
  p = wide_exponent(p, e);
  if (p == nullptr || !is_terminator(*p)) return n;  // the stop byte at the record end is one
  n.digits = w;
  n.exponent = e - fraction;
  n.end = p;
  return n;
}

#if defined(__SSE2__)
// Bytes that value_end_lanes looks at.
inline constexpr int value_end_reach = 16;
static_assert(value_end_reach <= record_tail_room);

// The bytes from `p` on, of value_end_reach, that no number holds while
// every terminator is one (a byte below '+', a comma or a slash), one bit
// each from the lowest; the bit above them is set. The first of them ends a
// number that starts before it. They are found in a few steps that do not
// depend on the number's shape, so that the next value's start need not wait
// on the number's scan.
LIST_SCAN_INLINE std::uint32_t value_end_lanes(const unsigned char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i ends = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8('+')),
                                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(ends)) |
         (std::uint32_t{1} << value_end_reach);
}

// The lanes of `bytes` that hold `c`, one bit each from the lowest.
LIST_SCAN_INLINE std::uint32_t lanes_equal(__m128i bytes, char c) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

#endif

// The short number at `p` in a record with the stop byte behind it, whose
// buffer may be read up to `readable_end`: the straight-line scan when the
// buffer reaches far enough, else (and for the shapes it declines) the scan
// by runs of digits.
LIST_SCAN_INLINE short_number scan_number_in_buffer(const unsigned char* p,
                                                    const unsigned char* readable_end) {
  if (words_in_text_order && readable_end - p >= wide_scan_reach) {
    const short_number n = scan_short_number_wide(p);
    if (n.end != nullptr) return n;
  }
  return scan_short_number(p, readable_end);
}

// Any other number that the REAL scanner takes whole: scanned and converted
// the general way. The character after it, or nullptr when declined.
[[gnu::noinline]] const unsigned char* convert_long_number(const unsigned char* p,
                                                           const unsigned char* end) {
  const decimal_text d = scan_decimal(reinterpret_cast<const char*>(p));
  if (!number_taken(d, end)) return nullptr;
  convert_scanned(list_state.value, d, 4);
  return reinterpret_cast<const unsigned char*>(d.end);
}

// Scans and converts the number at `p`, in the record that ends at `end`,
// into list_state.value. The character after it, or nullptr when declined.
LIST_SCAN_INLINE const unsigned char* convert_in_record(const unsigned char* p,
                                                        const unsigned char* end) {
  if (!starts_number(*p)) return nullptr;
  const short_number n = scan_short_number(p, end + 1);
  std::uint32_t bits;
  if (n.end != nullptr && convert_short_decimal(n.digits, n.exponent, n.negative, bits)) {
    std::memcpy(list_state.value, &bits, sizeof bits);
    return n.end;
  }
  return convert_long_number(p, end);
}

// Scans and converts the number at r.p into list_state.value.
LIST_SCAN_INLINE bool scan_real_in_record(reader& r) {
  if (r.pushed > 0 || r.p == r.end) return false;
  const unsigned char* const after = convert_in_record(r.p, r.end);
  if (after == nullptr) return false;
  r.p = after;
  r.last_in_record = false;
  return true;
}

LIST_SCAN_INLINE scan_result scan_real(reader& r) {
  if (scan_real_in_record(r)) [[likely]]
    return SCAN_VALUE;
  const int c = next_char(r);
  if (is_digit(c)) [[likely]] {
    push_char(r, c);
    return real_integer_part(r);
  }
  if (c == end_of_file) return end_of_file_outcome();
  if (starts_null_value(c)) return null_value(r, c);
  if (is_sign(c)) return real_after_sign(r, c);
  if (c == '.') {
    push_char(r, c);
    return real_mantissa(r, true);
  }
  if (starts_exceptional(c)) return parse_exceptional(r, c, false);
  return bad_real(r);
}

// ---------------------------------------------------------------------------
// Item entry.

LIST_SCAN_INLINE scan_result scan_value(reader& r, int type) {
  switch (type) {
    case TYPE_REAL:
      return scan_real(r);
    case TYPE_INTEGER:
      return scan_integer(r);
    default:
      return scan_character(r);
  }
}

// Scans the next value; true when the item is to be stored from it.
LIST_SCAN_INLINE bool scan_item(reader& r, int type) {
  list_state.repeat_count = 1;
  r.used = 0;
  const scan_result result = scan_value(r, type);
  if (result == SCAN_FAILED) return false;
  list_state.saved_type = result == SCAN_VALUE ? type : TYPE_NONE;
  return true;
}

// First item: blank and empty records before the first value are passed over.
LIST_SCAN_INLINE bool begin_first_item(reader& r, int type) {
  ioparm->first_item = 0;
  list_state.input_complete = 0;
  list_state.repeat_count = 1;
  const int c = skip_blanks_and_records(r);
  if (c == end_of_file) {
    end_of_file_outcome();
    return false;
  }
  unget_char(r, c);
  return scan_item(r, type);
}

// Between two values: blanks and record ends, or one comma with blanks and
// record ends around it; a slash ends the statement.
LIST_SCAN_INLINE void eat_separator(reader& r) {
  const int c = skip_blanks_and_records(r);
  if (c == ',') {
    unget_char(r, skip_blanks_and_records(r));
  } else if (c == '/') {
    list_state.input_complete = 1;
  } else {
    unget_char(r, c);
  }
}

// Later items: served by the value in hand while its repeat count lasts.
LIST_SCAN_INLINE bool begin_later_item(reader& r, int type) {
  if (list_state.input_complete) return false;
  if (list_state.repeat_count > 0) return true;
  eat_separator(r);
  if (list_state.input_complete) return false;
  return scan_item(r, type);
}

// Copies the current value into the item; a null value leaves it unchanged.
LIST_SCAN_INLINE void store_item(int type, void* item, int size) {
  const int saved = list_state.saved_type;
  if (saved == TYPE_NONE) return;
  if (saved != type) internal_error("Bad type for list read");
  if (type != TYPE_CHARACTER) {
    std::memcpy(item, list_state.value, 4);
    return;
  }
  const std::int32_t length = size < list_state.saved_used ? size : list_state.saved_used;
  auto* text = static_cast<char*>(item);
  if (length > 0) std::memcpy(text, list_state.saved_string, static_cast<std::size_t>(length));
  std::memset(text + length, ' ', static_cast<std::size_t>(size - length));
}

LIST_SCAN_INLINE bool is_list_type(int type) {
  return type == TYPE_INTEGER || type == TYPE_REAL || type == TYPE_CHARACTER;
}

// Blanks inside a record that the stop byte ends.
LIST_SCAN_INLINE const unsigned char* blanks_in_record(const unsigned char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// The current record of a unit whose file goes on, with the stop byte behind
// it, when its position is inside it; nullptr otherwise.
LIST_SCAN_INLINE unit* unit_in_record() {
  unit* const u = current_unit;
  if (u == nullptr || u->endfile != NO_ENDFILE) return nullptr;
  if (u->record_pos >= u->record_length) return nullptr;
  return u;
}

// The scanned short number `n` (declined when its end is nullptr) in the
// current record of `u` as the value of a REAL item: converted, stored into
// the item, the record position moved behind it. False, with nothing changed,
// when the conversion leaves it undecided. The value serves this one item
// (repeat_count stays 0), so it goes to the item alone: the list-read state's
// value and type are read only for a value in hand or just scanned by the item
// entry. The item is stored first and the record's address read again after
// it, so that the address need not stay in a register through the scan: the
// in-record REAL reader then saves no registers on its way to declining a
// record end.
LIST_SCAN_INLINE bool take_short_number(unit* u, const short_number& n, void* item) {
  std::uint32_t bits;
  if (n.end == nullptr || !convert_short_decimal(n.digits, n.exponent, n.negative, bits)) {
    return false;
  }
  std::memcpy(item, &bits, sizeof bits);
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  u->record_pos = static_cast<std::int32_t>(n.end - record);
  return true;
}

#if defined(__SSE2__)
// take_short_number for the number at `base`, whose end was found apart
// from its scan, as the first of the value end lanes `ends` from there on
// (value_end_lanes): the record position is set from that end, so the next
// value's start depends on the few steps that found it and not on the scan.
// A number that the scan takes holds only digits, signs, periods and exponent
// letters, none of which is such a lane, and ends at a terminator, which is
// one: so when a lane was found the two ends are the same. Otherwise the
// number is declined.
LIST_SCAN_INLINE bool take_short_number_ending(unit* u, const short_number& n,
                                               const unsigned char* base, std::uint32_t ends,
                                               void* item) {
  const int ahead = std::countr_zero(ends);
  std::uint32_t bits;
  if (n.end == nullptr || ahead == value_end_reach ||
      !convert_short_decimal(n.digits, n.exponent, n.negative, bits)) {
    return false;
  }
  std::memcpy(item, &bits, sizeof bits);
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  u->record_pos = static_cast<std::int32_t>(base - record) + ahead;
  return true;
}
#endif

// The short number at `start` in the current record of `u` as the value of
// a REAL item: scanned, converted, stored into the item, the record position
// moved behind it. False, with nothing changed, for anything else (the item
// entry then reads it, long numbers included). No call is made on the way, so
// the common item costs no saving of registers.
LIST_SCAN_INLINE bool take_number(unit* u, const unsigned char* start, void* item) {
  if (!starts_number(*start)) return false;  // the record end (stop byte), a slash, a comma
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  const short_number n =
      scan_number_in_buffer(start, record + u->record_capacity + record_tail_room);
  if (take_short_number(u, n, item)) return true;
  if (n.end == nullptr) return false;
  // A short number that the quick conversion leaves undecided: converted the
  // general way, as the item entry would convert it.
  const unsigned char* const after = convert_long_number(start, record + u->record_length);
  if (after == nullptr) return false;
  u->record_pos = static_cast<std::int32_t>(after - record);
  std::memcpy(item, list_state.value, 4);
  return true;
}

// The separator (or, before the first value, the step over blanks and
// records) has met the record end after blanks alone, no comma: takes the
// record end mark and the first character of the next record, as that step
// would, and steps back over that character when it is a byte of the record.
// Anything else (the next record's end mark, the end of the file) goes onto
// the pushback stack for the item entry, which then finds the statement
// exactly where that step would have left it. True when the step goes on in
// the new record.
[[gnu::noinline]] bool cross_record_end(unit* u) {
  if (u->eof_seen) {
    // The record end mark of a last line without LF is the end of the file.
    u->record_pos = u->record_length + 1;
    pushback_chars[pushback_count++] = end_of_file;
    return false;
  }
  u->record_pos = u->record_length + 1;  // the blanks and the record end mark
  read_next_record();
  int c = end_of_file;
  if (u->endfile == NO_ENDFILE && ioparm->library_return == LIBRARY_OK) {
    if (u->record_length > 0) return true;  // at the first byte of the new record
    ++u->record_pos;                        // the empty record's end mark
    c = u->eof_seen ? end_of_file : end_of_record;
  }
  pushback_chars[pushback_count++] = c;
  return false;
}

// The common item of a value read: a REAL item after an earlier value, with
// no value in hand and nothing pushed back, whose number lies in the current
// record after a separator, or in a following record after blanks and record
// ends. It is read exactly as the item entry would read it; anything else is
// declined with nothing taken beyond what the separator step takes.
LIST_SCAN_INLINE bool read_real_in_record(void* item) {
  if ((list_state.input_complete | pushback_count) != 0 || list_state.repeat_count > 0) {
    return false;
  }
  unit* const u = current_unit;
  if (u == nullptr || u->endfile != NO_ENDFILE) return false;
  for (;;) {
    if (u->record_pos > u->record_length) return false;
    const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
    const unsigned char* p = blanks_in_record(record + u->record_pos);
    if (p != record + u->record_length) {
      if (*p == ',') p = blanks_in_record(p + 1);
      return take_number(u, p, item);
    }
    if (!cross_record_end(u)) return false;
  }
}

// The first item of a value read, when its number lies in the current record
// after blanks: read as the item entry would read it, which leaves the
// statement under way with no slash seen and no value in hand.
LIST_SCAN_INLINE bool read_first_real_in_record(void* item) {
  if (pushback_count != 0) return false;
  unit* const u = unit_in_record();
  if (u == nullptr) return false;
  if (!take_number(
          u, blanks_in_record(reinterpret_cast<const unsigned char*>(u->record) + u->record_pos),
          item)) {
    return false;
  }
  ioparm->first_item = 0;
  list_state.input_complete = 0;
  list_state.repeat_count = 0;
  return true;
}

// The first item of a text read, when its value is a word without quotes
// that does not start with a digit (no repeat count) and lies in the current
// record after blanks: copied straight from the record into the item, blank
// filled or cut to its length, and the record position left on the
// terminator behind the word. This is what the item entry does, which leaves
// the statement under way with no slash seen and no value in hand; the
// snapshot file's skipped records take this path.
LIST_SCAN_INLINE bool read_first_text_in_record(char* item, int size) {
  if (pushback_count != 0) return false;
  unit* const u = unit_in_record();
  if (u == nullptr) return false;
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  const unsigned char* const start = blanks_in_record(record + u->record_pos);
  // A terminator here (the stop byte at the record end included) gives a null
  // value or passes on to the next record.
  if (is_terminator(*start) || is_quote(*start) || is_digit(*start)) return false;
  const unsigned char* end = start + 1;
  while (!is_terminator(*end)) ++end;
  const auto length = static_cast<std::int32_t>(end - start);
  const std::int32_t kept = size < length ? size : length;
  std::memcpy(item, start, static_cast<std::size_t>(kept));
  std::memset(item + kept, ' ', static_cast<std::size_t>(size - kept));
  u->record_pos = static_cast<std::int32_t>(end - record);
  ioparm->first_item = 0;
  list_state.input_complete = 0;
  list_state.repeat_count = 0;
  list_state.saved_type = TYPE_CHARACTER;
  free_saved();
  return true;
}

}  // namespace

namespace {

// Any item, by the item entry: the first item of a statement, later items,
// values in hand, separators and values over record ends, failures.
[[gnu::noinline]] void read_item(int type, void* item, int size) {
  if (!is_list_type(type)) internal_error("Bad type for list read");
  reader r = open_reader();
  const bool store = ioparm->first_item ? begin_first_item(r, type) : begin_later_item(r, type);
  close_reader(r);
  if (!store || ioparm->library_return != LIBRARY_OK) return;
  store_item(type, item, size);
  if (--list_state.repeat_count <= 0) free_saved();
}

// A REAL item by the in-record paths, else by the item entry.
[[gnu::noinline]] void read_real_item(void* item) {
  if (ioparm->first_item == 0 ? read_real_in_record(item) : read_first_real_in_record(item)) return;
  read_item(TYPE_REAL, item, 4);
}

// What the in-record REAL reader made of an item.
enum in_record_outcome {
  IN_RECORD_TAKEN,     // the item is read
  IN_RECORD_AT_END,    // only blanks are left in the record: its number lies further on
  IN_RECORD_DECLINED,  // anything else, for the item entry
};

// The most common item of all: a REAL item whose number follows the previous
// value in the same record, after one separator, or stands first in the
// statement's first record after blanks, with room in the buffer for the
// straight-line scan. Read exactly as read_real_in_record and
// read_first_real_in_record read it; for anything else nothing is changed,
// and a record with only blanks left is told apart. No call is made on the
// way.
LIST_SCAN_INLINE in_record_outcome read_next_real_in_record(void* item) {
  // For the first item of a statement these are what the statement before
  // left: its item entry would clear them, so when set they only send the
  // item the long way.
  if ((list_state.input_complete | pushback_count | list_state.repeat_count) != 0) {
    return IN_RECORD_DECLINED;
  }
  ioparm_block* const block = ioparm;
  unit* const u = current_unit;  // connected, and not past its end of file
  const std::int32_t pos = u->record_pos;
  // The record end mark has not been taken yet. Up to the stop byte, every
  // byte of the record is followed by room for the scan.
  static_assert(wide_scan_reach <= record_tail_room);
  if (!words_in_text_order || pos > u->record_length) return IN_RECORD_DECLINED;
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  const unsigned char* p = record + pos;
  p += *p == ' ' ? 1 : 0;  // the usual separator, a single blank
  // A number here had neither blanks nor a comma to pass; anything else is
  // passed over as the separator step would pass it.
  if (!starts_number(*p)) {
    p = blanks_in_record(p);
    if (*p == record_stop_byte) return IN_RECORD_AT_END;
    // Before the first value a comma stands for a null value.
    if (*p == ',' && block->first_item == 0) p = blanks_in_record(p + 1);
    // The stop byte at the record end starts no number.
    if (!starts_number(*p)) return IN_RECORD_DECLINED;
  }
#if defined(__SSE2__)
  if (!take_short_number_ending(u, scan_short_number_wide(p), p, value_end_lanes(p), item)) {
    return IN_RECORD_DECLINED;
  }
#else
  if (!take_short_number(u, scan_short_number_wide(p), item)) return IN_RECORD_DECLINED;
#endif
  block->first_item = 0;
  return IN_RECORD_TAKEN;
}

// A REAL item for which the current record has only blanks left: the record
// end is crossed as the separator step (or, for the first item, the step over
// blanks and records before it) crosses it, and each following record is
// offered to the in-record reader; anything else goes to the item entry. Out
// of line, so that its calls cost the in-record reader no saved registers.
[[gnu::noinline]] void read_real_past_record_end(void* item) {
  while (cross_record_end(current_unit)) {
    const in_record_outcome outcome = read_next_real_in_record(item);
    if (outcome == IN_RECORD_TAKEN) return;
    if (outcome == IN_RECORD_DECLINED) break;
  }
  read_real_item(item);
}

#if defined(__SSE2__)
// Bytes that one step of the walk over plain numbers looks at.
inline constexpr int walk_window = 64;
static_assert(walk_window <= record_tail_room);

// The classes of the walk_window bytes from `p` on that the walk tells
// apart, one bit per byte from the lowest.
struct window_lanes {
  std::uint64_t blank;  // space
  std::uint64_t digit;
  std::uint64_t period;
  std::uint64_t letter;  // an exponent letter: E, e, D or d
  std::uint64_t sign;
};

LIST_SCAN_INLINE window_lanes classify_window(const unsigned char* p) {
  window_lanes lanes{};
  for (int k = 0; k < walk_window; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const auto at = [k](std::uint32_t bits) { return std::uint64_t{bits} << k; };
    lanes.blank |= at(lanes_equal(bytes, ' '));
    lanes.digit |= at(static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_cmplt_epi8(_mm_sub_epi8(bytes, _mm_set1_epi8('0' - 128)), _mm_set1_epi8(10 - 128)))));
    lanes.period |= at(lanes_equal(bytes, '.'));
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));  // E and D as e and d
    lanes.letter |= at(lanes_equal(folded, 'e') | lanes_equal(folded, 'd'));
    lanes.sign |= at(lanes_equal(bytes, '+') | lanes_equal(bytes, '-'));
  }
  return lanes;
}

// The bytes of the numbers of a window (`numbers`, runs of bits that the
// window ends; `starts`, their first bits) that show a number not to be
// plain. A plain number is an optional sign, digits with at most one period
// and at least one digit, and optionally an exponent letter, an optional
// sign and at least one digit: every such number, ended by a blank or the
// record end, is a value of the REAL scanner. All numbers of the window are
// checked at once; no branch depends on their shapes.
LIST_SCAN_INLINE std::uint64_t plain_number_faults(const window_lanes& lanes, std::uint64_t numbers,
                                                   std::uint64_t starts) {
  const std::uint64_t digit = lanes.digit;
  const std::uint64_t period = lanes.period & numbers;
  const std::uint64_t letter = lanes.letter & numbers;
  const std::uint64_t sign = lanes.sign & numbers;
  const std::uint64_t other = numbers & ~(digit | period | letter | sign);
  // Adding a bit inside a run clears the run from that bit on: what the sum
  // clears is the rest of the number from its first letter, or period, on.
  const std::uint64_t after_letter = ((numbers & ~(numbers + letter)) << 1) & numbers;
  const std::uint64_t after_period = ((numbers & ~(numbers + period)) << 1) & numbers;
  // A number's first digit comes first, after a sign or a period, or after both.
  const std::uint64_t digit_first =
      digit | ((digit >> 1) & (sign | period)) | ((digit >> 2) & (period >> 1) & sign);
  // A digit follows an exponent letter, or a sign and then a digit.
  const std::uint64_t exponent_digit = (digit >> 1) | ((sign >> 1) & (digit >> 2));
  return other | (sign & ~(starts | (letter << 1))) | (letter & after_letter) |
         (period & (after_letter | after_period)) | (starts & ~digit_first) |
         (letter & ~exponent_digit);
}

// The bits set in `lanes`, counted without a call (no population count
// instruction is assumed).
LIST_SCAN_INLINE int count_lanes(std::uint64_t lanes) {
  lanes -= (lanes >> 1) & 0x5555555555555555;
  lanes = (lanes & 0x3333333333333333) + ((lanes >> 2) & 0x3333333333333333);
  lanes = (lanes + (lanes >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((lanes * 0x0101010101010101) >> 56);
}

// Where a walk over plain numbers stopped, and how many it took.
enum walk_outcome {
  WALK_DONE,           // every wanted item is taken
  WALK_AT_RECORD_END,  // only blanks are left in the record
  WALK_AT_OTHER,       // at anything but a plain number after blanks
};
struct walk_result {
  walk_outcome outcome;
  int taken;
};

// Takes plain numbers (plain_number_faults) from the current record of `u`,
// as values of up to `wanted` REAL items whose values are not kept. Each is
// what the separator step and the REAL scanner would take there: the number
// at the current position, or one after blanks; the position is left behind
// the last one taken. The numbers of a window are found and checked
// together, from masks of their bytes, not one after another.
LIST_SCAN_INLINE walk_result walk_plain_numbers(unit* u, int wanted) {
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  const unsigned char* const stop = record + u->record_length;
  const unsigned char* window = record + u->record_pos;
  const unsigned char* after = window;  // behind the last number taken
  int taken = 0;
  for (;;) {
    const window_lanes lanes = classify_window(window);
    // The stop byte and whatever the buffer holds beyond it count as blanks.
    const std::ptrdiff_t left = stop - window;
    std::uint64_t blanks = lanes.blank;
    if (left < walk_window) blanks |= ~std::uint64_t{0} << left;
    std::uint64_t numbers = ~blanks;
    // The window starts at a blank or at the start of a number.
    std::uint64_t starts = numbers & ~(numbers << 1);
    const unsigned char* next = window + walk_window;
    if ((numbers >> (walk_window - 1)) != 0) {
      // The last number goes on past the window: the next window starts at
      // it, unless it started this one.
      const int last = walk_window - 1 - std::countl_zero(starts);
      if (last == 0) break;
      next = window + last;
      numbers &= (std::uint64_t{1} << last) - 1;
      starts &= numbers;
    }
    const std::uint64_t faults = plain_number_faults(lanes, numbers, starts);
    // The last bytes of the numbers before the first one at fault.
    std::uint64_t ends = numbers & ~(numbers >> 1);
    if (faults != 0) ends &= (faults & (~faults + 1)) - 1;
    const int count = count_lanes(ends);
    if (count >= wanted - taken) {
      for (int k = wanted - taken; k > 1; --k) ends &= ends - 1;
      u->record_pos = static_cast<std::int32_t>(window + std::countr_zero(ends) + 1 - record);
      return {WALK_DONE, wanted};
    }
    if (count > 0) after = window + (walk_window - std::countl_zero(ends));
    taken += count;
    if (faults != 0) break;
    if (left < walk_window) {
      u->record_pos = static_cast<std::int32_t>(after - record);
      return {WALK_AT_RECORD_END, taken};
    }
    window = next;
  }
  u->record_pos = static_cast<std::int32_t>(after - record);
  return {WALK_AT_OTHER, taken};
}
#endif

}  // namespace

void list_formatted_read(int type, void* item, int size) {
  if (type == TYPE_REAL) [[likely]] {
    read_real_item(item);
    return;
  }
  if (type == TYPE_CHARACTER && ioparm->first_item != 0 &&
      read_first_text_in_record(static_cast<char*>(item), size)) {
    return;
  }
  read_item(type, item, size);
}

void list_read_real(float* item) {
  const in_record_outcome outcome = read_next_real_in_record(item);
  if (outcome == IN_RECORD_TAKEN) [[likely]]
    return;
  if (outcome == IN_RECORD_AT_END) {
    read_real_past_record_end(item);
    return;
  }
  read_real_item(item);
}

int list_check_reals(int count) {
#if defined(__SSE2__)
  // As for read_next_real_in_record: for the first item these only send it the long way.
  if ((list_state.input_complete | pushback_count | list_state.repeat_count) != 0) return 0;
  ioparm_block* const block = ioparm;
  unit* const u = current_unit;  // connected, and not past its end of file
  if (u->record_pos > u->record_length) return 0;
  int done = 0;
  bool counted = false;  // the next item is counted: its search crossed a record end
  for (;;) {
    const auto [outcome, taken] = walk_plain_numbers(u, count - done);
    if (taken > 0) {
      block->item_count += counted ? taken - 1 : taken;
      block->first_item = 0;
      counted = false;
      done += taken;
    }
    if (outcome == WALK_DONE) return done;
    float value;
    if (outcome == WALK_AT_OTHER) {
      if (!counted) return done;
      list_read_real(&value);  // the item counted, from where its search has come
      return done + 1;
    }
    // Only blanks are left: the record end is crossed as the item's
    // separator step would cross it.
    if (!counted) {
      ++block->item_count;
      counted = true;
    }
    if (!cross_record_end(u)) {
      read_real_item(&value);
      return done + 1;
    }
    // At the first byte of the next record, which is not empty.
  }
#else
  static_cast<void>(count);
  return 0;
#endif
}

void finish_list_read() {
  free_saved();
  release_saved_store();
  unit* const u = current_unit;
  if (pushback_count == 0 && u != nullptr && u->endfile == NO_ENDFILE &&
      u->record_pos <= u->record_length) {
    // The rest of the record is dropped unread, and its end mark (the end of
    // the file after a last line without LF) taken, as next_list_char takes it.
    u->record_pos = u->record_length + 1;
    return;
  }
  reader r = open_reader();
  int c = 0;
  while (r.pushed > 0 && c != end_of_record && c != end_of_file) c = next_char(r);
  if (c != end_of_record && c != end_of_file) {
    r.p = r.end;  // the rest of the record is dropped unread
    do c = next_char(r);
    while (c != end_of_record && c != end_of_file);
  }
  close_reader(r);
}

int read_list_integer(const char* digits, bool negative, int width, void* out) {
  std::int32_t v = 0;
  for (; *digits != '\0'; ++digits) {
    const std::int32_t d = *digits - '0';
    if (v > 214748364 || 2147483647 - d < v * 10) {
      fail_item("Integer overflow while reading item %d");
      return 1;
    }
    v = v * 10 + d;
  }
  const std::int32_t result = negative ? -v : v;
  std::memcpy(out, &result, static_cast<std::size_t>(width < 4 ? width : 4));
  return 0;
}

void build_nan(bool negative, std::uint32_t payload, void* out, int /*width*/) {
  std::uint32_t fraction = payload & 0x7FFFFF;
  if (fraction == 0) fraction = 0x400000;
  const std::uint32_t bits = (negative ? 0x80000000u : 0u) | 0x7F800000u | fraction;
  std::memcpy(out, &bits, sizeof bits);
}

void build_infinity(bool negative, void* out, int /*width*/) {
  const std::uint32_t bits = (negative ? 0x80000000u : 0u) | 0x7F800000u;
  std::memcpy(out, &bits, sizeof bits);
}

}  // namespace corvex
