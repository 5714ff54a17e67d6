// Exact rounding of a decimal text that lies close to a binary32 midpoint.
#pragma once

#include <cstdint>

#include "numconv/convert_scan.h"

namespace corvex {

// Compares the exact value of the scanned text `d` with the midpoint
// (2m + 1) * 2^(qe - 1) of the quanta m * 2^qe and (m + 1) * 2^qe, and returns
// m below it, m + 1 above it, and the even one of the two on it.
// Requires a nonzero value whose first digit has a weight between 10^-46 and
// 10^38 (the range outside which the caller decides alone), m < 2^24 and
// -149 <= qe <= 104. Reads at most the mantissa of the text, once.
std::uint32_t round_exactly(const decimal_text& d, std::uint32_t m, int qe);

}  // namespace corvex
