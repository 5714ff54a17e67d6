// Lexing of decimal text: sign, leading significant digits, decimal exponent.
#pragma once

#include <cstdint>

namespace corvex {

// Significant digits kept in `decimal_text::leading`: 10^19 - 1 < 2^64.
inline constexpr int leading_digits_max = 19;

// The exponent part's magnitude saturates here; further digits are ignored.
inline constexpr std::int64_t exponent_limit = 1000000;

// A scanned decimal text: value = (leading + f) * 10^exponent with
// 0 <= f < 1, and f > 0 exactly when `sticky` (some significant digit
// after the first 19 is nonzero).
struct decimal_text {
  std::uint64_t leading = 0;          // the first significant digits; 0: the value is zero
  int leading_count = 0;              // how many digits `leading` holds
  bool sticky = false;                // a nonzero digit follows them
  bool negative = false;              // a minus sign leads the text
  std::int64_t exponent = 0;          // decimal exponent of `leading`'s last digit
  const char* first_digit = nullptr;  // first nonzero digit of the mantissa
  const char* end = nullptr;          // the character that ended the text
  char exponent_mark = 0;             // the letter or sign that began an exponent part; 0: none
  bool exponent_digits = false;       // the exponent part holds a digit
};

namespace scan_detail {

inline bool is_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}
inline unsigned digit_value(char c) {
  return static_cast<unsigned char>(c - '0');
}

// Accumulates the digit run at `p` into `w` while `count` is below 19.
inline void accumulate_digits(const char*& p, std::uint64_t& w, int& count) {
  std::uint64_t v = w;
  int left = leading_digits_max - count;
  for (; left > 0; --left, ++p) {
    const unsigned d = digit_value(*p);
    if (d > 9) break;
    v = v * 10 + d;
  }
  count = leading_digits_max - left;
  w = v;
}

// Digits past the first 19 significant ones: only whether one is nonzero
// matters. Returns how many digits were passed.
inline std::int64_t skip_tail_digits(const char*& p, bool& sticky) {
  const char* start = p;
  while (*p == '0') ++p;
  if (is_digit(*p)) {
    sticky = true;
    while (is_digit(*p)) ++p;
  }
  return p - start;
}

// Digits before the period: leading zeros are dropped, then up to 19 digits
// are accumulated; each later digit raises the exponent by one.
inline void scan_integer_part(const char*& p, decimal_text& d) {
  while (*p == '0') ++p;
  if (!is_digit(*p)) return;
  d.first_digit = p;
  accumulate_digits(p, d.leading, d.leading_count);
  if (is_digit(*p)) d.exponent += skip_tail_digits(p, d.sticky);
}

// Digits after the period: each one accumulated lowers the exponent by one;
// zeros before the first significant digit only lower the exponent.
inline void scan_fraction_part(const char*& p, decimal_text& d) {
  if (d.leading == 0) {
    const char* start = p;
    while (*p == '0') ++p;
    d.exponent -= p - start;
    if (!is_digit(*p)) return;
    d.first_digit = p;
  }
  const int count = d.leading_count;
  accumulate_digits(p, d.leading, d.leading_count);
  d.exponent -= d.leading_count - count;
  if (is_digit(*p)) skip_tail_digits(p, d.sticky);
}

inline bool is_exponent_letter(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return lower == 'e' || lower == 'd' || lower == 'q';
}

// Exponent part: E e D d Q q and an optional sign, or a sign alone, then
// digits. A magnitude above 999,999 counts as 1,000,000.
inline void scan_exponent(const char*& p, decimal_text& d) {
  const char mark = *p;
  if (is_exponent_letter(mark))
    ++p;
  else if (mark != '+' && mark != '-')
    return;
  d.exponent_mark = mark;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  d.exponent_digits = is_digit(*p);
  std::int64_t e = 0;
  while (is_digit(*p) && e < exponent_limit) e = e * 10 + digit_value(*p++);
  if (e >= exponent_limit) e = exponent_limit;
  while (is_digit(*p)) ++p;
  d.exponent += negative ? -e : e;
}

}  // namespace scan_detail

// Scans the decimal text (optional sign, digits with at most one period,
// optional exponent part) up to the first character that does not continue
// it, which `end` then points at; nothing after that character is read.
inline decimal_text scan_decimal(const char* text) {
  decimal_text d;
  const char* p = text;
  if (*p == '+' || *p == '-') d.negative = *p++ == '-';
  scan_detail::scan_integer_part(p, d);
  if (*p == '.') scan_detail::scan_fraction_part(++p, d);
  scan_detail::scan_exponent(p, d);
  d.end = p;
  return d;
}

}  // namespace corvex
