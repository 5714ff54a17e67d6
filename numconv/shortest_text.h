// The shortest text of a binary32 value for data files: the fewest characters
// that read back to the same value, in plain or exponent notation.
#pragma once

namespace corvex {

// Room for the longest text, "-1.1754942e-38" (15 characters), with margin:
// the writers store whole words and may write every byte of the room.
inline constexpr int shortest_text_size = 32;

// Writes the value's text at `out`, which has shortest_text_size bytes of
// room, without a NUL, and returns the end of the text: the entry for writers
// that assemble a line in their own buffer. The text is the shorter of the
// plain form (4301.462, 0.001, 123456790528) and the exponent form (1e-07,
// 3.4028235e+38, a two-digit exponent), the plain form on a tie; the digits
// are the shortest that read back to the value, the nearer to it of two
// equally short ones, the even one of two equally near, and a plain integer
// longer than them shows the value's exact integer digits. Zeros keep their
// sign ("-0"); the others are "inf", "-inf", "nan" and "-nan".
char* put_shortest_text(char* out, float value);

// The same text at `out` (shortest_text_size bytes), NUL-terminated; returns
// its length.
inline int shortest_text(float value, char* out) {
  char* const end = put_shortest_text(out, value);
  *end = '\0';
  return static_cast<int>(end - out);
}

}  // namespace corvex
