// Digit texts shared by the generators: zeros, rounding carries, integers.
#pragma once

#include <array>
#include <cstdint>

namespace corvex {

// The two characters of each number from 00 to 99, at twice the number.
inline constexpr auto digit_pairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// Writes n zeros and a NUL.
inline void write_zeros(char* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = '0';
  out[n] = '\0';
}

// Adds one unit to the last of the `length` digits at `text`, carrying left
// through every digit. A carry out of the first digit makes the text 1
// followed by zeros: `length` + 1 digits when `grow`, else `length` digits.
// Returns true on that carry out.
inline bool round_up_text(char* text, int length, bool grow) {
  for (int i = length - 1; i >= 0; --i) {
    if (text[i] != '9') {
      ++text[i];
      return false;
    }
    text[i] = '0';
  }
  text[0] = '1';
  if (grow) {
    text[length] = '0';
    text[length + 1] = '\0';
  }
  return true;
}

}  // namespace corvex
