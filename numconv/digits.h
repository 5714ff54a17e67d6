// Decimal digits of a binary32 value, computed exactly.
#pragma once

namespace corvex {

// Digits of the value correctly rounded to d fraction digits (ties to even;
// a value below one unit of the last place lying exactly half-way rounds up).
// `buffer` receives the integer part (at least one digit) followed by exactly d
// fraction digits, NUL-terminated, with no sign and no point. `w` is the field
// width (0: no limit). Returns 1 when the integer part cannot fit in w, else 0.
int format_f(char* buffer, const void* value, int kind, int d, int w);

// Digits of the value correctly rounded to d significant digits (ties to even),
// NUL-terminated, and in `exponent` the decimal exponent q of the first digit:
// value ~ d1.d2...dd x 10^q. Zero gives d zeros and q = -1. Mode 'E' with scale
// factor 0 is the one supported. Returns 1 when d is 0, else 0.
int format_fixed(char mode, char* buffer, const void* value, int kind, int d, int* exponent);

// The shortest digit string that reads back to the same value (nearest to the
// exact value among the shortest; an exact tie goes to the larger),
// NUL-terminated, without leading or trailing zeros. Returns the decimal
// exponent k: value ~ d1.d2...dn x 10^k. Zero of either sign gives "0", k = 0.
// At most nine digits: `buffer` holds ten bytes, all of which may be written.
int format_free(char* buffer, const void* value, int kind);

}  // namespace corvex
