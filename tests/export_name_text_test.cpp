// Names' bytes as UTF-8: valid UTF-8 is kept, anything else is read as
// Windows-1252 (checked against the code page's published table and, where
// the system Python is, its own codec), a character cut by the end of a
// fixed-width field is dropped, and SVG text follows the same rule.
#include <gtest/gtest.h>

#include <cstdio>

#include "export/name_text.h"
#include "export/svg_chart.h"
#include "tests/support/export_checkers.h"

namespace corvex {
namespace {

struct text_case {
  const char* bytes;
  const char* utf8;
};

TEST(NameText, ValidUtf8IsKept) {
  const char* texts[] = {"WC_VARIABLE_1",
                         "Temp\xC3\xA9rature",
                         "\xE6\xB0\xB4\xE8\xB4\xA8_\xCE\xA9",
                         "\xF0\x9F\x8C\x8A waves",
                         "",
                         "\x7F\t",
                         "\xC2\x85"};
  for (const char* text : texts) {
    EXPECT_TRUE(valid_utf8(text)) << text;
    EXPECT_EQ(utf8_text(text), text);
    EXPECT_EQ(utf8_field(text), text);
  }
}

TEST(NameText, OtherBytesAreWindows1252) {
  const text_case cases[] = {
      {"Temp\xE9rature", "Temp\xC3\xA9rature"},
      {"\x93Q\x94 \x80 \x85", "\xE2\x80\x9CQ\xE2\x80\x9D \xE2\x82\xAC \xE2\x80\xA6"},
      {"\x8A\x8C\x8E\x9A\x9C\x9E\x9F", "\xC5\xA0\xC5\x92\xC5\xBD\xC5\xA1\xC5\x93\xC5\xBE\xC5\xB8"},
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
      // The five bytes the code page leaves undefined.
      {"\x81\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Not UTF-8: an overlong form, a surrogate, past U+10FFFF, a lone continuation byte.
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},
      {"a\xA9", "a\xC2\xA9"},
      // One byte that is not UTF-8 makes the whole text Windows-1252.
      {"\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
  };
  for (const text_case& c : cases) {
    EXPECT_FALSE(valid_utf8(c.bytes)) << c.bytes;
    EXPECT_EQ(utf8_text(c.bytes), c.utf8) << c.bytes;
    EXPECT_TRUE(valid_utf8(utf8_text(c.bytes))) << c.bytes;
  }
}

TEST(NameText, CharacterCutByTheFieldIsDropped) {
  const text_case cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTU\xC3", "ABCDEFGHIJKLMNOPQRSTU"},
      {"ABCDEFGHIJKLMNOPQRST\xE6\xB0", "ABCDEFGHIJKLMNOPQRST"},
      {"ABCDEFGHIJKLMNOPQ\xC3\xA9\xF0\x9F\x8C", "ABCDEFGHIJKLMNOPQ\xC3\xA9"},
      // A beginning that no character has is no cut: the field is Windows-1252.
      {"ABCDEFGHIJKLMNOPQRST\xE0\x80", "ABCDEFGHIJKLMNOPQRST\xC3\xA0\xE2\x82\xAC"},
      {"ABCDEFGHIJKLMNOPQRSTU\xF8", "ABCDEFGHIJKLMNOPQRSTU\xC3\xB8"},
      // Nor is one when a byte before it is not UTF-8.
      {"\xE9"
       "BCDEFGHIJKLMNOPQRSTU\xC3",
       "\xC3\xA9"
       "BCDEFGHIJKLMNOPQRSTU\xC3\x83"},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(utf8_field(c.bytes), c.utf8) << c.bytes;
  }
  // Cut characters are a matter of fields: a whole text keeps its every byte.
  EXPECT_EQ(utf8_text("ABC\xC3"), "ABC\xC3\x83");
}

TEST(NameText, SvgTextFollowsTheSameRule) {
  EXPECT_EQ(xml_text("Temp\xE9rature <\x93"
                     "a&b\x94>"),
            "Temp\xC3\xA9rature &lt;\xE2\x80\x9C"
            "a&amp;b\xE2\x80\x9D&gt;");
  EXPECT_EQ(xml_text("\x01\"'"), "\xEF\xBF\xBD&quot;&#39;");
}

// Every byte from 0x80 to 0xFF alone against the code page's codec in the
// system Python, whose undefined bytes become U+FFFD as here.
TEST(NameText, AgreesWithPythonsCodePage) {
  const std::string missing = support::checker_missing(support::system_python);
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::string ours;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    for (const char c : utf8_text(std::string(1, static_cast<char>(byte)))) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
      ours += hex;
    }
    ours += "\n";
  }
  support::scratch_dir dir;
  const support::run_result python = support::run_program(
      support::system_python,
      {"-c",
       "for b in range(0x80, 0x100): print(bytes([b]).decode('cp1252', 'replace').encode().hex())"},
      dir.path(), "");
  ASSERT_EQ(python.status, 0) << python.err;
  EXPECT_EQ(ours, python.out);
}

}  // namespace
}  // namespace corvex
