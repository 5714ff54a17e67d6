// Digit generation by big naturals: the general method, exact for any digit
// count. The public fixed-point and exponent generators use it when their
// 128-bit set-up does not fit; for shortest digits it is the second method,
// independent of the public one, that the checker and the tests compare it with.
#pragma once

#include "numconv/bignat.h"
#include "numconv/digits_unpack.h"

namespace corvex {

// The work areas, shared by the three generators and set up afresh by every
// call: a call must finish before the next begins. One instance per thread,
// so that a checker may run the generators on several threads at once.
struct digit_work {
  bignat R;   // the scaled remainder
  bignat S;   // the scaled unit
  bignat MP;  // the scaled distance to the upper rounding boundary (shortest digits)
  bignat MM;  // the scaled distance to the lower rounding boundary (shortest digits)
  bignat S2, S3, S4, S5, S6, S7, S8, S9;  // 2*S to 9*S
  bignat pow;                             // the result of a power-of-five lookup
  int s_n;                                // the power of two that S equals, when it is one
  bool use_mp;                            // the upper distance differs from the lower one
  bool qr_shift;                          // S is a power of two: digits come from shifting
  int sl;                                 // s_n / 64
  int slr;                                // s_n % 64
};

extern thread_local digit_work work;

// The same contracts as format_f, format_fixed (mode 'E') and format_free,
// on an unpacked value.
int format_f_big(char* buffer, const unpacked_real& u, int d, int w);
int format_fixed_big(char* buffer, const unpacked_real& u, int d, int* exponent);
int format_free_big(char* buffer, const unpacked_real& u);

}  // namespace corvex
