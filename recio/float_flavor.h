// Classes of a binary32 value for output: finite, an infinity, or a NaN.
#pragma once

#include <cstdint>
#include <cstring>

namespace corvex {

enum float_flavor : int {
  FLAVOR_FINITE = 0,
  FLAVOR_PLUS_INF = 1,
  FLAVOR_MINUS_INF = 2,
  FLAVOR_NAN = 3
};

inline std::uint32_t real_bits(const void* value) {
  std::uint32_t bits;
  std::memcpy(&bits, value, sizeof bits);
  return bits;
}

// 1 when the sign bit is set (negative zero and negative NaN included), else 0.
inline int get_sign(const void* value, int /*kind*/) {
  return static_cast<int>(real_bits(value) >> 31);
}

// The class of a value; `text` (room for 5 bytes) receives "" for a finite
// value, "+Inf" or "-Inf" for an infinity, "NaN" for a NaN of either sign.
inline int get_float_flavor(const void* value, int /*kind*/, char* text) {
  const std::uint32_t bits = real_bits(value);
  text[0] = '\0';
  if (((bits >> 23) & 0xFF) != 0xFF) return FLAVOR_FINITE;
  if ((bits & 0x7FFFFF) != 0) {
    std::memcpy(text, "NaN", 4);
    return FLAVOR_NAN;
  }
  const bool negative = (bits >> 31) != 0;
  std::memcpy(text, negative ? "-Inf" : "+Inf", 5);
  return negative ? FLAVOR_MINUS_INF : FLAVOR_PLUS_INF;
}

}  // namespace corvex
