#include "numconv/digits_fast.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numconv/digits_text.h"

namespace corvex {

namespace {

__extension__ using u128 = unsigned __int128;

constexpr int max_pow5 = 55;     // 5^55 is the largest power of five below 2^128
constexpr int max_pow10 = 38;    // 10^38 is the largest power of ten below 2^128
constexpr int max_pow5_64 = 17;  // M * 5^17 stays below 2^64 for every 24-bit M

constexpr int bit_length(u128 x) {
  int n = 0;
  for (; x != 0; x >>= 1) ++n;
  return n;
}

constexpr auto pow5_128 = [] {
  std::array<u128, max_pow5 + 1> t{};
  t[0] = 1;
  for (int i = 1; i <= max_pow5; ++i) t[i] = t[i - 1] * 5;
  return t;
}();

constexpr auto pow5_bits = [] {
  std::array<int, max_pow5 + 1> t{};
  for (int i = 0; i <= max_pow5; ++i) t[i] = bit_length(pow5_128[i]);
  return t;
}();

constexpr auto pow10_128 = [] {
  std::array<u128, max_pow10 + 1> t{};
  t[0] = 1;
  for (int i = 1; i <= max_pow10; ++i) t[i] = t[i - 1] * 10;
  return t;
}();

int bits_of(u128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(x);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// The number of decimal digits of n (0 for n = 0).
int decimal_digits(std::uint64_t n) {
  const int t = ((64 - __builtin_clzll(n | 1)) * 1233) >> 12;
  return t - (n < static_cast<std::uint64_t>(pow10_128[t]) ? 1 : 0) + 1;
}

// Writes n in decimal, padded with leading zeros to at least min_digits, and a
// NUL; returns the number of digits.
int write_u64(char* out, std::uint64_t n, int min_digits) {
  const int count = decimal_digits(n);
  const int length = count > min_digits ? count : min_digits;
  char* p = out + length;
  *p = '\0';
  for (; n >= 100; n /= 100) {
    p -= 2;
    p[0] = digit_pairs[2 * (n % 100)];
    p[1] = digit_pairs[2 * (n % 100) + 1];
  }
  if (n >= 10) {
    p -= 2;
    p[0] = digit_pairs[2 * n];
    p[1] = digit_pairs[2 * n + 1];
  } else if (n > 0) {
    *--p = static_cast<char>('0' + n);
  }
  while (p > out) *--p = '0';
  return length;
}

int write_u128(char* out, u128 n, int min_digits) {
  if ((n >> 64) == 0) return write_u64(out, static_cast<std::uint64_t>(n), min_digits);
  constexpr int chunk = 19;
  const u128 base = pow10_128[chunk];
  const int head = write_u128(out, n / base, min_digits > chunk + 1 ? min_digits - chunk : 1);
  write_u64(out + head, static_cast<std::uint64_t>(n % base), chunk);
  return head + chunk;
}

// x / 2^s rounded to nearest, ties to even; when `half_up_below_one`, an exact
// half with a zero quotient rounds up instead.
u128 shift_rounded(u128 x, int s, bool half_up_below_one) {
  if (s > 128) return 0;  // x < 2^128 <= half of 2^s
  const u128 q = s == 128 ? 0 : x >> s;
  const u128 r = s == 128 ? x : x & ((u128{1} << s) - 1);
  const u128 half = u128{1} << (s - 1);
  const bool tie_up = (q & 1) != 0 || (q == 0 && half_up_below_one);
  return q + ((r > half || (r == half && tie_up)) ? 1 : 0);
}

// a / b rounded to nearest, ties to even; b below 2^127.
u128 divide_rounded(u128 a, u128 b) {
  u128 q;
  u128 r;
  if ((a >> 64) == 0 && (b >> 64) == 0) {
    q = static_cast<std::uint64_t>(a) / static_cast<std::uint64_t>(b);
    r = static_cast<std::uint64_t>(a) % static_cast<std::uint64_t>(b);
  } else {
    q = a / b;
    r = a % b;
  }
  const u128 twice = r << 1;
  return q + ((twice > b || (twice == b && (q & 1) != 0)) ? 1 : 0);
}

// x / 2^s for 0 < s < 64, rounded as shift_rounded.
std::uint64_t shift_rounded_64(std::uint64_t x, int s, bool half_up_below_one) {
  const std::uint64_t q = x >> s;
  const std::uint64_t r = x & ((std::uint64_t{1} << s) - 1);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  const bool tie_up = (q & 1) != 0 || (q == 0 && half_up_below_one);
  return q + ((r > half || (r == half && tie_up)) ? 1 : 0);
}

// The magnitude times 10^p rounded to an integer (ties to even), for p >= 0;
// false when it does not fit 128 bits.
bool scaled_up(const unpacked_real& u, int p, bool half_up_below_one, u128& n) {
  const int t = u.e2 + p;  // magnitude * 10^p = M * 5^p * 2^t
  if (p <= max_pow5_64 && t < 0 && t > -64) {
    // The common case: M * 5^p and the shift both fit 64 bits.
    const std::uint64_t x = std::uint64_t{u.m} * static_cast<std::uint64_t>(pow5_128[p]);
    return n = shift_rounded_64(x, -t, half_up_below_one), true;
  }
  if (p > max_pow5 || bits_of(u.m) + pow5_bits[p] > 128) return false;
  const u128 x = u128{u.m} * pow5_128[p];
  if (t < 0) return n = shift_rounded(x, -t, half_up_below_one), true;
  if (bits_of(x) + t > 128) return false;
  return n = x << t, true;
}

// The magnitude divided by 10^m rounded to an integer (ties to even), m > 0;
// false when it does not fit 128 bits.
bool scaled_down(const unpacked_real& u, int m, u128& n) {
  if (m > max_pow5) return false;
  const int t = u.e2 - m;  // magnitude / 10^m = M * 2^t / 5^m
  if (t >= 0) {
    if (bits_of(u.m) + t > 127) return false;
    return n = divide_rounded(u128{u.m} << t, pow5_128[m]), true;
  }
  if (pow5_bits[m] - t > 127) return false;
  return n = divide_rounded(u.m, pow5_128[m] << -t), true;
}

}  // namespace

int format_f_fast(char* buffer, const unpacked_real& u, int d, int w) {
  const std::int64_t width = w == 0 ? 5000 : w;
  if (width < static_cast<std::int64_t>(decimal_exponent(u)) + d) return 1;
  if (u.e2 >= 0) {
    // An integer below 2^128: its digits, then d zero fraction digits.
    const int length = write_u128(buffer, u128{u.m} << u.e2, 1);
    write_zeros(buffer + length, d);
    return 0;
  }
  u128 n;
  if (!scaled_up(u, d, true, n)) return -1;
  write_u128(buffer, n, d + 1);
  return 0;
}

int format_fixed_fast(char* buffer, const unpacked_real& u, int d, int* exponent) {
  if (d > max_pow10) return -1;
  int k = decimal_exponent(u);
  const int p = d - 1 - k;  // magnitude * 10^p lies in [10^(d-1), 10^d)
  u128 n;
  if (!(p >= 0 ? scaled_up(u, p, false, n) : scaled_down(u, -p, n))) return -1;
  if (n == pow10_128[d]) {
    n = pow10_128[d - 1];
    ++k;
  }
  write_u128(buffer, n, d);
  *exponent = k;
  return 0;
}

}  // namespace corvex
