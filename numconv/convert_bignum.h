// Fixed-size unsigned big integers for exact decimal-to-binary decisions and
// for the compile-time power-of-five table. No heap: the capacity is a
// constant, and every caller derives and asserts that its values fit.
#pragma once

#include <cassert>
#include <cstdint>

namespace corvex {

// Words held by a big_natural. The exact rounding step needs at most 395 bits
// and the table generator at most 150 bits; both derive their bound where
// they use it and check it against big_natural_bits.
inline constexpr int big_natural_words = 13;
inline constexpr int big_natural_bits = big_natural_words * 32;

// An unsigned integer: `size` 32-bit words, least significant first;
// words[size - 1] != 0 unless the value is zero (size 0).
struct big_natural {
  std::uint32_t words[big_natural_words] = {};
  int size = 0;
};

// value = value * factor + addend.
constexpr void big_multiply_add(big_natural& value, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (int i = 0; i < value.size; ++i) {
    carry += static_cast<std::uint64_t>(value.words[i]) * factor;
    value.words[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  if (carry != 0) {
    assert(value.size < big_natural_words);
    value.words[value.size++] = static_cast<std::uint32_t>(carry);
  }
}

// value = value * 5^exponent, in steps of 5^13 (the largest power of five in a word).
constexpr void big_multiply_pow5(big_natural& value, int exponent) {
  constexpr std::uint32_t pow5_13 = 1220703125;
  constexpr std::uint32_t small_pow5[13] = {
      1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625};
  for (; exponent >= 13; exponent -= 13) big_multiply_add(value, pow5_13, 0);
  if (exponent > 0) big_multiply_add(value, small_pow5[exponent], 0);
}

// Number of significant bits (0 for zero).
constexpr int big_bit_length(const big_natural& value) {
  if (value.size == 0) return 0;
  std::uint32_t top = value.words[value.size - 1];
  int bits = 0;
  while (top != 0) {
    ++bits;
    top >>= 1;
  }
  return (value.size - 1) * 32 + bits;
}

// value = value * 2^shift; the result must fit.
constexpr void big_shift_left(big_natural& value, int shift) {
  if (value.size == 0) return;
  const int word_shift = shift / 32;
  const int bit_shift = shift % 32;
  const int new_size = (big_bit_length(value) + shift + 31) / 32;
  assert(new_size <= big_natural_words);
  for (int i = new_size - 1; i >= 0; --i) {
    const int source = i - word_shift;
    std::uint64_t pair = 0;
    if (source >= 0 && source < value.size)
      pair = static_cast<std::uint64_t>(value.words[source]) << 32;
    if (source >= 1 && source - 1 < value.size) pair |= value.words[source - 1];
    value.words[i] = static_cast<std::uint32_t>((pair << bit_shift) >> 32);
  }
  value.size = new_size;
}

// Sign of a - b: -1, 0 or 1.
constexpr int big_compare(const big_natural& a, const big_natural& b) {
  if (a.size != b.size) return a.size < b.size ? -1 : 1;
  for (int i = a.size - 1; i >= 0; --i) {
    if (a.words[i] != b.words[i]) return a.words[i] < b.words[i] ? -1 : 1;
  }
  return 0;
}

// a = a - b; requires a >= b.
constexpr void big_subtract(big_natural& a, const big_natural& b) {
  std::int64_t borrow = 0;
  for (int i = 0; i < a.size; ++i) {
    std::int64_t word = static_cast<std::int64_t>(a.words[i]) - borrow;
    if (i < b.size) word -= b.words[i];
    borrow = word < 0 ? 1 : 0;
    a.words[i] = static_cast<std::uint32_t>(word + (borrow << 32));
  }
  assert(borrow == 0);
  while (a.size > 0 && a.words[a.size - 1] == 0) --a.size;
}

}  // namespace corvex
