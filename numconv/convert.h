// Decimal text to binary32, correctly rounded.
#pragma once

namespace corvex {

// Converts the NUL-terminated decimal text at `text` to the binary32 value
// nearest to its exact decimal value (ties to even, subnormals included) and
// stores it into the `width` bytes at `out`. Width 4 is the one supported.
//
// Accepted text: an optional sign; digits with at most one period; optionally
// an exponent part: one of E e D d Q q followed by an optional sign, or a sign
// directly, then decimal digits. Any other character ends the text. The text
// need not hold a digit (it then converts to zero of its sign). Overflow gives
// an infinity, underflow a zero, both of the text's sign. Never fails.
void convert_real(void* out, const char* text, int width);

struct decimal_text;

// The same conversion for a text already scanned by scan_decimal
// (numconv/convert_scan.h), for callers that scan the text in place while
// checking its syntax: the result is the one convert_real gives for the text.
// The scanned mantissa must still be readable where `first_digit` points,
// ended by a character that is neither a digit nor a period.
void convert_scanned(void* out, const decimal_text& d, int width);

}  // namespace corvex
