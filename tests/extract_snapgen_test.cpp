// The snapshot generator against the layout it must produce: record counts
// from the layout's arithmetic, the day field's columns, determinism.
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "tests/support/corvex_run.h"
#include "tools/snapgen/snapgen.h"

namespace corvex::snapgen {
namespace {

using support::split_records;

// Records of a group's values when `per_record` stand on each record.
int value_records(int values, int per_record) {
  return (values + per_record - 1) / per_record;
}

struct split_case {
  int water_per_record;
  int sediment_per_record;
};

class GeneratorSplits : public ::testing::TestWithParam<split_case> {};

// One block is 14 + 28 (3 + Rw) + 20 (3 + Rs) records after the 326 of the preamble.
TEST_P(GeneratorSplits, RecordCountsFollowTheLayout) {
  const split_case c = GetParam();
  options opts;
  opts.blocks = 3;
  opts.water_per_record = c.water_per_record;
  opts.sediment_per_record = c.sediment_per_record;
  opts.tail_records = 4;
  const int block = 14 + 28 * (3 + value_records(30, c.water_per_record)) +
                    20 * (3 + value_records(10, c.sediment_per_record));
  EXPECT_EQ(split_records(generate(opts)).size(), static_cast<std::size_t>(326 + 3 * block + 4));
}

INSTANTIATE_TEST_SUITE_P(Splits, GeneratorSplits,
                         ::testing::Values(split_case{30, 10}, split_case{10, 10}, split_case{8, 3},
                                           split_case{1, 1}, split_case{7, 4}));

TEST(Generator, DayRightAlignedInColumns26To33) {
  options opts;
  opts.blocks = 2;
  opts.first_day_tenths = 3650;
  const snapshot s = generate_snapshot(opts);
  const auto records = split_records(s.text);
  const int block = 14 + 28 * 6 + 20 * 4;
  for (int b = 0; b < 2; ++b) {
    const std::string& day_record = records[326 + b * block + 10];
    ASSERT_EQ(day_record.size(), 33u);
    float day = 0;
    const std::string field = day_record.substr(25, 8);
    EXPECT_NE(field.find('.'), std::string::npos);
    const auto start = field.find_first_not_of(' ');
    std::from_chars(field.data() + start, field.data() + field.size(), day);
    EXPECT_EQ(day, s.blocks[b].day);
  }
  EXPECT_EQ(s.blocks[0].day, 365.0f);
  EXPECT_EQ(s.blocks[1].day, 365.5f);
}

TEST(Generator, SameSeedSameFileOtherSeedOtherValues) {
  options opts;
  opts.style = value_style::mix;
  opts.list_forms = true;
  opts.blank_records = true;
  const std::string first = generate(opts);
  EXPECT_EQ(first, generate(opts));
  opts.seed = 2;
  EXPECT_NE(first, generate(opts));
}

TEST(Generator, LineEndsAndSizeTarget) {
  options opts;
  opts.crlf = false;
  opts.target_bytes = 200000;
  const std::string text = generate(opts);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_GE(text.size(), 200000u);
  EXPECT_LT(text.size(), 200000u + 20000u);  // at most one block beyond the target
}

}  // namespace
}  // namespace corvex::snapgen
