// Both result tables end to end, byte for byte: several blocks, every slot of
// both tables, each value style, and the values whose rendering has corners
// (asterisks, negative fields running together, negative zero, ties).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/corvex_run.h"

namespace corvex::support {
namespace {

using snapgen::value_override;
using snapgen::value_style;

std::string answers(int water_slot, int sediment_slot) {
  return std::to_string(water_slot) + "\n" + std::to_string(sediment_slot) + "\n";
}

// Every slot of both tables, filled or not (unfilled ones print zeros).
class EverySlot : public ::testing::TestWithParam<int> {};

TEST_P(EverySlot, RowsHoldTheChosenSlot) {
  const int slot = GetParam();
  snapgen::options opts;
  opts.blocks = 3;
  opts.seed = 11;
  const generated_case c = generated(opts, slot, 37 - slot);
  scratch_dir dir;
  expect_run(run_corvex(dir, c.snapshot.text, answers(slot, 37 - slot)), c.expected, "", 0);
}

INSTANTIATE_TEST_SUITE_P(Slots, EverySlot, ::testing::Range(1, 37));

struct style_case {
  const char* name;
  value_style style;
  int water_slot;
  int sediment_slot;
};

class ValueStyles : public ::testing::TestWithParam<style_case> {};

TEST_P(ValueStyles, RowsMatchTheValuesWritten) {
  const style_case& s = GetParam();
  snapgen::options opts;
  opts.blocks = 4;
  opts.seed = 5;
  opts.style = s.style;
  const generated_case c = generated(opts, s.water_slot, s.sediment_slot);
  scratch_dir dir;
  expect_run(run_corvex(dir, c.snapshot.text, answers(s.water_slot, s.sediment_slot)), c.expected,
             "", 0);
}

// Exponent values reach E+12, so F10.4 fields overflow into asterisks.
const style_case style_cases[] = {
    {"fixed", value_style::fixed, 1, 1},       {"exponent", value_style::exponent, 36, 20},
    {"negative", value_style::negative, 6, 2}, {"long_digits", value_style::long_digits, 30, 19},
    {"mix", value_style::mix, 23, 11},         {"realistic", value_style::realistic, 2, 7},
};

INSTANTIATE_TEST_SUITE_P(Styles, ValueStyles, ::testing::ValuesIn(style_cases), case_name{});

// The water slot 5 and sediment slot 3 carry hand-picked values in block 0;
// the expected fields are written out here, not computed.
TEST(CornerValues, RenderExactly) {
  const char* water_texts[] = {"2.5",      "0.25",  "123456.0", "-10000.0",  "-9999.99994",
                               "-0.00001", "-0.0",  "0.03125",  "0.09375",   "99999.99",
                               "9.99996",  "1e-20", "Inf",      "-Infinity", "NaN"};
  const char* water_fields[] = {"    2.5000", "    0.2500", "**********", "**********",
                                "**********", "   -0.0000", "   -0.0000", "    0.0312",
                                "    0.0938", "99999.9922", "   10.0000", "    0.0000",
                                "      +Inf", "      -Inf", "       NaN"};
  const char* sediment_texts[] = {"2.5",  "-47.0", "-47.0", "0",      "123456.0",
                                  "-0.0", "1.125", "1.375", "-1e-20", "0.0012345"};
  const char* sediment_fields[] = {" 0.250E+01", "-0.470E+02", "-0.470E+02", " 0.000E+00",
                                   " 0.123E+06", "-0.000E+00", " 0.112E+01", " 0.138E+01",
                                   "-0.100E-19", " 0.123E-02"};
  std::vector<value_override> overrides;
  for (int b = 0; b < 15; ++b) overrides.push_back({0, false, 5, b + 1, water_texts[b]});
  for (int b = 0; b < 10; ++b) overrides.push_back({0, true, 3, b + 1, sediment_texts[b]});
  snapgen::options opts;
  opts.blocks = 2;
  opts.first_day_tenths = 3650;
  const generated_case c = generated(opts, 5, 3, overrides);
  scratch_dir dir;
  const corvex_run run = run_corvex(dir, c.snapshot.text, answers(5, 3));
  expect_run(run, c.expected, "", 0);

  std::string water_start = "    365.00";
  for (const char* f : water_fields) water_start += f;
  std::string sediment_row = "    365.00";
  for (const char* f : sediment_fields) sediment_row += f;
  ASSERT_EQ(run.water.size(), 3 * 312u);
  EXPECT_EQ(run.water.substr(312, water_start.size()), water_start);
  EXPECT_EQ(run.sediment.substr(112, 112), sediment_row + "\r\n");
  EXPECT_EQ(run.result.out.substr(run.result.out.size() - 15), " 365.\r\n 365.5\r\n");
}

// Days under F10.2 and as echoed: ties, carries, and the shortest digits.
TEST(CornerValues, Days) {
  const int tenths[] = {15, 5, 0, 1000000 - 1};  // 1.5, 0.5, 0.0, 99999.9
  for (int t : tenths) {
    snapgen::options opts;
    opts.blocks = 1;
    opts.first_day_tenths = t;
    const generated_case c = generated(opts, 1, 1);
    scratch_dir dir;
    expect_run(run_corvex(dir, c.snapshot.text, answers(1, 1)), c.expected, "", 0);
  }
  snapgen::options opts;
  opts.blocks = 1;
  opts.first_day_tenths = 15;
  scratch_dir dir;
  const corvex_run run = run_corvex(dir, snapgen::generate(opts), answers(1, 1));
  EXPECT_EQ(run.water.substr(312, 10), "      1.50");
  EXPECT_EQ(run.result.out.substr(run.result.out.size() - 6), " 1.5\r\n");
}

}  // namespace
}  // namespace corvex::support
