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

// Digit places are made as characters inside machine words, first place in
// the lowest byte: stored to memory, they read in order.
static_assert(std::endian::native == std::endian::little, "digit words need little-endian order");

__extension__ using digit_word = unsigned __int128;

// The eight places of n < 10^8, leading zeros included, in one word. Each
// step splits every lane in two at once: n into two four-place halves in
// 32-bit lanes, each half into two pairs in 16-bit lanes, each pair into two
// places in bytes. A quotient comes from a multiplication and a shift: x / 100
// is (x * 10486) >> 20 for x < 10^4, and y / 10 is (y * 103) >> 10 for y < 100;
// neither product leaves its lane.
inline std::uint64_t eight_places(std::uint32_t n) {
  std::uint64_t x = (n / 10000) | (std::uint64_t{n % 10000} << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;
  x = hundreds | ((x - hundreds * 100) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;
  x = tens | ((x - tens * 10) << 8);
  return x + 0x3030303030303030u;
}

// The `count` digits of n < 10^9 (count = digit_count(n)) in the lowest
// `count` bytes of a word whose higher bytes are zero.
inline digit_word digit_text(std::uint32_t n, int count) {
  const std::uint32_t top = n / 100000000;
  const digit_word places = (digit_word{eight_places(n - top * 100000000)} << 8) | ('0' + top);
  return places >> (8 * (9 - count));
}

// Writes the `count` digits of n < 10^9 (count = digit_count(n)) and a NUL:
// nine bytes from `out` on, and the NUL after the digits, may be written.
inline void write_below_1e9(char* out, std::uint32_t n, int count) {
  const digit_word text = digit_text(n, count);
  std::memcpy(out, &text, 9);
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
