#include "numconv/shortest_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "numconv/digits.h"

namespace corvex {

namespace {

char* copy(char* out, const char* from, int count) {
  std::memcpy(out, from, static_cast<std::size_t>(count));
  return out + count;
}

char* fill_zeros(char* out, int count) {
  std::memset(out, '0', static_cast<std::size_t>(count));
  return out + count;
}

// Characters of the exponent form of k digits with decimal exponent n, no sign.
int exponent_form_length(int k, int n) {
  const int magnitude = n < 0 ? -n : n;
  return k + (k > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
}

// Characters of the plain form of k digits with decimal exponent n, no sign.
int plain_form_length(int k, int n) {
  if (n < 0) return 2 + (-n - 1) + k;  // "0." and zeros before the digits
  return k > n + 1 ? k + 1 : n + 1;
}

// d1.d2...dk, 'e', the exponent's sign and at least two digits.
char* place_exponent_form(char* out, const char* digits, int k, int n) {
  *out++ = digits[0];
  if (k > 1) {
    *out++ = '.';
    out = copy(out, digits + 1, k - 1);
  }
  *out++ = 'e';
  *out++ = n < 0 ? '-' : '+';
  const int magnitude = n < 0 ? -n : n;
  if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// The plain form. An integer with more places than shortest digits is
// written with the value's exact digits: of all the texts of that length
// that read back to the value, it lies nearest.
char* place_plain_form(char* out, const float& value, const char* digits, int k, int n) {
  if (n < 0) {
    out = copy(out, "0.", 2);
    out = fill_zeros(out, -n - 1);
    return copy(out, digits, k);
  }
  if (k > n + 1) {
    out = copy(out, digits, n + 1);
    *out++ = '.';
    return copy(out, digits + n + 1, k - n - 1);
  }
  char exact[shortest_text_size + 8];
  format_f(exact, &value, 4, 0, 0);
  return copy(out, exact, n + 1);
}

// The value as mantissa x 2^exponent.
struct binary_parts {
  std::uint64_t mantissa;
  int exponent;
};

binary_parts parts_of(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  if (biased == 0) return {fraction, -149};
  return {fraction | 0x800000u, biased - 150};
}

// True when the value lies exactly half-way between the k-digit decimal
// below `digits` and `digits` itself (d1.d2...dk x 10^n): then 2 x value x
// 10^(k-1-n) is the odd integer 2 x digits - 1.
bool exact_tie_below(float value, const char* digits, int k, int n) {
  std::uint64_t upper = 0;
  for (int i = 0; i < k; ++i) upper = upper * 10 + static_cast<std::uint64_t>(digits[i] - '0');
  const std::uint64_t odd = 2 * upper - 1;
  binary_parts v = parts_of(value);
  if (v.mantissa == 0) return false;
  // 2 x value x 10^j = mantissa x 5^j x 2^(exponent + j + 1), also for j < 0.
  const int j = k - 1 - n;
  int twos = v.exponent + j + 1;
  while ((v.mantissa & 1) == 0 && twos < 0) {
    v.mantissa >>= 1;
    ++twos;
  }
  // What is left is odd only with no power of two over.
  if (twos != 0) return false;
  if (j >= 0) {
    // 5^14 alone passes every k-digit odd number; below it the product fits 64 bits.
    if (j > 13) return false;
    std::uint64_t product = v.mantissa;
    for (int i = 0; i < j; ++i) product *= 5;
    return product == odd;
  }
  // An integer value: mantissa = odd x 5^-j, and the mantissa has 24 bits.
  if (-j > 13) return false;
  std::uint64_t product = odd;
  for (int i = 0; i < -j; ++i) product *= 5;
  return product == v.mantissa;
}

// The length of a digit string: at most nine digits, counted in line.
int digit_count(const char* digits) {
  int k = 0;
  while (digits[k] != '\0') ++k;
  return k;
}

// The shortest digits with an exact tie between two of them resolved to the
// even one: the digit generator gives the larger.
int shortest_digits(float value, char* digits) {
  const int n = format_free(digits, &value, 4);
  int k = digit_count(digits);
  if ((digits[k - 1] - '0') % 2 == 0 || !exact_tie_below(value, digits, k, n)) return n;
  --digits[k - 1];
  while (k > 1 && digits[k - 1] == '0') digits[--k] = '\0';
  return n;
}

int finish(char* start, char* end) {
  *end = '\0';
  return static_cast<int>(end - start);
}

}  // namespace

int shortest_text(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  char* p = out;
  if (bits >> 31) *p++ = '-';
  if ((bits & 0x7F800000u) == 0x7F800000u) {
    return finish(out, copy(p, (bits & 0x7FFFFFu) != 0 ? "nan" : "inf", 3));
  }
  char digits[shortest_text_size];
  const int n = shortest_digits(value, digits);
  const int k = digit_count(digits);
  if (plain_form_length(k, n) <= exponent_form_length(k, n)) {
    return finish(out, place_plain_form(p, value, digits, k, n));
  }
  return finish(out, place_exponent_form(p, digits, k, n));
}

}  // namespace corvex
