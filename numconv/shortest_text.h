// The shortest text of a binary32 value for data files: the fewest characters
// that read back to the same value, in plain or exponent notation.
#pragma once

namespace corvex {

// Room for the longest text: "-1.1754942e-38" and its NUL byte, with margin.
inline constexpr int shortest_text_size = 32;

// Writes the value's text into `out` (shortest_text_size bytes), NUL-
// terminated, and returns its length. The text is the shorter of the plain
// form (4301.462, 0.001, 123456790528) and the exponent form (1e-07,
// 3.4028235e+38, an exponent of at least two digits), the plain form on a
// tie; the digits are the shortest that read back to the value, and a plain
// integer longer than them shows the value's exact integer digits. Zeros keep
// their sign ("-0"); the others are "inf", "-inf", "nan" and "-nan".
int shortest_text(float value, char* out);

}  // namespace corvex
