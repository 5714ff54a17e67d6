// Powers of five for exact digit generation, computed at compile time.
//
// 5^n for n from 1 to 325 lies in `power5` as consecutive words, least
// significant first; `small_p5[n]` gives its word count and offset. Larger
// powers are built from the directory `big_p5` of 5^(326 + 26q), multiplied by
// one stored small power 5^r (r from 1 to 25) when needed.
#pragma once

#include <cstdint>

#include "numconv/bignat.h"

namespace corvex {

struct pow5_entry {
  std::uint32_t words;
  std::uint32_t offset;
};

inline constexpr int small_p5_max = 325;
inline constexpr int big_p5_base = 326;
inline constexpr int big_p5_step = 26;
// 5^n fits the big-natural capacity for n up to 5264; the directory stops at
// the last base from which every multiple up to 25 more still fits.
inline constexpr int big_p5_count = 189;
// The largest n with 5^n served by get_pow5.
inline constexpr int pow5_max = big_p5_base + big_p5_step * (big_p5_count - 1) + big_p5_step - 1;

extern const std::uint64_t* const power5;
extern const pow5_entry* const small_p5;  // indexed by n, 1 to small_p5_max
extern const std::uint64_t* const big_power5;
extern const pow5_entry* const big_p5;  // indexed by q, 0 to big_p5_count - 1

// out = 5^(i+1), for i from 0 to pow5_max - 1.
void get_pow5(int i, bignat& out);

}  // namespace corvex
