// The shortest text of a binary32 value, checked against std::to_chars, which
// writes the shortest round-trip text in the same way: worked examples at the
// corners of the choice between the plain and the exponent form, a strided
// sweep over every bit pattern, and texts written one after another into a
// line buffer.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "numconv/shortest_text.h"

namespace {

using corvex::put_shortest_text;
using corvex::shortest_text;
using corvex::shortest_text_size;

std::string ours(float value) {
  char text[shortest_text_size];
  const int length = shortest_text(value, text);
  EXPECT_EQ(static_cast<std::size_t>(length), std::string(text).size());
  return std::string(text, static_cast<std::size_t>(length));
}

std::string reference(float value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

struct example {
  std::uint32_t bits;
  const char* text;
};

// Plain against exponent form: "0.001" ties with "1e-03" and stays plain;
// "1e-04" is shorter than "0.0001", but "0.00012345678" ties with
// "1.2345678e-04"; "100" beats "1e+02" but "1e+06" beats "1000000"; a long
// integer shows its exact digits, not the shortest ones; an integer below
// 2^23 has units smaller than one.
constexpr example examples[] = {
    {0x3A83126Fu, "0.001"},
    {0x38D1B717u, "1e-04"},
    {0x42C80000u, "100"},
    {0x49742400u, "1e+06"},
    {0x51E5F4C9u, "123456790528"},
    {0x4E932C06u, "1234567936"},
    {0x4B800000u, "16777216"},
    {0x45866BB2u, "4301.462"},
    {0x33D6BF95u, "1e-07"},
    {0x7F7FFFFFu, "3.4028235e+38"},
    {0x00000001u, "1e-45"},
    {0x00800000u, "1.1754944e-38"},
    {0x40774000u, "3.8632812"},  // exactly half-way: the even last digit
    {0x4A000001u, "2097152.2"},  // half-way between .2 and .3: the even one
    {0x00000007u, "1e-44"},      // the one digit 9 lies outside, 10 inside
    {0xB901742Du, "-0.00012345678"},
    {0x374F1D5Fu, "1.2345e-05"},
    {0x43B68000u, "365"},
    {0x4F800000u, "4294967296"},
    {0x4B7FFFFFu, "16777215"},
    {0x80000000u, "-0"},
    {0x00000000u, "0"},
    {0xC23C0000u, "-47"},
    {0x7F800000u, "inf"},
    {0xFF800000u, "-inf"},
    {0x7FC00000u, "nan"},
    {0xFFC00000u, "-nan"},
    {0x7F800001u, "nan"},
};

TEST(ShortestText, WorkedExamples) {
  for (const example& e : examples) {
    const float value = std::bit_cast<float>(e.bits);
    EXPECT_EQ(ours(value), e.text) << std::hex << e.bits;
    EXPECT_EQ(ours(value), reference(value)) << std::hex << e.bits;
  }
}

// Every 251st bit pattern (an odd stride reaches every exponent and both
// signs with varied fractions), against the reference.
TEST(ShortestText, StridedSweepMatchesReference) {
  int mismatches = 0;
  std::uint64_t bits = 0;
  for (; bits <= 0xFFFFFFFFu && mismatches < 10; bits += 251) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    const std::string expected = reference(value);
    const std::string got = ours(value);
    if (got != expected) {
      ++mismatches;
      ADD_FAILURE() << std::hex << bits << ": " << got << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The entry for line writers: texts written one after another into one
// buffer, each starting where the one before ended, with no NUL between them;
// and however long the text, nothing past its room is written.
TEST(PutShortestText, WritesTextsBackToBackWithinTheRoom) {
  const std::uint32_t row[] = {0x43B68000u, 0xB901742Du, 0x80800000u, 0xC5866BB2u,
                               0x51E5F4C9u, 0xFFC00000u, 0x80000000u, 0x00000007u};
  char line[16 * corvex::shortest_text_size];
  std::memset(line, '#', sizeof line);
  std::string expected;
  char* p = line;
  for (const std::uint32_t bits : row) {
    const float value = std::bit_cast<float>(bits);
    expected += reference(value) + ",";
    char room[corvex::shortest_text_size + 16];
    std::memset(room, '#', sizeof room);
    put_shortest_text(room, value);
    EXPECT_EQ(std::string(room + corvex::shortest_text_size, 16), std::string(16, '#'))
        << std::hex << bits;
    p = put_shortest_text(p, value);
    *p++ = ',';
  }
  EXPECT_EQ(std::string(line, p), expected);
}

}  // namespace
