/*
 * Builds exact decimal expansions of binary32 magnitudes in base-10^9 limbs, least significant
 * first, and reads correctly rounded digit texts off them. A bit pattern becomes its integer
 * significand times an entry of a table of powers of two, which is filled on first use and only
 * read afterwards. The rounding routines then share one path: write truncated digits, compare the
 * discarded tail with half a unit, and if needed bump the text and repair a carry out of its first
 * digit. Output buffers belong to the caller and are not bounds-checked.
 */
#include "tools/digits_check/exact_decimal.h"

#include <cstring>
#include <vector>

namespace corvex::digits_check {

namespace {

constexpr std::uint32_t limb_base = 1000000000;
constexpr std::uint32_t ten_to[10] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};

std::vector<exact_decimal> build_two_powers() {
  std::vector<exact_decimal> t(279);
  exact_decimal one{};
  one.limb[frac_limbs] = 1;
  t[151] = one;
  for (int e = 1; e <= 127; ++e) times(t[151 + e - 1], 2, t[151 + e]);
  for (int e = -1; e >= -151; --e) {
    // Halving from the top: each limb's odd unit moves down as half a limb.
    exact_decimal h{};
    // The carry is 0 or 1, so cur stays below 2 * 10^9 and its half fits a limb. Halving 1 leaves
    // 0 in limb 17 and carries 10^9 / 2 = 500000000 into limb 16, which is 0.5.
    std::uint32_t carry = 0;
    for (int i = limb_count - 1; i >= 0; --i) {
      const std::uint64_t cur = t[151 + e + 1].limb[i] + std::uint64_t{carry} * limb_base;
      h.limb[i] = static_cast<std::uint32_t>(cur / 2);
      carry = static_cast<std::uint32_t>(cur % 2);
    }
    t[151 + e] = h;
  }
  return t;
}

// Position p as (limb index, digit index within the limb).
void locate(int p, int& limb, int& within) {
  // Subtracting the lowest position keeps the index non-negative, so division and remainder need
  // no care for signs: p = -1 gives index 152, limb 16, digit 8.
  const int index = p - lowest_position;
  limb = index / 9;
  within = index % 9;
}

// Appends the digits of x from position `from` down to position `to` (from >= to).
char* append_digits(const exact_decimal& x, int from, int to, char* out) {
  for (int p = from; p >= to; --p) *out++ = static_cast<char>('0' + digit_at(x, p));
  return out;
}

// Writes the `width` low digits of v, with leading zeros.
char* append_limb(std::uint32_t v, int width, char* out) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return out + width;
}

// The integer part of x, "0" when it is zero.
char* append_integer_part(const exact_decimal& x, char* out) {
  // The scan stops at the units limb even when that is zero, which is what yields a single "0".
  // Only the top limb is written without padding; lower limbs need all nine digits.
  int i = limb_count - 1;
  while (i > frac_limbs && x.limb[i] == 0) --i;
  int width = 1;
  while (width < 9 && x.limb[i] >= ten_to[width]) ++width;
  out = append_limb(x.limb[i], width, out);
  for (--i; i >= frac_limbs; --i) out = append_limb(x.limb[i], 9, out);
  return out;
}

// The first d (at most 9) fraction digits of x.
char* append_first_fraction_digits(const exact_decimal& x, int d, char* out) {
  // With d = 0 the divisor is 10^9, more than any limb, and a width of 0 writes nothing.
  return append_limb(x.limb[frac_limbs - 1] / ten_to[9 - d], d, out);
}

// Adds one unit to the last of `length` digits; returns true when it carried
// out of the first digit (the text is then all zeros).
bool increment(char* text, int length) {
  for (int i = length - 1; i >= 0; --i) {
    if (text[i] != '9') {
      ++text[i];
      return false;
    }
    text[i] = '0';
  }
  return true;
}

}  // namespace

const exact_decimal& two_power(int e) {
  static const std::vector<exact_decimal> table = build_two_powers();
  return table[static_cast<std::size_t>(e + 151)];
}

void times(const exact_decimal& x, std::uint32_t m, exact_decimal& out) {
  std::uint64_t carry = 0;
  for (int i = 0; i < limb_count; ++i) {
    const std::uint64_t cur = std::uint64_t{x.limb[i]} * m + carry;
    out.limb[i] = static_cast<std::uint32_t>(cur % limb_base);
    carry = cur / limb_base;
  }
}

