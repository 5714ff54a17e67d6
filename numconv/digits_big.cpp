#include "numconv/digits_big.h"

#include <cstdint>

#include "numconv/digits_text.h"
#include "numconv/pow5.h"

namespace corvex {

thread_local digit_work work;

namespace {

// Marks S as the power of two 2^n, so that digits come from shifting.
void set_shift_unit(int n) {
  one_shift_left(work.S, n);
  work.qr_shift = true;
  work.s_n = n;
  work.sl = n / 64;
  work.slr = n % 64;
}

// S2 to S9 from S, for digits found by comparison.
void prepare_multiples() {
  work.qr_shift = false;
  add_big(work.S, work.S, work.S2);
  add_big(work.S2, work.S, work.S3);
  add_big(work.S2, work.S2, work.S4);
  add_big(work.S4, work.S, work.S5);
  add_big(work.S4, work.S2, work.S6);
  add_big(work.S4, work.S3, work.S7);
  add_big(work.S4, work.S4, work.S8);
  add_big(work.S8, work.S, work.S9);
}

// Sets R / S to (M * 2^r_e / 2^s_e) / 10^k0. For k0 <= 0, 5^-k0 goes into R
// and 2^-k0 comes out of S, which stays a power of two: digits come from
// shifting. For k0 > 0, 5^k0 and 2^k0 go into S, and the power of two common
// to R and S is removed, at most 2^common (the smallest power of two the
// caller's other quantities hold). Returns the exponent of the power removed.
int scale_r_s(const unpacked_real& u, int r_e, int s_e, int common) {
  if (u.k0 <= 0) {
    if (u.k0 == 0) {
      short_shift_left(work.R, u.m, r_e);
    } else {
      get_pow5(-u.k0 - 1, work.pow);
      big_short_mul(work.pow, u.m);
      big_shift_left(work.pow, r_e, work.R);
    }
    set_shift_unit(s_e + u.k0);
    return 0;
  }
  const int c = common < s_e + u.k0 ? common : s_e + u.k0;
  get_pow5(u.k0 - 1, work.pow);
  big_shift_left(work.pow, s_e + u.k0 - c, work.S);
  short_shift_left(work.R, u.m, r_e - c);
  prepare_multiples();
  return c;
}

// The quotient digit of R by S (0 to 9), leaving the remainder in R.
int qr() {
  bignat& r = work.R;
  if (work.qr_shift) {
    if (r.top < work.sl) return 0;
    std::uint64_t digit = r.w[work.sl] >> work.slr;
    if (work.slr > 0 && r.top > work.sl) digit |= r.w[work.sl + 1] << (64 - work.slr);
    r.w[work.sl] &= (std::uint64_t{1} << work.slr) - 1;
    r.top = work.sl;
    while (r.top > 0 && r.w[r.top] == 0) --r.top;
    return static_cast<int>(digit);
  }
  if (r.top == 0 && work.S.top == 0) {
    const std::uint64_t digit = r.w[0] / work.S.w[0];
    r.w[0] %= work.S.w[0];
    return static_cast<int>(digit);
  }
  const bignat* const multiple[10] = {nullptr,  &work.S,  &work.S2, &work.S3, &work.S4,
                                      &work.S5, &work.S6, &work.S7, &work.S8, &work.S9};
  int q = 0;
  if (big_comp(r, work.S8) >= 0) {
    q = big_comp(r, work.S9) >= 0 ? 9 : 8;
  } else {
    if (big_comp(r, work.S4) >= 0) q = 4;
    if (big_comp(r, *multiple[q + 2]) >= 0) q += 2;
    if (big_comp(r, *multiple[q + 1]) >= 0) q += 1;
  }
  if (q > 0) sub_big(r, *multiple[q]);
  return q;
}

// Sets up R / S = the magnitude / 10^k with 1 <= R / S < 10 and returns k.
int set_up_fixed(const unpacked_real& u) {
  const int a = u.e2 >= 0 ? u.e2 : 0;
  const int b = u.e2 < 0 ? -u.e2 : 0;
  scale_r_s(u, a, b, a);
  if (big_comp(work.R, work.S) < 0) {
    mul10(work.R);
    return u.k0 - 1;
  }
  return u.k0;
}

// Writes n digits of R / S, multiplying R by 10 between them.
void generate(char* out, int n) {
  for (int i = 0; i < n; ++i) {
    if (i > 0) mul10(work.R);
    out[i] = static_cast<char>('0' + qr());
  }
}

// After the last digit: 2R against S, with an exact half rounding to even.
bool rounds_up(char last) {
  big_shift_left(work.R, 1, work.pow);
  const int c = big_comp(work.pow, work.S);
  return c > 0 || (c == 0 && ((last - '0') & 1) != 0);
}

// Sets up R, S, MM and MP for the shortest digits, scaled by 10^-k0: the value
// is R / S, its lower and upper midpoints (R - MM) / S and (R + MP) / S.
void set_up_free(const unpacked_real& u) {
  const int bd = u.boundary ? 1 : 0;
  work.use_mp = u.boundary;
  const int mm_e = u.e2 >= 0 ? u.e2 : 0;
  const int r_e = mm_e + 1 + bd;
  const int s_e = (u.e2 >= 0 ? 0 : -u.e2) + 1 + bd;
  const int c = scale_r_s(u, r_e, s_e, mm_e);
  if (u.k0 < 0) {
    get_pow5(-u.k0 - 1, work.MM);
  } else {
    one_shift_left(work.MM, mm_e - c);
  }
  if (work.use_mp) big_shift_left(work.MM, 1, work.MP);
}

// Multiplies R, MM and MP by 10.
void scale_up_all() {
  mul10(work.R);
  mul10(work.MM);
  if (work.use_mp) mul10(work.MP);
}

// Appends the last digit of the shortest string and returns its length, or
// returns 0 when more digits are needed.
int close_free(char* out, int n, int digit, bool even) {
  const bignat& mp = work.use_mp ? work.MP : work.MM;
  const int lc = big_comp(work.R, work.MM);
  const bool low = even ? lc <= 0 : lc < 0;
  const int hc = add_cmp(work.R, mp, work.S);
  const bool high = even ? hc >= 0 : hc > 0;
  if (!low && !high) return 0;
  if (low && high) {
    big_shift_left(work.R, 1, work.pow);
    if (big_comp(work.pow, work.S) >= 0) ++digit;
  } else if (high) {
    ++digit;
  }
  out[n] = static_cast<char>('0' + digit);
  return n + 1;
}

}  // namespace

int format_f_big(char* buffer, const unpacked_real& u, int d, int w) {
  if (u.zero) return write_zeros(buffer, d + 1), 0;
  const int h = set_up_fixed(u);
  const std::int64_t width = w == 0 ? 5000 : w;
  if (width < static_cast<std::int64_t>(h) + d) return 1;
  if (h < -d) {
    // Below one unit of the last place: no rounding beyond this digit, so the
    // exact half rounds up.
    write_zeros(buffer, d);
    buffer[d] = (h == -d - 1 && qr() >= 5) ? '1' : '0';
    buffer[d + 1] = '\0';
    return 0;
  }
  const int lead = h < 0 ? -h : 0;
  write_zeros(buffer, lead);
  const int n = h + 1 + d;
  generate(buffer + lead, n);
  buffer[lead + n] = '\0';
  if (rounds_up(buffer[lead + n - 1])) round_up_text(buffer, lead + n, true);
  return 0;
}

int format_fixed_big(char* buffer, const unpacked_real& u, int d, int* exponent) {
  if (d == 0) return 1;
  if (u.zero) {
    write_zeros(buffer, d);
    *exponent = -1;
    return 0;
  }
  int k = set_up_fixed(u);
  generate(buffer, d);
  buffer[d] = '\0';
  if (rounds_up(buffer[d - 1]) && round_up_text(buffer, d, false)) ++k;
  *exponent = k;
  return 0;
}

int format_free_big(char* buffer, const unpacked_real& u) {
  if (u.zero) {
    buffer[0] = '0';
    buffer[1] = '\0';
    return 0;
  }
  set_up_free(u);
  int k = u.k0;
  const int hc = add_cmp(work.R, work.use_mp ? work.MP : work.MM, work.S);
  if (u.even ? hc < 0 : hc <= 0) {
    scale_up_all();
    --k;
  }
  for (int n = 0;; ++n) {
    const int digit = qr();
    const int length = close_free(buffer, n, digit, u.even);
    if (length > 0) {
      buffer[length] = '\0';
      return k;
    }
    buffer[n] = static_cast<char>('0' + digit);
    scale_up_all();
  }
}

}  // namespace corvex
