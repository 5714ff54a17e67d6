// List-directed output: items in forms chosen by their types, one record per statement.
#pragma once

#include <cstdint>

namespace corvex {

// Writes one item of a list-directed WRITE: INTEGER, CHARACTER or REAL. The
// first item of a record that is still empty is preceded by one blank; later
// items by the separator, except between two CHARACTER items.
void list_formatted_write(int type, void* item, int size);

// Writes the separator between two items: one blank.
void write_separator();

// Writes a 32-bit signed integer in minimal form: no blanks, no leading zeros.
void write_integer(const void* source, int kind);

// Writes a single-precision value in its shortest form: "+Inf", "-Inf" or
// "NaN"; else the shortest digits, without an exponent for decimal exponents
// from -6 to 6 (365. 0.5 0.000001) and with one beyond (1.E+7 1.E-7).
void write_real(const void* source, int kind);

// Room for the text of any REAL item (a sign, 9 digits, a period, "E-45" or
// six zeros) and a NUL byte.
inline constexpr int real_text_size = 32;

// The text that write_real writes for the value, into `out` (real_text_size
// bytes), NUL-terminated. Returns its length.
int real_text(const void* source, int kind, char* out);

// Room for the text of any 32-bit integer, its sign and a NUL byte.
inline constexpr int int_text_size = 12;

// The decimal text of n into `buffer` (int_text_size bytes), NUL-terminated,
// with a minus sign when negative and no leading zeros. Returns its length.
int int_to_a(std::int32_t n, char* buffer);

}  // namespace corvex