void add(exact_decimal& x, const exact_decimal& y) {
  std::uint32_t carry = 0;
  for (int i = 0; i < limb_count; ++i) {
    // Two limbs and a carry reach at most 1999999999, which fits 32 bits.
    std::uint32_t s = x.limb[i] + y.limb[i] + carry;
    carry = s >= limb_base ? 1 : 0;
    x.limb[i] = s - carry * limb_base;
  }
}

void magnitude_of(std::uint32_t bits, exact_decimal& out) {
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  // Subnormals have no implicit leading bit and share the scale 2^-149 with biased exponent 1.
  if (biased == 0) return times(two_power(-149), fraction, out);
  times(two_power(static_cast<int>(biased) - 150), fraction | 0x800000, out);
}

bool is_zero(const exact_decimal& x) {
  for (std::uint32_t l : x.limb) {
    if (l != 0) return false;
  }
  return true;
}

int leading_position(const exact_decimal& x) {
  // Needs a nonzero x, since nothing else stops this scan at limb 0.
  int i = limb_count - 1;
  while (x.limb[i] == 0) --i;
  int within = 8;
  while (x.limb[i] < ten_to[within]) --within;
  return lowest_position + 9 * i + within;
}

int digit_at(const exact_decimal& x, int p) {
  if (p < lowest_position || p >= lowest_position + 9 * limb_count) return 0;
  int limb;
  int within;
  locate(p, limb, within);
  return static_cast<int>(x.limb[limb] / ten_to[within] % 10);
}

int tail_vs_half(const exact_decimal& x, int p) {
  const int first = digit_at(x, p - 1);
  if (first != 5) return first < 5 ? -1 : 1;
  if (p - 1 <= lowest_position) return 0;
  int limb;
  int within;
  locate(p - 1, limb, within);
  // A leading 5 is an exact half only if every lower digit is zero, first within this limb, then
  // in the limbs below. At p = 0, 2.5 gives 0 and 2.51 gives 1.
  if (x.limb[limb] % ten_to[within] != 0) return 1;
  for (int i = limb - 1; i >= 0; --i) {
    if (x.limb[i] != 0) return 1;
  }
  return 0;
}

void expected_fixed_point(const exact_decimal& x, int d, char* out) {
  char* end = append_integer_part(x, out);
  end = d <= 9 ? append_first_fraction_digits(x, d, end) : append_digits(x, -1, -d, end);
  *end = '\0';
  const int length = static_cast<int>(end - out);
  const int t = tail_vs_half(x, -d);
  if (t < 0) return;
  const bool all_zero = std::strspn(out, "0") == static_cast<std::size_t>(length);
  const bool odd = ((end[-1] - '0') & 1) != 0;
  // At d = 2, 0.125 is a tie after the even digits "012" and stays; at d = 0, 0.5 leaves only "0"
  // and goes up to "1".
  if (t == 0 && !odd && !all_zero) return;
  if (increment(out, length)) {
    // 9.996 at d = 2 goes from "999" to "000" and then "1000", so the buffer needs room for one
    // extra digit.
    out[0] = '1';
    out[length] = '0';
    out[length + 1] = '\0';
  }
}

int expected_significant(const exact_decimal& x, int d, char* out) {
  if (is_zero(x)) {
    std::memset(out, '0', static_cast<std::size_t>(d));
    out[d] = '\0';
    return -1;
  }
  int top = leading_position(x);
  char* end = append_digits(x, top, top - d + 1, out);
  *end = '\0';
  const int t = tail_vs_half(x, top - d + 1);
  const bool odd = ((end[-1] - '0') & 1) != 0;
  if (t > 0 || (t == 0 && odd)) {
    if (increment(out, d)) {
      // The length stays d here, because the exponent absorbs the carry: 9.996 to three digits
      // becomes "100" with exponent 1.
      out[0] = '1';
      ++top;
    }
  }
  return top;
}

int ceiling_digits(const exact_decimal& x, int p, char* out) {
  int top = leading_position(x);
  // When x is below one unit at p, the text starts as a single "0" that the increment turns into
  // "1".
  if (top < p) top = p;
  char* end = append_digits(x, top, p, out);
  int length = static_cast<int>(end - out);
  if (increment(out, length)) {
    out[0] = '1';
    out[length++] = '0';
    ++top;
  }
  while (length > 1 && out[length - 1] == '0') --length;
  out[length] = '\0';
  return top;
}

}  // namespace corvex::digits_check
