// Big naturals: unsigned integers of fixed capacity for exact digit generation.
//
// Capacity. The widest floating-point type the generators are sized for has a
// smallest subnormal near 10^-4951 and a 113-bit significand, so the scaled
// remainder may hold 5^4951 times a 113-bit significand times 2^4 (the shortest
// method's set-up), times 10 while a digit is formed: under 11,620 bits. 191
// words (12,224 bits) hold that with room; the same bound covers every power
// of five that get_pow5 serves. Growth past it is an internal inconsistency.
#pragma once

#include <cstdint>

namespace corvex {

inline constexpr int bignat_words = 191;

// Words least significant first; `top` is the index of the highest word in use
// (0 for zero and for every one-word value). Words above `top` are undefined.
struct bignat {
  std::uint64_t w[bignat_words];
  int top;
};

// a = 10 * a, growing by a word on a carry.
void mul10(bignat& a);
// a = a * m.
void big_short_mul(bignat& a, std::uint64_t m);
// a = 2^n.
void one_shift_left(bignat& a, int n);
// a = v * 2^n.
void short_shift_left(bignat& a, std::uint64_t v, int n);
// out = a * 2^n; `out` must not be `a`.
void big_shift_left(const bignat& a, int n, bignat& out);
// -1, 0 or 1 as a is below, equal to or above b.
int big_comp(const bignat& a, const bignat& b);
// a = a - b. Returns 1, leaving a unchanged, when b > a (the difference would
// be negative); else 0.
int sub_big(bignat& a, const bignat& b);
// out = a + b; `out` may be `a` or `b`.
void add_big(const bignat& a, const bignat& b, bignat& out);
// -1, 0 or 1 as r + m is below, equal to or above s, without forming the sum
// when the word counts decide.
int add_cmp(const bignat& r, const bignat& m, const bignat& s);

// True when the value is zero.
inline bool big_is_zero(const bignat& a) {
  return a.top == 0 && a.w[0] == 0;
}

}  // namespace corvex
