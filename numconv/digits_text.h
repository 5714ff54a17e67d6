// Digit texts shared by the generators: zeros, rounding carries, integers.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// The number of decimal digits of n, 1 for n = 0: from the count of its
// bits, without a loop.
inline int digit_count(std::uint32_t n) {
  static constexpr std::uint32_t powers[] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
  const std::uint32_t m = n | 1;                            // 0 has one digit, as 1 has
  const int t = ((32 - std::countl_zero(m)) * 1233) >> 12;  // digits of 2^(bits - 1), less one
  return t + (m >= powers[t] ? 1 : 0);
}

// Writes the `count` digits of n < 10^9 (count = digit_count(n)) and a NUL;
// nine bytes from `out` on may be written. All nine places are made in fixed
// steps, with no division: n / 10^8 as a fraction of 2^57, its first digit
// in the top bits, then each multiplication by 100 brings the next pair
// there. The multiplier is rounded up, and its error stays below one unit of
// the ninth digit. The leading zeros are then skipped by where the copy
// starts: nine bytes from place 9 - count, the last of them at most place 16.
inline void write_below_1e9(char* out, std::uint32_t n, int count) {
  constexpr int fraction_bits = 57;
  constexpr std::uint64_t one = std::uint64_t{1} << fraction_bits;
  constexpr std::uint64_t inverse = one / 100000000 + 1;  // 2^57 / 10^8, rounded up
  char text[17] = {};
  std::uint64_t t = n * inverse;
  text[0] = static_cast<char>('0' + (t >> fraction_bits));
  for (int i = 1; i < 9; i += 2) {
    t = (t & (one - 1)) * 100;
    std::memcpy(text + i, &digit_pairs[2 * static_cast<std::size_t>(t >> fraction_bits)], 2);
  }
  std::memcpy(out, text + 9 - count, 9);
  out[count] = '\0';
}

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
