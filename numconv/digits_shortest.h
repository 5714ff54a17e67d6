// Shortest digits of a binary32 value by one scaling with a 64-bit power of
// ten: the decimal with the fewest significant digits that reads back to the
// value, found with three 64 x 64-bit products and a few comparisons, and no
// loop over the digits. Inline, so that the callers that write text (the
// free-format digits, the shortest text of data files) take it without a call.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "numconv/digits_text.h"

namespace corvex {

// value = digits x 10^exponent, digits without trailing zeros (1 to 9 digits).
struct shortest_decimal {
  std::uint32_t digits;
  int exponent;
};

// Which of two shortest candidates equally near the value is taken: the larger
// (free-format digits) or the one whose last digit is even (data files).
enum tie_rule : int { TIE_TO_LARGER, TIE_TO_EVEN };

namespace shortest_detail {

__extension__ using u128 = unsigned __int128;

// 10^j = significand x 2^exponent, the significand rounded up to 64 bits
// (2^63 <= significand < 2^64): exact for 0 <= j <= 27, one unit above the
// true quotient otherwise.
struct ten_power {
  std::uint64_t significand;
  int exponent;
};

// The scales used: 10^j for j = -k, with k from -45 (the smallest subnormal,
// 2^-149) to 31 (the largest binade, 2^104).
inline constexpr int min_ten = -31;
inline constexpr int max_ten = 45;

constexpr int bit_length(u128 x) {
  int n = 0;
  for (; x != 0; x >>= 1) ++n;
  return n;
}

// 10^j for j >= 0 is 5^j x 2^j, and 5^45 < 2^105 fits 128 bits: its top 64
// bits, plus one when any bit below them is set.
constexpr ten_power positive_power(int j) {
  u128 five = 1;
  for (int i = 0; i < j; ++i) five *= 5;
  const int bits = bit_length(five);
  if (bits <= 64) return {static_cast<std::uint64_t>(five << (64 - bits)), j + bits - 64};
  const int drop = bits - 64;
  const bool below = (five & ((u128{1} << drop) - 1)) != 0;
  return {static_cast<std::uint64_t>(five >> drop) + (below ? 1 : 0), j + drop};
}

// 10^-m for m > 0 is 2^-m / 5^m: the quotient 2^(63 + b) / 5^m, with b the bit
// length of 5^m, lies strictly between 2^63 and 2^64. Long division one bit at
// a time; the remainder stays below 2 x 5^m < 2^74. 5^m is odd and above one,
// so the division always leaves a remainder and the quotient rounds up.
constexpr ten_power negative_power(int m) {
  u128 five = 1;
  for (int i = 0; i < m; ++i) five *= 5;
  const int b = bit_length(five);
  u128 remainder = 0;
  std::uint64_t quotient = 0;
  for (int bit = 63 + b; bit >= 0; --bit) {
    remainder = (remainder << 1) | (bit == 63 + b ? 1 : 0);
    quotient <<= 1;
    if (remainder >= five) {
      remainder -= five;
      quotient |= 1;
    }
  }
  return {quotient + 1, -m - 63 - b};
}

inline constexpr auto ten_powers = [] {
  std::array<ten_power, max_ten - min_ten + 1> t{};
  for (int j = min_ten; j <= max_ten; ++j) {
    t[j - min_ten] = j >= 0 ? positive_power(j) : negative_power(-j);
  }
  return t;
}();

// floor(log10(2^q)), or floor(log10(3/4 x 2^q)) when the lower neighbour is
// nearer (the interval is then three quarters as wide), for |q| below 400:
// the constants are log10(2) x 2^20 and log10(4/3) x 2^20, rounded.
constexpr int scale_of(int q, bool narrow_below) {
  return (q * 315653 - (narrow_below ? 131008 : 0)) >> 20;
}

// The fraction bits kept below the point of a scaled point (step 2).
inline constexpr int fraction_bits = 33;

// The left shift of the points' 26-bit numerators for the exponent q, which
// puts the point of a product's upper word fraction_bits above its bottom.
constexpr int point_shift(int q, bool narrow_below) {
  return 64 + fraction_bits + q + ten_powers[-scale_of(q, narrow_below) - min_ten].exponent;
}

// Every binary32 exponent (with its narrow case, taken by normal powers of
// two only) scales to a tabled power, and its shifted numerators, below
// 2^26, fit one word: the shift lies between 34 and 37.
constexpr bool shifts_fit() {
  for (int q = -149; q <= 104; ++q) {
    for (const bool narrow : {false, true}) {
      if (narrow && q == -149) continue;
      const int j = -scale_of(q, narrow);
      if (j < min_ten || j > max_ten) return false;
      const int h = point_shift(q, narrow);
      if (h < fraction_bits + 1 || h > fraction_bits + 4) return false;
    }
  }
  return true;
}
static_assert(shifts_fit());

// x g / 2^(64 + fraction_bits) rounded to odd: the integer part, with its
// lowest bit set when any fraction bit of the product's upper word is set.
// The comparisons of step 3 are all with even numbers, which a value rounded
// to odd answers exactly as the value itself would.
inline std::uint64_t scaled_to_odd(std::uint64_t x, std::uint64_t g) {
  const auto upper = static_cast<std::uint64_t>((u128{x} * g) >> 64);
  const std::uint64_t fraction = upper & ((std::uint64_t{1} << fraction_bits) - 1);
  return (upper >> fraction_bits) | (fraction != 0 ? 1 : 0);
}

// d^-1 modulo 2^32 for odd d.
constexpr std::uint32_t inverse_mod_2_32(std::uint32_t d) {
  std::uint32_t x = d;                         // right in the lowest 3 bits for odd d
  for (int i = 0; i < 4; ++i) x *= 2 - d * x;  // each step doubles the right bits
  return x;
}
static_assert(25 * inverse_mod_2_32(25) == 1 && 5 * inverse_mod_2_32(5) == 1);

// n / 10^p for the largest p with 10^p dividing n, adding p to `scale`.
// Pairs of zeros first: for d = 25 (or 5), n x d^-1 modulo 2^32 is n / d
// exactly when d divides n and is above (2^32 - 1) / d otherwise; rotating it
// right by two bits (or one) moves a remainder by 4 (or 2) into the top bits,
// so the result is at most (2^32 - 1) / 100 (or / 10) exactly when 100 (or 10)
// divides n, and is then n / 100 (or n / 10).
inline std::uint32_t without_trailing_zeros(std::uint32_t n, int& scale) {
  for (;;) {
    const std::uint32_t r = std::rotr(n * inverse_mod_2_32(25), 2);
    if (r > 0xFFFFFFFFu / 100) break;
    n = r;
    scale += 2;
  }
  const std::uint32_t r = std::rotr(n * inverse_mod_2_32(5), 1);
  if (r > 0xFFFFFFFFu / 10) return n;
  scale += 1;
  return r;
}

}  // namespace shortest_detail

// The shortest decimal of the positive finite binary32 value with the bit
// pattern `bits` (nonzero, sign bit clear). Among the decimals with fewest
// digits that read back to the value, the nearest to it; `ties` decides
// between two equally near.
//
// The value is c x 2^q; the numbers that read back to it fill the rounding
// interval between its midpoints with its neighbours, both ends included when
// c is even. In quarters of 2^q the value is 4c and the midpoints 4c - 2
// (4c - 1 when the lower neighbour is nearer) and 4c + 2.
[[gnu::always_inline]] inline shortest_decimal shortest_decimal_of(std::uint32_t bits,
                                                                   tie_rule ties) {
  using namespace shortest_detail;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  const int biased = static_cast<int>(bits >> 23);
  const std::uint32_t c = biased == 0 ? fraction : fraction | 0x800000u;
  const int q = biased == 0 ? -149 : biased - 150;
  const bool narrow = fraction == 0 && biased > 1;
  const std::uint64_t open = c & 1;  // odd c: the interval's ends read back to the neighbours

  // Step 1: the decimal scale 10^k at which the interval is at least 1 and
  // less than 10 wide. At that scale the value V lies below 2^24 x 10, and
  // the integers s = floor(V) and s + 1 are the candidates of its length.
  const int k = scale_of(q, narrow);
  const ten_power& p = ten_powers[-k - min_ten];
  const int h = 64 + fraction_bits + q + p.exponent;  // point_shift(q, narrow)

  // Step 2: four times each point at the scale, x 2^q 10^-k, rounded to odd.
  // The power's rounding adds less than half a unit below the kept fraction
  // bits: a point that is an integer at the scale comes out exact. Another
  // point is taken for one only when it lies within 2^-33 of an integer, and
  // no binary32 value has digits that such a point changes: the exhaustive
  // sweep of the digit checker finds every value's digits right.
  const std::uint64_t mid = std::uint64_t{c} << (h + 2);
  const std::uint64_t v = scaled_to_odd(mid, p.significand);
  const std::uint64_t lower =
      scaled_to_odd(mid - (std::uint64_t{narrow ? 1u : 2u} << h), p.significand);
  const std::uint64_t upper = scaled_to_odd(mid + (std::uint64_t{2} << h), p.significand);

  // Step 3: a multiple of 10 in the interval has fewer digits than every other
  // candidate, and the interval (under 10 wide) holds at most one: s rounded
  // down to tens lies in it when it is at least the lower end, the next ten
  // when it is at most the upper end. Else s or s + 1 lies in the interval (it
  // is at least 1 wide and holds V): the one that does, or when both do, the
  // nearer to V, 4V against 4s + 2. Both choices are made and one is taken,
  // without a branch: which applies varies from value to value.
  const std::uint64_t s = v >> 2;
  const std::uint64_t tens = s / 10;
  const bool down_in = lower + open <= 40 * tens;
  const bool up_in = 40 * tens + 40 + open <= upper;
  const bool shorter = (down_in != up_in) & (s >= 10);
  const bool low_in = lower + open <= 4 * s;
  const bool high_in = 4 * s + 4 + open <= upper;
  const bool nearer_high =
      (v > 4 * s + 2) | ((v == 4 * s + 2) & ((ties == TIE_TO_LARGER) | (s & 1)));
  const bool take_high = (!low_in) | (high_in & nearer_high);
  const std::uint64_t short_one = tens + up_in;
  const std::uint64_t same_length = s + take_high;
  const std::uint64_t chosen =
      same_length ^ ((short_one ^ same_length) & (0 - std::uint64_t{shorter}));
  // A multiple of 10 of the length of s would have been found as the shorter
  // candidate: only the shorter one, and s + 1 = 10 for s below 10, may end
  // in zeros.
  int scale = k + shorter;
  return {without_trailing_zeros(static_cast<std::uint32_t>(chosen), scale), scale};
}

// The digits of `d` as NUL-terminated text in `buffer`, which holds ten bytes,
// all of which may be written; returns the decimal exponent of the first
// digit: the value is d1.d2...dn x 10^exponent.
inline int write_free_digits(char* buffer, shortest_decimal d) {
  const int count = digit_count(d.digits);
  const digit_word text = digit_text(d.digits, count);
  std::memcpy(buffer, &text, 9);
  buffer[count] = '\0';
  return d.exponent + count - 1;
}

}  // namespace corvex
