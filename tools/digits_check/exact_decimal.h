// The exact decimal expansion of a binary32 magnitude, and the digit results
// the rules require, read off that expansion. Shares no code with the digit
// generators: it works on positional decimal digits, not on scaled ratios.
#pragma once

#include <cstdint>

namespace corvex::digits_check {

// 153 fraction digits hold 2^-151 exactly; 45 integer digits hold 2^128.
inline constexpr int frac_limbs = 17;
inline constexpr int int_limbs = 5;
inline constexpr int limb_count = frac_limbs + int_limbs;
inline constexpr int lowest_position = -9 * frac_limbs;

// value = sum of limb[i] * 10^(9 * (i - frac_limbs)), each limb below 10^9.
struct exact_decimal {
  std::uint32_t limb[limb_count];
};

// 2^e exactly, for -151 <= e <= 127 (built once by repeated halving and doubling).
const exact_decimal& two_power(int e);

// out = x * m.
void times(const exact_decimal& x, std::uint32_t m, exact_decimal& out);
// x = x + y.
void add(exact_decimal& x, const exact_decimal& y);
// The exact magnitude of a finite binary32 pattern (the sign bit is ignored).
void magnitude_of(std::uint32_t bits, exact_decimal& out);

bool is_zero(const exact_decimal& x);
// The position of the leading nonzero digit (weight 10^p) of a nonzero x.
int leading_position(const exact_decimal& x);
// The digit of weight 10^p.
int digit_at(const exact_decimal& x, int p);
// Compares the part of x below position p (x mod 10^p) with half of 10^p:
// -1, 0 or 1.
int tail_vs_half(const exact_decimal& x, int p);

// Rounded results, as NUL-terminated digit texts:
// x rounded to d fraction digits (ties to even; a value below one unit of the
// last place lying exactly half-way rounds up), integer part at least "0".
void expected_fixed_point(const exact_decimal& x, int d, char* out);
// x rounded to d significant digits (ties to even), with the exponent of the
// first digit; zero gives d zeros and -1.
int expected_significant(const exact_decimal& x, int d, char* out);
// The digits of x from its leading digit down to position p, rounded up by one
// unit at p, trailing zeros dropped; returns the exponent of the first digit.
int ceiling_digits(const exact_decimal& x, int p, char* out);

}  // namespace corvex::digits_check
