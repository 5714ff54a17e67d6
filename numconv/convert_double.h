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

}  // namespace double_detail

// w * 10^q or w / 10^-q in double arithmetic, when 1 <= w < 2^53 and
// |q| <= 22: both operands are exact, so the double result is the exact value
// rounded once. Rounding it again to binary32 gives the exact value's nearest
// binary32 unless the double landed exactly on a binary32 midpoint (no other
// midpoint, being a double itself, can lie between the exact value and its
// nearest double); that case, and only that one, is left undecided (false).
// Results lie between 10^-22 and 2^53 * 10^22, inside the normal range.
inline bool round_in_double(std::uint64_t w, int q, std::uint32_t& bits) {
  const double value = q < 0 ? static_cast<double>(w) / double_detail::powers[-q]
                             : static_cast<double>(w) * double_detail::powers[q];
  std::uint64_t pattern;
  std::memcpy(&pattern, &value, sizeof pattern);
  constexpr std::uint64_t below_binary32 = (std::uint64_t{1} << 29) - 1;
  if ((pattern & below_binary32) == (std::uint64_t{1} << 28)) return false;
  const auto single = static_cast<float>(value);
  std::memcpy(&bits, &single, sizeof bits);
  return true;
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
