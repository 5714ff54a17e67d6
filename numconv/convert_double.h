// Decimal to binary32 in double arithmetic: the common case of short decimals.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace corvex {

// The double step relies on each operation rounding once, straight to double
// (no wider intermediate format).
inline constexpr bool double_rounds_once = FLT_EVAL_METHOD == 0;

// Powers of ten that a double holds exactly: 10^22 = 2^22 * 5^22, 5^22 < 2^53.
inline constexpr int exact_double_pow10_max = 22;

namespace double_detail {

constexpr std::array<double, exact_double_pow10_max + 1> exact_double_pow10() {
  std::array<double, exact_double_pow10_max + 1> powers{};
  double power = 1;
  for (double& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}

inline constexpr std::array<double, exact_double_pow10_max + 1> powers = exact_double_pow10();

constexpr std::array<double, exact_double_pow10_max + 1> inverse_pow10() {
  std::array<double, exact_double_pow10_max + 1> inverses{};
  for (int k = 0; k <= exact_double_pow10_max; ++k) inverses[k] = 1 / powers[k];
  return inverses;
}

// 10^-k correctly rounded to double (the quotient of two exact operands).
inline constexpr std::array<double, exact_double_pow10_max + 1> inverse_powers = inverse_pow10();

// The bits of a double below those that a binary32 keeps (29 of its 52), and
// their pattern at a binary32 midpoint.
inline constexpr std::uint64_t below_binary32 = (std::uint64_t{1} << 29) - 1;
inline constexpr std::uint64_t binary32_midpoint = std::uint64_t{1} << 28;

// 10^q for -22 <= q <= 22 at index q + 22: exact for q >= 0, correctly rounded
// for q < 0, so that one multiplication serves either sign of q.
constexpr std::array<double, 2 * exact_double_pow10_max + 1> scale_pow10() {
  std::array<double, 2 * exact_double_pow10_max + 1> scales{};
  for (int k = 0; k <= exact_double_pow10_max; ++k) {
    scales[exact_double_pow10_max + k] = powers[k];
    scales[exact_double_pow10_max - k] = inverse_powers[k];
  }
  return scales;
}

inline constexpr std::array<double, 2 * exact_double_pow10_max + 1> scales = scale_pow10();

// Rounds the double to binary32 when the exact value, which lies within
// `error` units of the double's last place from it, rounds the same way: when
// the double is more than `error` units away from a binary32 midpoint. Results
// lie inside the normal range of both formats.
inline bool round_double_to_binary32(double value, std::uint64_t error, std::uint32_t& bits) {
  std::uint64_t pattern;
  std::memcpy(&pattern, &value, sizeof pattern);
  if ((pattern & below_binary32) - (binary32_midpoint - error) <= 2 * error) return false;
  const auto single = static_cast<float>(value);
  std::memcpy(&bits, &single, sizeof bits);
  return true;
}

}  // namespace double_detail

// w * 10^q in double arithmetic, when 1 <= w < 2^53 and |q| <= 22, rounded to
// binary32 when that is sure to give the exact value's nearest binary32;
// false, with nothing decided, otherwise. Results lie between 10^-22 and
// 2^53 * 10^22, inside the normal range.
//
// For q >= 0 both operands are exact, so the double is the exact value rounded
// once: only a double landing exactly on a binary32 midpoint leaves it
// undecided (no other midpoint, being a double itself, can lie between the
// exact value and its nearest double). For q < 0 the product with 10^q
// rounded to double (a multiplication instead of a division) carries two
// roundings, each within 2^-53 relative: the double lies within two units of
// its last place (and a hair) from the exact value, and is decided unless it
// lies within four units of a midpoint.
//
// Both cases take the same steps, their scale and error chosen without a
// branch: the sign of q varies from one number to the next.
inline bool round_in_double(std::uint64_t w, int q, std::uint32_t& bits) {
  const std::uint64_t error = q < 0 ? 4 : 0;
  return double_detail::round_double_to_binary32(
      static_cast<double>(w) * double_detail::scales[q + exact_double_pow10_max], error, bits);
}

// The bit pattern of w * 10^q, negated when `negative`, for a decimal of at
// most 19 digits w (no nonzero digit dropped) when the double step decides
// it; false, with nothing decided, otherwise. Zero of either sign is decided.
inline bool convert_short_decimal(std::uint64_t w, int q, bool negative, std::uint32_t& bits) {
  const std::uint32_t sign = negative ? 0x80000000u : 0u;
  if (w == 0) {
    bits = sign;
    return true;
  }
  if (!double_rounds_once || (w >> 53) != 0 || q < -exact_double_pow10_max ||
      q > exact_double_pow10_max || !round_in_double(w, q, bits)) {
    return false;
  }
  bits |= sign;
  return true;
}

}  // namespace corvex
