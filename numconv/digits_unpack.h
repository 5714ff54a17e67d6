// A binary32 value taken apart for digit generation.
#pragma once

#include <cstdint>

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
int unpack_real(const void* value, int kind, unpacked_real& u);

// floor(log10(magnitude)) of a nonzero finite value: the decimal exponent of
// its leading digit.
int decimal_exponent(const unpacked_real& u);

}  // namespace corvex
