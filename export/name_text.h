// One rule for the bytes of names and labels, wherever they leave the program
// (the names table, CSV, netCDF attributes, SVG): the text is UTF-8.
//
// Text that is valid UTF-8 is kept as it is. Any other text is taken byte by
// byte as Windows-1252, the code page of the consoles and editors that write
// these models' input on Windows, and written as UTF-8. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for no
// character at all: each becomes U+FFFD, the replacement character, which
// shows that a byte was lost instead of passing on an invisible control
// character.
#pragma once

#include <string>
#include <string_view>

namespace corvex {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 by the rule above.
std::string utf8_text(std::string_view bytes);

// A fixed-width field, such as a variable's name in its 22 columns, as
// UTF-8: as utf8_text, except that a field that is UTF-8 up to a character
// that its last column cuts loses that part of a character instead of being
// taken as Windows-1252. Pass the field whole, with its trailing blanks.
std::string utf8_field(std::string_view field);

}  // namespace corvex
