#include "numconv/convert.h"

#include <cstdint>
#include <cstring>

#include "numconv/convert_double.h"
#include "numconv/convert_exact.h"
#include "numconv/convert_scan.h"
#include "numconv/pow10_table.h"

namespace corvex {

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr std::uint32_t infinity_bits = 0x7F800000;
constexpr std::uint32_t sign_bit = 0x80000000;

// A binary32 magnitude is m * 2^qe on the grid of its binade: qe = e - 23 for
// a normal value in [2^e, 2^(e+1)), qe = -149 below 2^-126. Its bit pattern
// is ((qe + 149) << 23) + m; a carry of m into 2^24 then lands on the next
// binade's pattern by itself, and one past the largest finite is infinity.
std::uint32_t pack_magnitude(std::uint32_t m, int qe) {
  if (qe > 104) return infinity_bits;
  const std::uint64_t bits = (static_cast<std::uint64_t>(qe + 149) << 23) + m;
  return bits >= infinity_bits ? infinity_bits : static_cast<std::uint32_t>(bits);
}

// An approximation of the exact value: it lies in
// [value, value + error) * 2^exponent, and equals value * 2^exponent when
// `exact`. 2^126 <= value < 2^128.
struct approximation {
  uint128 value;
  int exponent;
  uint128 error;
  bool exact;
};

// The outcome of rounding an approximation: the bit pattern when `decided`,
// else the quanta m * 2^qe and (m + 1) * 2^qe between which the exact value
// lies, to be settled against their midpoint.
struct rounding {
  bool decided;
  std::uint32_t bits;
  std::uint32_t m;
  int qe;
};

int bit_length(uint128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? 128 - __builtin_clzll(high)
                   : 64 - __builtin_clzll(static_cast<std::uint64_t>(v));
}

// Rounds to nearest, ties to even, when the error interval lies wholly on one
// side of the rounding midpoint (or the approximation is exact).
rounding round_approximation(const approximation& a) {
  const int top = bit_length(a.value) - 1;
  const int e = top + a.exponent;
  if (e >= 128) return {true, infinity_bits, 0, 0};
  const int qe = e - 23 > -149 ? e - 23 : -149;
  const int shift = qe - a.exponent;  // at least top - 23 >= 103
  // The whole approximation, with its error, lies below 2^(qe - 1): zero.
  if (shift >= 130) return {true, 0, 0, 0};
  if (shift >= 128) return {false, 0, 0, -149};
  const auto m = static_cast<std::uint32_t>(a.value >> shift);
  const uint128 fraction = a.value & ((uint128{1} << shift) - 1);
  const uint128 half = uint128{1} << (shift - 1);
  const bool up = fraction > half || (a.exact && fraction == half && (m & 1) != 0);
  if (up || a.exact || fraction + a.error <= half) return {true, pack_magnitude(m + up, qe), m, qe};
  return {false, 0, m, qe};
}

// w * 10^q with w's significand times the top 64 bits of 10^q's significand.
// With f the table's truncated fraction of 10^q and g the text's dropped digits
// (both below one unit), the exact product exceeds this one by less than
// w * 1 < 2^64 units and 2^lz * 2^128 / 2^64 = 2^(64 + lz) units respectively.
approximation first_approximation(std::uint64_t w, bool sticky, const pow10_entry& t, int q) {
  const int lz = __builtin_clzll(w);
  const uint128 product = static_cast<uint128>(w << lz) * t.high;
  uint128 error = 0;
  if (q < 0 || t.low != 0) error += uint128{1} << 64;
  if (sticky) error += uint128{1} << (64 + lz);
  return {product, t.exponent + 64 - lz, error, error == 0};
}

// The same product with all 128 bits of 10^q's significand: the top 128 bits
// of the 192-bit product. The truncated table fraction adds less than 2^64
// units below them (one unit of the result) and the dropped low word less
// than one more.
approximation second_approximation(std::uint64_t w, const pow10_entry& t, int q) {
  const int lz = __builtin_clzll(w);
  const std::uint64_t normal = w << lz;
  const uint128 high = static_cast<uint128>(normal) * t.high;
  const uint128 low = static_cast<uint128>(normal) * t.low;
  const uint128 product = high + (low >> 64);
  const bool low_zero = static_cast<std::uint64_t>(low) == 0;
  const uint128 error = q < 0 ? 2 : (low_zero ? 0 : 1);
  return {product, t.exponent + 64 - lz, error, error == 0};
}

// The common case in one 64-bit word: H, the top word of w's significand
// times the top word of 10^q's, with value about H * 2^(exponent + 64), for a
// result in the normal range. The exact product exceeds H by less than one
// unit for the dropped low word, one for the table's truncation and 2^lz for
// the text's dropped digits; with none of the last two, the low word decides
// exactly. Falls back (undecided) whenever the quantum is not inside H.
rounding round_high_word(std::uint64_t w, bool sticky, const pow10_entry& t, int q) {
  const int lz = __builtin_clzll(w);
  const uint128 product = static_cast<uint128>(w << lz) * t.high;
  const auto high = static_cast<std::uint64_t>(product >> 64);
  const auto low = static_cast<std::uint64_t>(product);
  const int exponent = t.exponent + 128 - lz;
  const int top = 63 - __builtin_clzll(high);
  const int qe = top + exponent - 23;
  if (qe < -149 || qe > 104) return {false, 0, 0, 0};
  const int shift = qe - exponent;  // top - 23: 39 or 40
  const std::uint64_t m = high >> shift;
  const std::uint64_t fraction = high & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const bool table_exact = q >= 0 && t.low == 0;
  if (table_exact && !sticky) {
    const bool up = fraction > half || (fraction == half && (low != 0 || (m & 1) != 0));
    return {true, pack_magnitude(static_cast<std::uint32_t>(m + up), qe), 0, 0};
  }
  const std::uint64_t error = 1 + (table_exact ? 0 : 1) + (sticky ? std::uint64_t{1} << lz : 0);
  if (fraction > half) return {true, pack_magnitude(static_cast<std::uint32_t>(m + 1), qe), 0, 0};
  if (fraction + error <= half)
    return {true, pack_magnitude(static_cast<std::uint32_t>(m), qe), 0, 0};
  return {false, 0, 0, 0};
}

// The bit pattern of the magnitude of a scanned text.
std::uint32_t magnitude_bits(const decimal_text& d) {
  if (d.leading == 0) return 0;
  // The first digit weighs 10^(lead - 1): at least 10^39 overflows, and below
  // 10^-46 the value is under 2^-150, half the smallest subnormal.
  const std::int64_t lead = d.exponent + d.leading_count;
  if (lead > 39) return infinity_bits;
  if (lead < -45) return 0;
  const int q = static_cast<int>(d.exponent);
  std::uint32_t bits;
  if (double_rounds_once && !d.sticky && (d.leading >> 53) == 0 && q >= -exact_double_pow10_max &&
      q <= exact_double_pow10_max && round_in_double(d.leading, q, bits)) {
    return bits;
  }
  const pow10_entry& t = lookup_pow10(q);
  rounding r = round_high_word(d.leading, d.sticky, t, q);
  if (r.decided) return r.bits;
  r = round_approximation(first_approximation(d.leading, d.sticky, t, q));
  if (r.decided) return r.bits;
  if (!d.sticky) {
    r = round_approximation(second_approximation(d.leading, t, q));
    if (r.decided) return r.bits;
  }
  return pack_magnitude(round_exactly(d, r.m, r.qe), r.qe);
}

}  // namespace

void convert_real(void* out, const char* text, int width) {
  if (width != 4) return;
  convert_scanned(out, scan_decimal(text), width);
}

void convert_scanned(void* out, const decimal_text& d, int width) {
  if (width != 4) return;
  std::uint32_t bits = magnitude_bits(d);
  if (d.negative) bits |= sign_bit;
  std::memcpy(out, &bits, sizeof bits);
}

}  // namespace corvex
