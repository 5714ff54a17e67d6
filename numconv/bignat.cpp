#include "numconv/bignat.h"

#include "diag/diag.h"

namespace corvex {

namespace {

__extension__ using u128 = unsigned __int128;

std::uint64_t word_at(const bignat& a, int i) {
  return i <= a.top ? a.w[i] : 0;
}

// Appends a carry word above `top`; the capacity bound makes this never fail
// for the supported types.
void push_carry(bignat& a, std::uint64_t carry) {
  if (a.top + 1 >= bignat_words) internal_error("bignat: capacity exceeded");
  a.w[++a.top] = carry;
}

// Lowers `top` past high zero words.
void trim(bignat& a) {
  while (a.top > 0 && a.w[a.top] == 0) --a.top;
}

}  // namespace

void mul10(bignat& a) {
  big_short_mul(a, 10);
}

void big_short_mul(bignat& a, std::uint64_t m) {
  std::uint64_t carry = 0;
  for (int i = 0; i <= a.top; ++i) {
    const u128 p = static_cast<u128>(a.w[i]) * m + carry;
    a.w[i] = static_cast<std::uint64_t>(p);
    carry = static_cast<std::uint64_t>(p >> 64);
  }
  if (carry != 0) push_carry(a, carry);
  trim(a);
}

void one_shift_left(bignat& a, int n) {
  short_shift_left(a, 1, n);
}

void short_shift_left(bignat& a, std::uint64_t v, int n) {
  const int word = n / 64;
  const int bit = n % 64;
  if (word + 1 >= bignat_words) internal_error("bignat: capacity exceeded");
  for (int i = 0; i < word; ++i) a.w[i] = 0;
  a.w[word] = v << bit;
  a.w[word + 1] = bit == 0 ? 0 : v >> (64 - bit);
  a.top = word + 1;
  trim(a);
}

void big_shift_left(const bignat& a, int n, bignat& out) {
  const int word = n / 64;
  const int bit = n % 64;
  if (a.top + word + 1 >= bignat_words) internal_error("bignat: capacity exceeded");
  out.w[a.top + word + 1] = bit == 0 ? 0 : a.w[a.top] >> (64 - bit);
  for (int i = a.top; i > 0; --i) {
    out.w[i + word] = bit == 0 ? a.w[i] : (a.w[i] << bit) | (a.w[i - 1] >> (64 - bit));
  }
  out.w[word] = a.w[0] << bit;
  for (int i = 0; i < word; ++i) out.w[i] = 0;
  out.top = a.top + word + 1;
  trim(out);
}

int big_comp(const bignat& a, const bignat& b) {
  if (a.top != b.top) return a.top < b.top ? -1 : 1;
  for (int i = a.top; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

int sub_big(bignat& a, const bignat& b) {
  if (big_comp(a, b) < 0) return 1;
  std::uint64_t borrow = 0;
  for (int i = 0; i <= a.top; ++i) {
    const std::uint64_t s = word_at(b, i);
    const std::uint64_t d = a.w[i] - s - borrow;
    borrow = (a.w[i] < s || (a.w[i] == s && borrow != 0)) ? 1 : 0;
    a.w[i] = d;
  }
  trim(a);
  return 0;
}

void add_big(const bignat& a, const bignat& b, bignat& out) {
  const int top = a.top > b.top ? a.top : b.top;
  std::uint64_t carry = 0;
  for (int i = 0; i <= top; ++i) {
    const u128 s = static_cast<u128>(word_at(a, i)) + word_at(b, i) + carry;
    out.w[i] = static_cast<std::uint64_t>(s);
    carry = static_cast<std::uint64_t>(s >> 64);
  }
  out.top = top;
  if (carry != 0) push_carry(out, carry);
}

int add_cmp(const bignat& r, const bignat& m, const bignat& s) {
  const int top = r.top > m.top ? r.top : m.top;
  // The sum has at most top + 2 words, at least top + 1 of which are used.
  if (top + 1 < s.top) return -1;
  if (top > s.top) return 1;
  // Forms the words of (r + m) - s from the bottom: the carry out of the sum
  // and the borrow out of the difference decide the sign, else any nonzero word.
  std::uint64_t carry = 0;
  std::uint64_t borrow = 0;
  bool nonzero = false;
  const int n = top > s.top ? top : s.top;
  for (int i = 0; i <= n; ++i) {
    const u128 sum = static_cast<u128>(word_at(r, i)) + word_at(m, i) + carry;
    const std::uint64_t low = static_cast<std::uint64_t>(sum);
    carry = static_cast<std::uint64_t>(sum >> 64);
    const std::uint64_t sw = word_at(s, i);
    const std::uint64_t d = low - sw - borrow;
    borrow = (low < sw || (low == sw && borrow != 0)) ? 1 : 0;
    nonzero = nonzero || d != 0;
  }
  if (carry != borrow) return carry > borrow ? 1 : -1;
  return nonzero ? 1 : 0;
}

}  // namespace corvex
