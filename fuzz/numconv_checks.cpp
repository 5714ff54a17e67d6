/*
 * Checks the number conversions against exact arithmetic on big integers. check_convert covers
 * text to binary32, and check_digits sends one bit pattern through the three digit-producing
 * routines. There the routines get the signed value while the expected digits come from the
 * magnitude alone, so the digits must not depend on the sign. The free format has no single
 * reference string to compare with; it is tested by its properties instead: it reads back, nothing
 * shorter does, and no neighbour is a better choice. The first mismatch prints the pattern and
 * aborts.
 */
#include "fuzz/numconv_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/exact.h"
#include "numconv/convert.h"
#include "numconv/digits.h"

namespace corvex::fuzz {

namespace {

[[noreturn]] void disagree(const char* what, std::uint32_t bits, const std::string& got,
                           const std::string& want) {
  std::fprintf(stderr, "%s of 0x%08X: got [%s], want [%s]\n", what, static_cast<unsigned>(bits),
               got.c_str(), want.c_str());
  std::abort();
}

// Copying the bytes keeps the exact pattern, including the sign of zero, without breaking the
// aliasing rules.
float value_of(std::uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void check_format_f(std::uint32_t bits, std::uint32_t magnitude, int d) {
  const float v = value_of(bits);
  const std::string want = rounded_fixed(magnitude, d);
  // The largest binary32 has 39 digits before the point, so with at most 4 decimals the text fits
  // easily.
  char buffer[128];
  if (format_f(buffer, &v, 4, d, 0) != 0) disagree("format_f reported no room", bits, "1", want);
  if (want != buffer) disagree(d == 2 ? "format_f d=2" : "format_f d=4", bits, buffer, want);
  // With a width of 10 the digits are refused exactly when the integer part
  // alone (digits before the point, from the exact value's decimal exponent)
  // and the fraction need more than 10 positions.
  bool refuse = false;
  // Zero has no leading digit and so no decimal exponent; it is expected to fit.
  if (magnitude != 0) {
    const dyadic value = pattern_value(magnitude);
    refuse = decimal_exponent(value.m, value.e) + d > 10;
  }
  const int got = format_f(buffer, &v, 4, d, 10);
  if (got != (refuse ? 1 : 0))
    disagree("format_f w=10 result", bits, got ? "1" : "0", refuse ? "1" : "0");
  // The digits are compared only when the routine accepted the width; after a refusal the buffer
  // is not looked at.
  if (got == 0 && want != buffer) disagree("format_f w=10", bits, buffer, want);
}

void check_format_fixed(std::uint32_t bits, std::uint32_t magnitude) {
  const float v = value_of(bits);
  // Stays -1 for zero, which skips rounded_significant: the expected result is then the digits 000
  // with exponent -1.
  int want_exponent = -1;
  const std::string want =
      magnitude == 0 ? "000" : rounded_significant(magnitude, 3, &want_exponent);
  char buffer[64];
  int exponent = 0;
  if (format_fixed('E', buffer, &v, 4, 3, &exponent) != 0)
    disagree("format_fixed failed", bits, "1", "0");
  if (want != buffer || exponent != want_exponent) {
    disagree("format_fixed E d=3", bits, std::string(buffer) + " q=" + std::to_string(exponent),
             want + " q=" + std::to_string(want_exponent));
  }
}

// True when c * 10^g lies in the rounding interval of the pattern.
bool in_interval(const natural& c, long g, std::uint32_t pattern) {
  // The interval runs between the midpoints to the two neighbouring patterns, so the pattern must
  // be at least 1. A tie rounds to the even pattern, hence the ends belong to the interval only
  // when the low bit is 0. For 1.0 (0x3F800000, even) the ends 1 - 2^-25 and 1 + 2^-24 both count.
  const dyadic low = upper_midpoint(pattern - 1);
  const dyadic high = upper_midpoint(pattern);
  const int above = compare_scaled(c, 0, g, make_natural(low.m), low.e, 0);
  const int below = compare_scaled(c, 0, g, make_natural(high.m), high.e, 0);
  if ((pattern & 1) == 0) return above >= 0 && below <= 0;
  return above > 0 && below < 0;
}

// True when a decimal of at most j significant digits reads back to the pattern.
bool shorter_exists(std::uint32_t pattern, int j) {
  const dyadic low = upper_midpoint(pattern - 1);
  const dyadic high = upper_midpoint(pattern);
  // The interval may straddle a power of ten, and then its ends need different grids: for 1.0 the
  // low end has exponent -1 and the high end 0. Decimals with fewer than j digits are covered too,
  // as they lie on the same grid with trailing zeros.
  for (int t : {decimal_exponent(low.m, low.e), decimal_exponent(high.m, high.e)}) {
    const long g = t - j + 1;
    // The smallest c with c * 10^g at or above the lower end.
    std::uint32_t lo = 0;
    // The caller passes a j of at most 8, so the c sought stays below this bound.
    std::uint32_t hi = 1000000000u;
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (compare_scaled(make_natural(mid), 0, g, make_natural(low.m), low.e, 0) >= 0) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    // When the pattern is odd, lo can fall exactly on the excluded lower end; the next grid point
    // is then the first candidate.
    for (std::uint32_t c = lo; c <= lo + 1; ++c)
      if (in_interval(make_natural(c), g, pattern)) return true;
  }
  return false;
}

void check_format_free(std::uint32_t bits, std::uint32_t magnitude) {
  const float v = value_of(bits);
  char buffer[64];
  const int k = format_free(buffer, &v, 4);
  const std::string digits = buffer;
  const std::string got = digits + " k=" + std::to_string(k);
  if (magnitude == 0) {
    if (digits != "0" || k != 0) disagree("format_free", bits, got, "0 k=0");
    return;
  }
  const long n = static_cast<long>(digits.size());
  // Nine significant digits are enough to identify any binary32 value, so a longer result cannot
  // be the shortest.
  if (n < 1 || n > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
      digits.front() == '0' || digits.back() == '0') {
    disagree("format_free digits", bits, got, "1 to 9 digits, no leading or trailing zero");
  }
  // k is the decimal exponent of the first digit and g that of the last: 1.5 gives the digits 15
  // with k = 0, so n = 2, g = -1 and the value is 15 * 10^-1.
  const long g = k - n + 1;
  if (nearest_binary32(false, digits, g) != magnitude)
    disagree("format_free does not read back", bits, got, "the same value");
  if (n > 1 && shorter_exists(magnitude, static_cast<int>(n - 1)))
    disagree("format_free is not shortest", bits, got, "fewer digits");
  // Nearest among the shortest: a neighbour on the same grid that also reads
  // back must be further from the value, or as far and smaller.
  const dyadic value = pattern_value(magnitude);
  // Comparing twice the value with 2d + 1 avoids halves. For d = 15 and g = -1 the midpoint test
  // is 2v >= 3.1, so from 1.55 upwards 16 would have been the right choice. Equality counts here
  // but not in the downward test, so a tie must go to the larger digits.
  const natural d = decimal_natural(digits);
  natural up = d;
  add_small(up, 1);
  natural twice_up = up;
  shift_left(twice_up, 1);
  natural mid_up = subtract(twice_up, make_natural(1));  // 2d + 1
  if (in_interval(up, g, magnitude) &&
      compare_scaled(make_natural(value.m), value.e + 1, 0, mid_up, 0, g) >= 0)
    disagree("format_free is not the nearest", bits, got, "the digits one unit up");
  natural twice = d;
  shift_left(twice, 1);
  const natural mid_down = subtract(twice, make_natural(1));  // 2d - 1
  // d is at least 1, so this cannot go below zero; for d = 1 it gives zero, which has no words and
  // is no candidate.
  const natural down = subtract(d, make_natural(1));
  if (!down.words.empty() && in_interval(down, g, magnitude) &&
      compare_scaled(make_natural(value.m), value.e + 1, 0, mid_down, 0, g) < 0)
    disagree("format_free is not the nearest", bits, got, "the digits one unit down");
}

}  // namespace

std::uint32_t check_convert(const std::string& text) {
  const decimal_text_value exact = read_decimal(text);
  const std::uint32_t want = nearest_binary32(exact.negative, exact.digits, exact.k);
  std::uint32_t got = 0;
  convert_real(&got, text.c_str(), 4);
  // Comparing patterns rather than floats tells -0 (0x80000000) from +0, which compare equal as
  // numbers.
  if (got != want) {
    char a[16];
    char b[16];
    std::snprintf(a, sizeof a, "0x%08X", static_cast<unsigned>(got));
    std::snprintf(b, sizeof b, "0x%08X", static_cast<unsigned>(want));
    std::fprintf(stderr, "convert_real of [%s]\n", text.c_str());
    disagree("convert_real", got, a, b);
  }
  return got;
}

void check_digits(std::uint32_t bits) {
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  // From this pattern on come infinity and the NaNs, which have no decimal digits to check;
  // 0x7F7FFFFF is the largest finite magnitude.
  if (magnitude >= 0x7F800000u) return;
  check_format_f(bits, magnitude, 2);
  check_format_f(bits, magnitude, 4);
  check_format_fixed(bits, magnitude);
  check_format_free(bits, magnitude);
}

}  // namespace corvex::fuzz
