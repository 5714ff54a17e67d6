// List-directed input, the general path: the item entry and the scanners.
// Each item entry either serves the item from the value in hand (a repeat
// count), or passes the separator before the next value and scans that value
// with the scanner of the item's type. The scanners are state machines, one
// small function per state; each stops at the first character that does not
// belong to the value and pushes it back. Every item and every value can go
// this way; the in-record readers (list_in_record.cpp) take the common ones
// faster and hand the rest over to read_item.
//
// Characters come from the unit's record buffer through an inline fast path
// that yields the record's bytes directly and calls next_list_char() only at
// the record end, so the characters seen are exactly those next_list_char()
// would give, at a fraction of the cost per character.
#include <cstddef>
#include <cstring>

#include "diag/diag.h"
#include "numconv/convert.h"
#include "numconv/convert_double.h"
#include "numconv/convert_scan.h"
#include "recio/list_chars.h"
#include "recio/list_number.h"
#include "recio/list_read.h"

namespace corvex {

list_read_state list_state;

namespace list_input {

int pushback_chars[pushback_depth];
int pushback_count = 0;

namespace {

// Repeat counts: the count is refused once it would pass these limits.
constexpr std::int32_t repeat_limit_before_digit = 20000000;
constexpr std::int32_t repeat_limit = 200000000;

// The payload of a NaN read without one.
constexpr std::uint32_t default_nan_payload = 0x0EA46B;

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

// The text of each fault of a bad value, by its code; it names the item by
// its number in the statement.
constexpr const char* fault_formats[] = {
    nullptr,
    "Bad integer for item %d in list input",
    "Integer overflow while reading item %d",
    "Bad real number in item %d of list input",
    "Bad infinity in item %d of list input",
    "Bad not-a-number in item %d of list input",
    "Repeat count overflow in item %d of list input",
    "Zero repeat count in item %d of list input",
};
static_assert(sizeof fault_formats / sizeof fault_formats[0] == LIST_ZERO_REPEAT + 1);

// A bad value: the fault is noted for the program's diagnostics and raised
// with its text.
scan_result fail_item(list_fault fault) {
  char message[96];
  st_sprintf(message, sizeof message, fault_formats[fault], ioparm->item_count);
  list_state.value_fault = fault;
  generate_error(ERROR_READ_VALUE, message);
  return SCAN_FAILED;
}

// A bad value met by the scanner: the record position is first set right
// behind the character that showed the fault, so that whoever handles the
// failure finds the value in the record around it.
[[gnu::noinline]] scan_result fail_scanned_item(record_span span, list_fault fault) {
  store_span(span);
  return fail_item(fault);
}

LIST_SCAN_INLINE scan_result bad_integer(const reader& r) {
  return fail_scanned_item({r.p, r.end}, LIST_BAD_INTEGER);
}
LIST_SCAN_INLINE scan_result bad_real(const reader& r) {
  return fail_scanned_item({r.p, r.end}, LIST_BAD_REAL);
}
LIST_SCAN_INLINE scan_result bad_infinity(const reader& r) {
  return fail_scanned_item({r.p, r.end}, LIST_BAD_INFINITY);
}
LIST_SCAN_INLINE scan_result bad_nan(const reader& r) {
  return fail_scanned_item({r.p, r.end}, LIST_BAD_NAN);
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
      fail_scanned_item({r.p, r.end}, LIST_REPEAT_OVERFLOW);
      return false;
    }
    count = count * 10 + digit;
  }
  if (count == 0) {
    fail_scanned_item({r.p, r.end}, LIST_ZERO_REPEAT);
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

}  // namespace

// Any other number that the REAL scanner takes whole: scanned and converted
// the general way.
[[gnu::noinline]] const unsigned char* convert_long_number(const unsigned char* p,
                                                           const unsigned char* end) {
  const decimal_text d = scan_decimal(reinterpret_cast<const char*>(p));
  if (!number_taken(d, end)) return nullptr;
  convert_scanned(list_state.value, d, 4);
  return reinterpret_cast<const unsigned char*>(d.end);
}

namespace {

// ---------------------------------------------------------------------------
// REAL scanner, fast path: a number that lies wholly inside the record,
// followed there by a terminator or by the record end, with nothing pushed
// back. It is scanned (list_number.h) and converted in place, without a copy
// into saved_string. It takes exactly the numbers that the states above take,
// with the same value, and leaves the terminator unread. It declines, having
// consumed nothing, anything else: an exceptional value, a repeat count, a
// null value, a bad character, a bad exponent.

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

}  // namespace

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

}  // namespace list_input

using namespace list_input;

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
      fail_item(LIST_INTEGER_OVERFLOW);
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
