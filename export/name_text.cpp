#include "export/name_text.h"

namespace corvex {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Windows-1252 from 0x80 to 0x9F; 0 where the code page has no character.
// From 0xA0 on it is Latin-1, where the byte is the code point.
constexpr char32_t windows_1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

char32_t windows_1252(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t code = windows_1252_high[byte - 0x80];
  return code != 0 ? code : replacement_character;
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The length that the lead byte `c` announces (2 to 4), or 0 when it leads
// no well-formed sequence.
int announced_length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// The range of the byte after a lead byte: narrower after E0, ED, F0 and F4,
// which would otherwise encode overlong forms, surrogates or code points
// past U+10FFFF.
bool second_byte_fits(unsigned char lead, unsigned char next) {
  const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  return next >= low && next <= high;
}

// How the bytes from `at` begin: a whole well-formed sequence (its length),
// a well-formed beginning cut by the end of the text (minus the bytes it
// has), or neither (0).
int sequence_at(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return 1;
  const int length = announced_length(lead);
  if (length == 0) return 0;
  for (int i = 1; i < length; ++i) {
    if (at + static_cast<std::size_t>(i) == bytes.size()) return -i;
    const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    const bool fits = i == 1 ? second_byte_fits(lead, next) : (next & 0xC0) == 0x80;
    if (!fits) return 0;
  }
  return length;
}

// The length of the longest prefix of well-formed sequences, and whether
// what follows it is a beginning that the end cuts.
struct utf8_scan {
  std::size_t valid;
  bool cut_at_end;
};

utf8_scan scan_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const int n = sequence_at(bytes, at);
    if (n <= 0) return {at, n < 0};
    at += static_cast<std::size_t>(n);
  }
  return {at, false};
}

std::string from_windows_1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char byte : bytes) append_utf8(out, windows_1252(static_cast<unsigned char>(byte)));
  return out;
}

}  // namespace

bool valid_utf8(std::string_view bytes) {
  return scan_utf8(bytes).valid == bytes.size();
}

std::string utf8_text(std::string_view bytes) {
  if (valid_utf8(bytes)) return std::string(bytes);
  return from_windows_1252(bytes);
}

std::string utf8_field(std::string_view field) {
  const utf8_scan scan = scan_utf8(field);
  if (scan.valid == field.size()) return std::string(field);
  if (scan.cut_at_end) return std::string(field.substr(0, scan.valid));
  return from_windows_1252(field);
}

}  // namespace corvex
