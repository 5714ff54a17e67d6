// Powers of ten as 128-bit binary significands, generated at compile time.
#pragma once

#include <array>
#include <cstdint>

#include "numconv/convert_bignum.h"

namespace corvex {

// 10^q = (high * 2^64 + low + f) * 2^exponent, with 0 <= f < 1,
// 2^127 <= high * 2^64 + low < 2^128: the significand of 10^q truncated to
// 128 bits. f = 0 for q >= 0 (5^38 < 2^89 fits), f > 0 for q < 0.
struct pow10_entry {
  std::uint64_t high;
  std::uint64_t low;
  std::int32_t exponent;
};

// Decimal exponents covered. A binary32 result that is neither zero nor
// infinity, computed from at most 19 leading digits w (1 <= w < 10^19) as
// w * 10^q, needs 10^-46 <= w * 10^q < 10^39 (the value of the first digit
// lies between 10^-46 and 10^38), so -64 <= q <= 38.
inline constexpr int pow10_min = -64;
inline constexpr int pow10_max = 38;

namespace pow10_detail {

// The top 128 bits of `value`, which has exactly 128 bits, as (high, low).
constexpr void top_words(const big_natural& value, std::uint64_t& high, std::uint64_t& low) {
  high = (static_cast<std::uint64_t>(value.words[3]) << 32) | value.words[2];
  low = (static_cast<std::uint64_t>(value.words[1]) << 32) | value.words[0];
}

// 5^n for n >= 0, scaled to 128 bits: exact, since 5^38 < 2^128.
constexpr pow10_entry positive_entry(int n) {
  big_natural power;
  big_multiply_add(power, 1, 1);
  big_multiply_pow5(power, n);
  const int bits = big_bit_length(power);
  big_shift_left(power, 128 - bits);
  pow10_entry entry{};
  top_words(power, entry.high, entry.low);
  entry.exponent = bits - 128 + n;
  return entry;
}

// 5^-n for n > 0: floor(2^(127 + k) / 5^n) where 2^(k-1) < 5^n < 2^k, which
// lies strictly between 2^127 and 2^128. Long division, one quotient bit at a
// time; the remainder stays below 2 * 5^n < 2^150 (n <= 64), well inside
// a big_natural.
constexpr pow10_entry negative_entry(int n) {
  big_natural divisor;
  big_multiply_add(divisor, 1, 1);
  big_multiply_pow5(divisor, n);
  const int k = big_bit_length(divisor);
  big_natural remainder;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  for (int bit = 127 + k; bit >= 0; --bit) {
    big_multiply_add(remainder, 2, bit == 127 + k ? 1 : 0);
    const bool set = big_compare(remainder, divisor) >= 0;
    if (set) big_subtract(remainder, divisor);
    high = (high << 1) | (low >> 63);
    low = (low << 1) | (set ? 1 : 0);
  }
  return pow10_entry{high, low, -(127 + k) - n};
}

constexpr std::array<pow10_entry, pow10_max - pow10_min + 1> generate() {
  std::array<pow10_entry, pow10_max - pow10_min + 1> table{};
  for (int q = pow10_min; q <= pow10_max; ++q) {
    table[q - pow10_min] = q >= 0 ? positive_entry(q) : negative_entry(-q);
  }
  return table;
}

static_assert(150 <= big_natural_bits, "the generator's remainder must fit");

}  // namespace pow10_detail

inline constexpr std::array<pow10_entry, pow10_max - pow10_min + 1> pow10_table =
    pow10_detail::generate();

// The entry for 10^q, pow10_min <= q <= pow10_max.
inline const pow10_entry& lookup_pow10(int q) {
  return pow10_table[q - pow10_min];
}

}  // namespace corvex
