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

// The state of the shortest-digit loop: R / S the remaining value, MM and MP
// the distances to the lower and upper midpoints, all scaled alike. Every
// quantity stays below 32 S.
template <typename T>
struct free_state {
  T r, s, mm, mp;
  int shift;       // S = 2^shift, or -1 when digits come from the multiples
  T multiple[10];  // j * S
};

bool set_up_free(const unpacked_real& u, free_state<u128>& f) {
  const int bd = u.boundary ? 1 : 0;
  const int mm_e = u.e2 >= 0 ? u.e2 : 0;
  const int r_e = mm_e + 1 + bd;
  const int s_e = (u.e2 >= 0 ? 0 : -u.e2) + 1 + bd;
  constexpr int room = 122;  // 32 S stays below 2^128
  if (u.k0 <= 0) {
    const int j = -u.k0;
    if (j > max_pow5 || s_e + u.k0 > room || bits_of(u.m) + pow5_bits[j] + r_e > 127) return false;
    f.r = (u128{u.m} * pow5_128[j]) << r_e;
    f.shift = s_e + u.k0;
    f.s = u128{1} << f.shift;
    f.mm = pow5_128[j] << mm_e;
  } else {
    const int c = mm_e < s_e + u.k0 ? mm_e : s_e + u.k0;
    const int s_shift = s_e + u.k0 - c;
    if (u.k0 > max_pow5 || pow5_bits[u.k0] + s_shift > room || bits_of(u.m) + r_e - c > 127)
      return false;
    f.s = pow5_128[u.k0] << s_shift;
    f.r = u128{u.m} << (r_e - c);
    f.mm = u128{1} << (mm_e - c);
    f.shift = -1;
  }
  f.mp = f.mm << bd;
  return true;
}

// The same state in 64-bit words, when 32 S fits them.
bool narrow(const free_state<u128>& wide, free_state<std::uint64_t>& f) {
  if (bits_of(wide.s) > 58) return false;
  f.r = static_cast<std::uint64_t>(wide.r);
  f.s = static_cast<std::uint64_t>(wide.s);
  f.mm = static_cast<std::uint64_t>(wide.mm);
  f.mp = static_cast<std::uint64_t>(wide.mp);
  f.shift = wide.shift;
  return true;
}

// The quotient digit of R by S, leaving the remainder in R.
template <typename T>
int next_digit(free_state<T>& f) {
  if (f.shift >= 0) {
    const int digit = static_cast<int>(f.r >> f.shift);
    f.r &= f.s - 1;
    return digit;
  }
  const T* m = f.multiple;
  int q = 0;
  if (f.r >= m[8]) {
    q = f.r >= m[9] ? 9 : 8;
  } else {
    if (f.r >= m[4]) q = 4;
    if (f.r >= m[q + 2]) q += 2;
    if (f.r >= m[q + 1]) q += 1;
  }
  f.r -= m[q];
  return q;
}

template <typename T>
void scale_up(free_state<T>& f) {
  f.r *= 10;
  f.mm *= 10;
  f.mp *= 10;
}

