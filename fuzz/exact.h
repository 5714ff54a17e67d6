// An exact reference for decimal text and binary32 values, written for the
// fuzz targets and sharing nothing with the number conversion it checks:
// unbounded naturals, the exact value of every binary32 bit pattern, and
// decisions made by comparing exact values with the midpoints between
// neighbouring binary32 values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvex::fuzz {

// An unsigned integer of any size: 32-bit words, least significant first, no
// high zero words (zero has no words).
struct natural {
  std::vector<std::uint32_t> words;
};

natural make_natural(std::uint64_t v);
// The natural of a string of decimal digits.
natural decimal_natural(const std::string& digits);
void multiply_small(natural& n, std::uint32_t factor);
void add_small(natural& n, std::uint32_t addend);
void multiply_pow10(natural& n, unsigned exponent);
void shift_left(natural& n, unsigned bits);
void shift_right(natural& n, unsigned bits);
// a - b; requires a >= b.
natural subtract(const natural& a, const natural& b);
// -1, 0 or 1 as a is below, equal to or above b.
int compare(const natural& a, const natural& b);
// The decimal digits of n ("0" for zero).
std::string decimal_text(natural n);

// A positive binary32 pattern's exact value m * 2^e. Pattern 0x7F800000 stands
// for 2^128, the value that rounding to nearest would give next.
struct dyadic {
  std::uint64_t m;
  int e;
};
dyadic pattern_value(std::uint32_t pattern);
// The midpoint between the values of `pattern` and `pattern` + 1.
dyadic upper_midpoint(std::uint32_t pattern);

// Compares a * 2^a2 * 10^a10 with c * 2^c2 * 10^c10: -1, 0 or 1.
int compare_scaled(natural a, long a2, long a10, natural c, long c2, long c10);

// The binary32 bits nearest to (-1)^negative * digits * 10^k, ties to even; an
// infinity beyond the largest finite value, zero below half the smallest
// subnormal, each of the given sign.
std::uint32_t nearest_binary32(bool negative, const std::string& digits, long k);

// The decimal text of convert_real's grammar read exactly: the sign, the
// digits of the mantissa without its period, and the power of ten they are
// scaled by (the exponent, its magnitude capped at 1,000,000, less the count
// of digits after the period).
struct decimal_text_value {
  bool negative;
  std::string digits;
  long k;
};
decimal_text_value read_decimal(const std::string& text);

// The decimal exponent t of a positive value m * 2^e: 10^t <= value < 10^(t+1).
int decimal_exponent(std::uint64_t m, int e);

// The positive value of `pattern` times 10^d, rounded to an integer (ties to
// even), as decimal digits padded with zeros to at least d + 1 of them.
std::string rounded_fixed(std::uint32_t pattern, int d);

// The positive finite value of `pattern` rounded to d significant digits (ties
// to even): the digits and the decimal exponent of the first one.
std::string rounded_significant(std::uint32_t pattern, int d, int* exponent);

}  // namespace corvex::fuzz
