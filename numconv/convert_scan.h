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
};

namespace scan_detail {

inline bool is_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}
inline unsigned digit_value(char c) {
  return static_cast<unsigned char>(c - '0');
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
inline const char* scan_integer_part(const char* p, decimal_text& d) {
  while (*p == '0') ++p;
  if (!is_digit(*p)) return p;
  d.first_digit = p;
  std::uint64_t w = 0;
  const char* start = p;
  while (is_digit(*p) && p - start < leading_digits_max) w = w * 10 + digit_value(*p++);
  d.leading = w;
  d.leading_count = static_cast<int>(p - start);
  if (is_digit(*p)) d.exponent += skip_tail_digits(p, d.sticky);
  return p;
}

// Digits after the period: each one accumulated lowers the exponent by one;
// zeros before the first significant digit only lower the exponent.
inline const char* scan_fraction_part(const char* p, decimal_text& d) {
  if (d.leading == 0) {
    const char* start = p;
    while (*p == '0') ++p;
    d.exponent -= p - start;
    if (!is_digit(*p)) return p;
    d.first_digit = p;
  }
  std::uint64_t w = d.leading;
  int count = d.leading_count;
  const char* start = p;
  while (is_digit(*p) && count < leading_digits_max) {
    w = w * 10 + digit_value(*p++);
    ++count;
  }
  d.exponent -= p - start;
  d.leading = w;
  d.leading_count = count;
  if (is_digit(*p)) skip_tail_digits(p, d.sticky);
  return p;
}

// Exponent part: E e D d Q q and an optional sign, or a sign alone, then
// digits. A magnitude above 999,999 counts as 1,000,000.
inline void scan_exponent(const char* p, decimal_text& d) {
  const char c = *p;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q')
    ++p;
  else if (c != '+' && c != '-')
    return;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::int64_t e = 0;
  while (is_digit(*p) && e < exponent_limit) {
    e = e * 10 + digit_value(*p++);
    if (e >= exponent_limit) e = exponent_limit;
  }
  d.exponent += negative ? -e : e;
}

}  // namespace scan_detail

// Scans the NUL-terminated decimal text (optional sign, digits with at most
// one period, optional exponent part). Any other character ends the text.
inline decimal_text scan_decimal(const char* text) {
  decimal_text d;
  const char* p = text;
  if (*p == '+' || *p == '-') d.negative = *p++ == '-';
  p = scan_detail::scan_integer_part(p, d);
  if (*p == '.') p = scan_detail::scan_fraction_part(p + 1, d);
  scan_detail::scan_exponent(p, d);
  return d;
}

}  // namespace corvex