// The shortest-digit loop on a set-up state; returns the exponent k.
template <typename T>
int shortest_digits(char* buffer, free_state<T>& f, int k0, bool even) {
  if (f.shift < 0) {
    for (int j = 0; j < 10; ++j) f.multiple[j] = f.s * static_cast<T>(j);
  }
  int k = k0;
  if (even ? f.r + f.mp < f.s : f.r + f.mp <= f.s) {
    scale_up(f);
    --k;
  }
  for (int n = 0;; ++n) {
    int digit = next_digit(f);
    const bool low = even ? f.r <= f.mm : f.r < f.mm;
    const bool high = even ? f.r + f.mp >= f.s : f.r + f.mp > f.s;
    if (low || high) {
      if (high && (!low || 2 * f.r >= f.s)) ++digit;
      buffer[n] = static_cast<char>('0' + digit);
      buffer[n + 1] = '\0';
      return k;
    }
    buffer[n] = static_cast<char>('0' + digit);
    scale_up(f);
  }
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

namespace {

// ---------------------------------------------------------------------------
// Shortest digits by one scaling. The value is c x 2^q (c = M, q = e2); the
// numbers that read back to it fill the rounding interval from the lower to
// the upper midpoint, both included when c is even. In quarters of 2^q the
// value is 4c and the midpoints 4c - 2 (4c - 1 when the lower neighbour is
// nearer) and 4c + 2.
//
// Step 1: choose the decimal scale 10^k at which the interval is at least 1
// and less than 10 wide: k = floor(log10(2^q)), or floor(log10(3/4 x 2^q))
// for the narrower interval. At that scale the value is V, and s = floor(V)
// and s + 1 are the candidates of the current length.
// Step 2: compute each point x of the three exactly as Q(x) = x 2^q 10^-k,
// four times its value at the scale: floor(Q) and whether Q is an integer.
// Step 3: a multiple of 10 in the interval has fewer digits than any other
// candidate, and the interval holds at most one. Else s or s + 1 lies in it
// (it is at least 1 wide and holds V): the one that does, or when both do,
// the nearer to V, the larger on an exact tie.

// floor(log10(2^q)) and floor(log10(3 x 2^(q - 2))) for |q| below 400: the
// constants are log10(2) x 2^20 and log10(3/4) x 2^20, rounded.
int scale_of(int q, bool narrow_below) {
  return (q * 315653 - (narrow_below ? 131008 : 0)) >> 20;
}

// Four times a point's value at the scale: its floor, and whether it is exact.
struct quarters {
  std::uint64_t floor;
  bool exact;
};

// The largest scale exponent magnitude below 1 for which x 5^j fits 128 bits
// for every point x (below 2^26).
constexpr int max_scale_down = 43;

// Q(x) = x 5^j / 2^shift for a scale 10^-k with k = -j <= 0; shift may be
// negative (a left shift by one at most).
quarters scaled_down_point(std::uint64_t x, int j, int shift) {
  const u128 n = u128{x} * pow5_128[j];
  if (shift <= 0) return {static_cast<std::uint64_t>(n << -shift), true};
  return {static_cast<std::uint64_t>(n >> shift), (n & ((u128{1} << shift) - 1)) == 0};
}

// Q(x) = x 2^shift / 5^k for a scale 10^-k with k > 0 (shift >= 0). The
// quotient is first estimated in double precision, which is within one of
// it, then made exact.
quarters scaled_up_point(std::uint64_t x, int k, int shift, double inverse) {
  const u128 n = u128{x} << shift;
  const u128 d = pow5_128[k];
  auto q = static_cast<std::uint64_t>(static_cast<double>(n) * inverse);
  if (u128{q} * d > n) --q;
  if (u128{q + 1} * d <= n) ++q;
  return {q, u128{q} * d == n};
}

constexpr auto inverse_pow5 = [] {
  std::array<double, 40> t{};
  double p = 1;
  for (int i = 0; i < 40; ++i) {
    t[i] = 1 / p;
    p *= 5;
  }
  return t;
}();

// Whether m lies in the interval between the points l and r.
struct rounding_interval {
  quarters l;
  quarters r;
  bool closed;

  // Q(l) <= 4m, or < when open; 4m <= Q(r), or < when open.
  bool holds(std::uint64_t m) const {
    const std::uint64_t m4 = 4 * m;
    const bool above_l = l.floor < m4 || (closed && l.floor == m4 && l.exact);
    const bool below_r = r.floor > m4 || (r.floor == m4 && (closed || !r.exact));
    return above_l && below_r;
  }
};

// The chosen integer at the scale (step 3).
std::uint64_t choose_candidate(const rounding_interval& in, quarters v) {
  const std::uint64_t s = v.floor >> 2;
  const std::uint64_t shorter = s - s % 10;
  if (shorter != 0 && in.holds(shorter)) return shorter;
  if (in.holds(shorter + 10)) return shorter + 10;
  const bool low = in.holds(s);
  const bool high = in.holds(s + 1);
  if (low != high) return low ? s : s + 1;
  // Both: V against s + 1/2, that is Q(v) against 4s + 2.
  const std::uint64_t half = 4 * s + 2;
  return v.floor < half ? s : s + 1;
}

// The shortest digits and their exponent, or -1 when the scale is out of reach.
int shortest_by_scaling(char* buffer, const unpacked_real& u, int* exponent) {
  const int q = u.e2;
  const int k = scale_of(q, u.boundary);
  const std::uint64_t c4 = std::uint64_t{u.m} * 4;
  const std::uint64_t points[3] = {c4 - (u.boundary ? 1 : 2), c4, c4 + 2};
  quarters at[3];
  if (k <= 0) {
    if (-k > max_scale_down) return -1;
    for (int i = 0; i < 3; ++i) at[i] = scaled_down_point(points[i], -k, -(q - k));
  } else {
    for (int i = 0; i < 3; ++i) at[i] = scaled_up_point(points[i], k, q - k, inverse_pow5[k]);
  }
  // At the scale the candidates lie below 10^9: V is below 2^24 times the
  // interval's width, which is less than 40/3.
  std::uint64_t digits = choose_candidate({at[0], at[2], u.even}, at[1]);
  int scale = k;
  while (digits % 10 == 0) {
    digits /= 10;
    ++scale;
  }
  const int count = decimal_digits(digits);
  write_below_1e9(buffer, static_cast<std::uint32_t>(digits), count);
  *exponent = scale + count - 1;
  return 0;
}

// The shortest-digit loop, for the values whose scale is out of reach.
int format_free_loop(char* buffer, const unpacked_real& u, int* exponent) {
  free_state<u128> wide;
  if (!set_up_free(u, wide)) return -1;
  free_state<std::uint64_t> small;
  *exponent = narrow(wide, small) ? shortest_digits(buffer, small, u.k0, u.even)
                                  : shortest_digits(buffer, wide, u.k0, u.even);
  return 0;
}

}  // namespace

int format_free_fast(char* buffer, const unpacked_real& u, int* exponent) {
  if (shortest_by_scaling(buffer, u, exponent) == 0) return 0;
  return format_free_loop(buffer, u, exponent);
}

}  // namespace corvex
