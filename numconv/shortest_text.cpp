#include "numconv/shortest_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "numconv/digits_shortest.h"
#include "numconv/digits_text.h"

namespace corvex {

// The text is placed from words: the digits, first digit in the lowest byte,
// are stored whole and the bytes past them overwritten or left beyond the end.
// The widest store ends 24 bytes after the start, within shortest_text_size.

namespace {

void store(char* out, digit_word text) {
  std::memcpy(out, &text, sizeof text);
}

void store(char* out, std::uint64_t places) {
  std::memcpy(out, &places, sizeof places);
}

// d1.d2...dk, 'e', the exponent's sign and two digits: binary32 exponents
// run from -45 to 38.
char* place_exponent_form(char* out, digit_word text, int count, int n) {
  out[0] = static_cast<char>(text);
  out[1] = '.';
  store(out + 2, text >> 8);
  out += count > 1 ? count + 1 : 1;
  const int magnitude = n < 0 ? -n : n;
  out[0] = 'e';
  out[1] = n < 0 ? '-' : '+';
  std::memcpy(out + 2, &digit_pairs[2 * static_cast<std::size_t>(magnitude)], 2);
  return out + 4;
}

// The plain form with a point: "0.", -n - 1 zeros and the digits when n < 0
// (down to -4; below, the exponent form is shorter), else the digits with the
// point after the first n + 1 of them (0 <= n < k - 1). One sequence of
// stores serves both, so that values either side of 1 take the same path: for
// n < 0 the point goes after the digits, past the end of the text.
char* place_with_point(char* out, digit_word text, int count, int n) {
  std::memcpy(out, "0.000", 5);
  const int below = n >> 31;  // all ones for n < 0: the choices are made by masks
  const int lead = (1 - n) & below;
  const int point = (count & below) | ((n + 1) & ~below);
  char* const digits = out + lead;
  store(digits, text);
  digits[point] = '.';
  store(digits + point + 1, static_cast<std::uint64_t>(text >> (8 * point)));
  return digits + count + 1 + below;
}

// The value's exact integer digits, n + 1 of them: an integer with more
// places than shortest digits is written as it is, which of all the texts of
// that length that read back to the value lies nearest. At most 14 places (a
// longer integer takes the exponent form), so below 10^14.
char* place_integer(char* out, std::uint32_t magnitude, int n) {
  const std::uint32_t fraction = magnitude & 0x7FFFFFu;
  const int biased = static_cast<int>(magnitude >> 23);
  // A value of one place or more is normal; below 2^23 its units are whole
  // fractions of one, and a value that prints as an integer is one.
  const std::uint64_t c = fraction | 0x800000u;
  const int q = biased - 150;
  const std::uint64_t whole = q >= 0 ? c << q : c >> -q;
  if (n < 8) {
    store(out, eight_places(static_cast<std::uint32_t>(whole)) >> (8 * (7 - n)));
  } else {
    const std::uint64_t high = whole / 100000000;  // the first n - 7 places
    store(out, eight_places(static_cast<std::uint32_t>(high)) >> (8 * (15 - n)));
    store(out + n - 7, eight_places(static_cast<std::uint32_t>(whole - high * 100000000)));
  }
  return out + n + 1;
}

}  // namespace

char* put_shortest_text(char* out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  *out = '-';
  out += bits >> 31;
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude >= 0x7F800000u) {
    std::memcpy(out, magnitude == 0x7F800000u ? "inf" : "nan", 3);
    return out + 3;
  }
  if (magnitude == 0) {
    *out = '0';
    return out + 1;
  }
  // value = d1.d2...dk x 10^n; the plain form wins ties of length.
  const shortest_decimal d = shortest_decimal_of(magnitude, TIE_TO_EVEN);
  const int count = digit_count(d.digits);
  const int n = d.exponent + count - 1;
  const digit_word text = digit_text(d.digits, count);
  // The plain form has 1 - n + k characters below 1, k + 1 with a point
  // inside the digits and n + 1 as an integer; the exponent form has
  // k + 4, and one more for a point after a first digit of several.
  const int point_after_one = count > 1 ? 1 : 0;
  if ((n >= -3 - point_after_one) & (n < count - 1)) return place_with_point(out, text, count, n);
  if (n >= 0 && n <= count + point_after_one + 3) return place_integer(out, magnitude, n);
  return place_exponent_form(out, text, count, n);
}

}  // namespace corvex
