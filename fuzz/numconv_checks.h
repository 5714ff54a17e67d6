// Checks of the number conversion against the exact reference: a decimal text
// must convert to the correctly rounded binary32 value, and the digit
// generators must give the correctly rounded and the shortest digits. A
// disagreement is reported on standard error and aborts, so that the fuzzer
// keeps the input.
#pragma once

#include <cstdint>
#include <string>

namespace corvex::fuzz {

// convert_real on `text` (of its grammar) against the reference; returns the bits.
std::uint32_t check_convert(const std::string& text);

// format_f (d = 2 and 4, with no width and with width 10), format_fixed (E,
// d = 3) and format_free on the binary32 value of `bits`; infinities and NaNs
// are skipped, as their callers never pass them.
void check_digits(std::uint32_t bits);

}  // namespace corvex::fuzz
