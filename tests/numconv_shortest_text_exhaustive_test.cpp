// The shortest text of every binary32 bit pattern against std::to_chars.
// Minutes of work: carries the exhaustive label, off by default.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "numconv/shortest_text.h"

namespace {

TEST(ShortestTextExhaustive, EveryBitPatternMatchesReference) {
  int mismatches = 0;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu && mismatches < 10; ++bits) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    char expected[64];
    const auto end = std::to_chars(expected, expected + sizeof expected, value).ptr;
    *end = '\0';
    char got[corvex::shortest_text_size];
    corvex::shortest_text(value, got);
    if (std::strcmp(got, expected) != 0) {
      ++mismatches;
      ADD_FAILURE() << std::hex << bits << ": " << got << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
