#include "numconv/convert_exact.h"

#include <cassert>

#include "numconv/convert_bignum.h"

namespace corvex {

namespace {

// Significant digits that can decide a rounding.
//
// Rounding to nearest only asks on which side of a midpoint the value lies
// (or whether it lies on one). Every binary32 midpoint, including the one
// between zero and 2^-149 and the one between the largest finite value and
// 2^128, is n * 2^j with n odd, n < 2^25 and -150 <= j <= 103. For j >= 0 it
// is an integer below 2^128: at most 39 digits. For j < 0 it is
// n * 5^-j / 10^-j, whose significant digits are those of n * 5^-j (odd, so
// without trailing zeros), at most those of (2^25 - 1) * 5^150: 113 digits.
//
// Let D be the exact value, u the weight of its 113th significant digit and
// D' its first 113 significant digits, so D' <= D < D' + u. A midpoint of
// weight at least D's leading digit is a multiple of u (it has at most 113
// digits), so D' < mu gives D < mu, D' > mu gives D > mu, and D' = mu leaves
// D = mu exactly when no later digit is nonzero. A midpoint of smaller
// weight lies below both D and D'. Hence D' with one digit 1 appended when a
// later digit is nonzero sits on the same side of every midpoint as D.
constexpr int decisive_digits = 113;

// First-digit weights the caller leaves to this step: 10^(lead - 1) with
// lead_min <= lead <= lead_max.
constexpr int lead_min = -45;
constexpr int lead_max = 39;

// Bound of the comparison's integers. D = F * 10^E with F < 10^114 and
// E = lead - (digits of F) >= lead_min - 114, compared with
// B * 2^(qe - 1) where B = 2m + 1 < 2^25. Powers of five go to one side,
// powers of two are compared first by bit length, and only when the lengths
// agree is one side shifted, to the length of the other. So no integer
// exceeds the largest unshifted one: F * 5^E <= D < 10^lead_max for E >= 0,
// F < 10^114, or B * 5^-E < 2^25 * 5^(114 - lead_min).
constexpr int scaled_bits(std::uint32_t factor, int five_exponent, int two_exponent) {
  big_natural value;
  big_multiply_add(value, 1, factor);
  big_multiply_pow5(value, five_exponent);
  return big_bit_length(value) + two_exponent;
}
static_assert(scaled_bits((1u << 25) - 1, decisive_digits + 1 - lead_min, 0) <= big_natural_bits);
static_assert(scaled_bits(1, decisive_digits + 1, decisive_digits + 1) <= big_natural_bits);
static_assert(scaled_bits(1, lead_max, lead_max) <= big_natural_bits);

constexpr std::uint32_t pow10_small[10] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};

bool is_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// The first decisive_digits significant digits of the mantissa from `p`
// (the period skipped), plus a digit 1 when a later digit is nonzero.
// Returns the number of digits taken into `f`.
int decisive_integer(const char* p, big_natural& f) {
  int count = 0;
  std::uint32_t chunk = 0;
  int chunk_length = 0;
  for (; count < decisive_digits; ++p) {
    if (*p == '.') continue;
    if (!is_digit(*p)) break;
    chunk = chunk * 10 + static_cast<std::uint32_t>(*p - '0');
    ++count;
    if (++chunk_length == 9) {
      big_multiply_add(f, pow10_small[9], chunk);
      chunk = 0;
      chunk_length = 0;
    }
  }
  big_multiply_add(f, pow10_small[chunk_length], chunk);
  for (; *p == '.' || is_digit(*p); ++p) {
    if (*p != '.' && *p != '0') {
      big_multiply_add(f, 10, 1);
      return count + 1;
    }
  }
  return count;
}

// Sign of a * 2^shift_a - b * 2^shift_b.
int compare_scaled(big_natural& a, int shift_a, big_natural& b, int shift_b) {
  const int length_a = big_bit_length(a) + shift_a;
  const int length_b = big_bit_length(b) + shift_b;
  if (length_a != length_b) return length_a < length_b ? -1 : 1;
  if (shift_a > shift_b) big_shift_left(a, shift_a - shift_b);
  if (shift_b > shift_a) big_shift_left(b, shift_b - shift_a);
  return big_compare(a, b);
}

}  // namespace

std::uint32_t round_exactly(const decimal_text& d, std::uint32_t m, int qe) {
  const std::int64_t lead = d.exponent + d.leading_count;
  assert(d.first_digit != nullptr && lead >= lead_min && lead <= lead_max);
  assert(m < (1u << 24) && qe >= -149 && qe <= 104);
  big_natural value;
  const int exponent = static_cast<int>(lead) - decisive_integer(d.first_digit, value);
  big_natural midpoint;
  big_multiply_add(midpoint, 1, 2 * m + 1);
  if (exponent >= 0) big_multiply_pow5(value, exponent);
  if (exponent < 0) big_multiply_pow5(midpoint, -exponent);
  const int order = compare_scaled(value, exponent, midpoint, qe - 1);
  if (order < 0) return m;
  if (order > 0) return m + 1;
  return m + (m & 1);
}

}  // namespace corvex
