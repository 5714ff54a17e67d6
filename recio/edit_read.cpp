// The input edits: A copies a field into a text item; F (and E, which reads
// the same way) normalises a numeric field into a working text for the
// converter.
#include <cstdint>
#include <cstring>

#include "diag/diag.h"
#include "numconv/convert.h"
#include "recio/edit.h"
#include "recio/format.h"
#include "recio/statement.h"

namespace corvex {

namespace {

constexpr const char* msg_bad_real = "Bad value during floating point read";

// Fields of up to this many characters after their leading blanks are
// normalised in a fixed buffer; longer ones in a temporary allocation.
constexpr std::int32_t fixed_field = 297;
// Room for the exponent the working text ends with: "E", a sign, up to ten
// digits (the exponent lowered by d can pass the 32-bit range), and the NUL.
constexpr std::int32_t exponent_room = 16;
constexpr std::int32_t exponent_limit = 999999;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The part of the field not yet scanned, and the working text built so far.
struct field_scan {
  const char* p;
  std::int32_t left;
  char* out;
  bool digit_seen;
  bool separator_seen;
};

void advance(field_scan* s) {
  ++s->p;
  --s->left;
}

// How the mantissa ended.
enum mantissa_end { MANTISSA_FIELD_END, MANTISSA_LETTER, MANTISSA_SIGN, MANTISSA_BAD };

// Digits, blanks (ignored) and one decimal separator, copied as digits and a
// period. Stops behind an exponent letter, or on an exponent sign.
mantissa_end scan_mantissa(field_scan* s, char separator) {
  for (; s->left > 0; advance(s)) {
    const char c = *s->p;
    if (is_digit(c)) {
      *s->out++ = c;
      s->digit_seen = true;
    } else if (c == separator) {
      if (s->separator_seen) return MANTISSA_BAD;
      s->separator_seen = true;
      *s->out++ = '.';
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      advance(s);
      return MANTISSA_LETTER;
    } else if (c == '+' || c == '-') {
      return MANTISSA_SIGN;
    } else if (c != ' ') {
      return MANTISSA_BAD;  // a tab included
    }
  }
  return MANTISSA_FIELD_END;
}

// The exponent behind its letter (blanks, then an optional sign) or from its
// sign on: digits with blanks ignored, at most 999999. False when bad.
bool scan_exponent(field_scan* s, bool after_letter, std::int32_t* exponent) {
  if (after_letter) {
    while (s->left > 0 && *s->p == ' ') advance(s);
  }
  bool negative = false;
  if (s->left > 0 && (*s->p == '+' || *s->p == '-')) {
    negative = *s->p == '-';
    advance(s);
  }
  std::int32_t e = 0;
  for (; s->left > 0; advance(s)) {
    const char c = *s->p;
    if (is_digit(c)) {
      e = e * 10 + (c - '0');
    } else if (c != ' ') {
      return false;
    }
    if (e > exponent_limit) return false;
  }
  *exponent = negative ? -e : e;
  return true;
}

// Appends "E", the sign ("+" for 0) and the decimal digits of `exponent`.
void append_exponent(char* out, std::int64_t exponent) {
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  std::uint64_t magnitude = exponent < 0 ? 0 - static_cast<std::uint64_t>(exponent)
                                         : static_cast<std::uint64_t>(exponent);
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n > 0) *out++ = digits[--n];
  *out = '\0';
}

// Builds the working text of a field that starts with a non-blank: the sign,
// the mantissa and "E" with the exponent. A mantissa without a separator has
// its last d digits as the fraction, even when the field has an exponent.
// False when the field is not a number.
bool build_working_text(char* text, const char* field, std::int32_t n, std::int32_t d) {
  field_scan s = {field, n, text, false, false};
  if (*s.p == '+' || *s.p == '-') {
    *s.out++ = *s.p;
    advance(&s);
    if (s.left == 0) return false;
  }
  const char separator = ioparm->decimal_status == DECIMAL_COMMA ? ',' : '.';
  const mantissa_end end = scan_mantissa(&s, separator);
  if (end == MANTISSA_BAD) return false;
  std::int32_t exponent = 0;
  if (end != MANTISSA_FIELD_END && !scan_exponent(&s, end == MANTISSA_LETTER, &exponent)) {
    return false;
  }
  if (!s.digit_seen) return false;
  std::int64_t scaled = exponent;
  if (!s.separator_seen) scaled -= d;
  append_exponent(s.out, scaled);
  return true;
}

}  // namespace

const char* eat_leading_spaces(std::int32_t* count, const char* text) {
  while (*count > 0 && *text == ' ') {
    ++text;
    --*count;
  }
  return text;
}

void read_a(const fnode* node, char* item, int length) {
  std::int32_t n = node->width < 0 ? length : node->width;
  const char* const field = read_block(&n);
  if (field == nullptr) return;
  if (n >= length) {
    std::memcpy(item, field + (n - length), static_cast<std::size_t>(length));
  } else {
    std::memcpy(item, field, static_cast<std::size_t>(n));
    std::memset(item + n, ' ', static_cast<std::size_t>(length - n));
  }
}

void read_f(const fnode* node, void* item, int kind) {
  std::int32_t n = node->width;
  const char* field = read_block(&n);
  if (field == nullptr) return;
  field = eat_leading_spaces(&n, field);
  if (n == 0) {
    convert_real(item, "0", kind);  // a blank or missing field
    return;
  }
  char fixed[fixed_field + exponent_room];
  char* const text = n <= fixed_field
                         ? fixed
                         : static_cast<char*>(get_mem(static_cast<std::size_t>(n) + exponent_room));
  const bool ok = build_working_text(text, field, n, node->digits);
  if (ok) convert_real(item, text, kind);
  if (text != fixed) free_mem(text);
  if (!ok) generate_error(ERROR_READ_VALUE, msg_bad_real);
}

}  // namespace corvex
