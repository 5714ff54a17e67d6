#include "numconv/digits_unpack.h"

#include <array>

namespace corvex {

namespace {

__extension__ using u128 = unsigned __int128;

constexpr int min_ten_exponent = -45;  // 10^-45 lies below the smallest subnormal
constexpr int max_ten_exponent = 39;   // 10^39 lies above the largest finite value

constexpr int bit_length(u128 x) {
  int n = 0;
  while (x != 0) {
    x >>= 1;
    ++n;
  }
  return n;
}

constexpr u128 power(u128 base, int n) {
  u128 p = 1;
  for (int i = 0; i < n; ++i) p *= base;
  return p;
}

// The pattern of M * 2^e2 with M at most 2^24 (2^24 moves to the next binade,
// 2^23 with the subnormal exponent is the smallest normal).
constexpr std::uint32_t pattern(u128 m, int e2) {
  if (m == (u128{1} << 24)) {
    m >>= 1;
    ++e2;
  }
  if (m < (u128{1} << 23)) return static_cast<std::uint32_t>(m);  // subnormal or smallest normal
  return (static_cast<std::uint32_t>(e2 + 150) << 23) | (static_cast<std::uint32_t>(m) & 0x7FFFFF);
}

// The smallest positive finite pattern whose value is at least 10^k, for
// 0 <= k <= 38: 10^k is an integer below 2^127, rounded up to 24 bits.
constexpr std::uint32_t ceiling_of_ten_power(int k) {
  const u128 x = power(10, k);
  const int n = bit_length(x);
  if (n <= 24) return pattern(x << (24 - n), n - 24);
  const int e2 = n - 24;
  const u128 m = (x >> e2) + (((x & ((u128{1} << e2) - 1)) != 0) ? 1 : 0);
  return pattern(m, e2);
}

// The same for -45 <= k < 0: the least M with M * 2^-s >= 10^-j (j = -k) is
// ceil(2^(s-j) / 5^j). The first s giving a 24-bit M is the normal answer;
// past s = 149 the answer is subnormal. 2^(s-j) stays below 2^113.
constexpr std::uint32_t ceiling_of_tenth_power(int j) {
  const u128 five = power(5, j);
  for (int s = j;; ++s) {
    if (s > 149) s = 149;
    const u128 num = u128{1} << (s - j);
    const u128 m = num / five + ((num % five != 0) ? 1 : 0);
    if (m >= (u128{1} << 23) || s == 149) return pattern(m, -s);
  }
}

// ten_thresholds[k - min_ten_exponent]: the smallest finite positive pattern
// at least 10^k; 0x7F800000 (above every finite pattern) when there is none.
constexpr auto ten_thresholds = [] {
  std::array<std::uint32_t, max_ten_exponent - min_ten_exponent + 1> t{};
  for (int k = min_ten_exponent; k <= max_ten_exponent; ++k) {
    std::uint32_t bits = 0x7F800000;
    if (k < 0) bits = ceiling_of_tenth_power(-k);
    if (k >= 0 && k <= 38) bits = ceiling_of_ten_power(k);
    t[k - min_ten_exponent] = bits;
  }
  return t;
}();

}  // namespace

int decimal_exponent(const unpacked_real& u) {
  const int k = u.k0 < min_ten_exponent ? min_ten_exponent : u.k0;
  return u.bits < ten_thresholds[k - min_ten_exponent] ? k - 1 : k;
}

}  // namespace corvex
