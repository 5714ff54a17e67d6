// Fixed-point and exponent digits in exact 128-bit integer arithmetic: the
// same results as the big-natural method for every value whose set-up fits
// 128 bits, which for binary32 is every value at the digit counts the system
// prints. (Shortest digits have their own method, digits_shortest.h.)
#pragma once

#include "numconv/digits_unpack.h"

namespace corvex {

// The contracts of format_f and format_fixed (mode 'E', d >= 1) on a nonzero
// unpacked value, or -1 when the numbers do not fit 128 bits (the caller then
// takes the big-natural method).
int format_f_fast(char* buffer, const unpacked_real& u, int d, int w);
int format_fixed_fast(char* buffer, const unpacked_real& u, int d, int* exponent);

}  // namespace corvex
