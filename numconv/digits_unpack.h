// A binary32 value taken apart for digit generation.
#pragma once

#include <cstdint>
#include <cstring>

#include "diag/diag.h"

namespace corvex {

// The container of the significand: for single precision, one 32-bit word.
enum significand_class : int { SIGNIFICAND_WORD32 = 1 };

// The magnitude of a value as M * 2^e2, with its flags. The sign plays no part.
struct unpacked_real {
  std::uint32_t bits;  // the bit pattern with the sign bit cleared
  std::uint32_t m;     // significand M
  int e2;              // binary exponent: magnitude = M * 2^e2
  int f2;              // exponent of the leading bit of M * 2^e2
  int k0;              // decimal exponent estimate: exact or one too high
  bool subnormal;      // biased exponent 0
  bool zero;           // M = 0
  bool even;           // M even: a read-back tie goes to this value
  bool boundary;       // lower neighbour nearer than the upper one
};

// Takes apart the value of `kind` bytes at `value`. Kind 4 is the one
// supported; any other is the internal error "unpack_real(): Bad kind".
// Inline: every digit generator starts here, once per value written.
inline int unpack_real(const void* value, int kind, unpacked_real& u) {
  if (kind != 4) internal_error("unpack_real(): Bad kind");
  std::uint32_t bits;
  std::memcpy(&bits, value, sizeof bits);
  u.bits = bits & 0x7FFFFFFF;
  const int biased = static_cast<int>(u.bits >> 23);
  const std::uint32_t fraction = u.bits & 0x7FFFFF;
  u.subnormal = biased == 0;
  u.m = u.subnormal ? fraction : fraction | 0x800000;
  u.e2 = u.subnormal ? -149 : biased - 150;
  // A subnormal's leading bit: M is nonzero there unless the value is zero.
  u.f2 = u.subnormal ? (u.m == 0 ? 0 : 32 - __builtin_clz(u.m)) - 150 : biased - 127;
  u.k0 = (u.f2 >= 0 ? 1 : 0) + (u.f2 * 8651) / 28738;
  u.zero = u.m == 0;
  u.even = (u.m & 1) == 0;
  // The smallest normal value's lower neighbour, the largest subnormal, lies
  // as near as its upper one: only larger powers of two are boundaries.
  u.boundary = fraction == 0 && biased > 1;
  return SIGNIFICAND_WORD32;
}

// floor(log10(magnitude)) of a nonzero finite value: the decimal exponent of
// its leading digit.
int decimal_exponent(const unpacked_real& u);

}  // namespace corvex
