// The formatted edits: A, F and E on input and output.
//
// Each edit takes or fills exactly one field at the current position of the
// current unit's record and leaves the position behind it. The edits hold no
// state between calls and allocate nothing for fields of normal width.
#pragma once

#include <cstdint>

namespace corvex {

struct fnode;

// Sign modes of a formatted WRITE (ioparm sign_status): S, SS and SP.
enum sign_mode : std::int32_t { SIGN_PROCESSOR = 0, SIGN_SUPPRESS = 1, SIGN_PLUS = 2 };

// Input.

// Returns the first character of `text` that is not a blank, lowering `count`
// by the blanks passed; stops when `count` reaches 0. Only the blank (not the
// tab) is passed over.
const char* eat_leading_spaces(std::int32_t* count, const char* text);

// A: takes a field of `width` characters (the item's length for a bare A);
// the item receives its rightmost `length` characters, or the shorter field
// padded with blanks.
void read_a(const fnode* node, char* item, int length);

// F and E: takes a field of `width` characters and stores its value into the
// real item. A blank or missing field is zero; a malformed one raises code 208
// and leaves the item unchanged.
void read_f(const fnode* node, void* item, int kind);

// Output.

// The sign character for a value with the given sign bit: '-' when set, else
// '+' under SP and none (0) under S and SS.
char calculate_sign(int negative);

// A: fills `width` characters (the item's length for a bare A) with the item
// right-justified, or with its first `width` characters when it is longer.
void write_a(const fnode* node, const char* item, int length);

// F: the value with `digits` fraction digits, right-justified in `width`
// characters; asterisks when it does not fit.
void write_f(const fnode* node, const void* item, int kind);

// E: write_de with the letter 'E'.
void write_e(const fnode* node, const void* item, int kind);

// E (and D, with its letter): the value as 0.ddd followed by the exponent
// part, right-justified in `width` characters; asterisks when it does not fit.
void write_de(const fnode* node, const void* item, int kind, char letter);

// Appends the exponent part for the decimal exponent `exponent` to the
// NUL-terminated `text`: with a given width e (> 0), the letter, the sign and e
// digits; without (e < 0), the letter, the sign and two digits up to 99, else
// the sign and three or four digits. Returns 1, appending nothing, when the
// exponent needs more than e digits (e up to 5); else 0.
int format_exponent(char* text, char letter, int exponent, int e);

}  // namespace corvex
