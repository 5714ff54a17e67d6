// Chart axes: labels are the exact decimal value of each tick, ticks are round
// steps inside the data's range, and side by side their labels keep apart.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "export/chart_axis.h"

namespace corvex {
namespace {

// The value to write is n times ten to the power `exponent`, kept as integers so that the label
// needs no rounding.
struct label_case {
  long long n;
  int exponent;
  bool exponent_form;
  const char* label;
};

TEST(DecimalLabel, PlainAndExponentForms) {
  // Zeros at the end of n are dropped or moved into the exponent: 120 with exponent -1 is "12",
  // and 250 with -32 is "2.5e-30". The exponent is written with a sign and at least two digits,
  // and zero is "0" in both forms.
  const label_case cases[] = {
      {0, 5, false, "0"},      {0, -3, true, "0"},           {7, 0, false, "7"},
      {15, 2, false, "1500"},  {120, -1, false, "12"},       {25, -3, false, "0.025"},
      {-5, -1, false, "-0.5"}, {12345, -2, false, "123.45"}, {15, 8, true, "1.5e+09"},
      {2, -7, true, "2e-07"},  {-1, 40, true, "-1e+40"},     {250, -32, true, "2.5e-30"},
      {5, 0, true, "5e+00"},   {-35, 99, true, "-3.5e+100"},
  };
  for (const label_case& c : cases) {
    EXPECT_EQ(decimal_label(c.n, c.exponent, c.exponent_form), c.label) << c.n << "e" << c.exponent;
  }
}

// Reads a label back as the nearest double. The whole label must be used up, so stray characters
// after the number fail the test.
double parsed(const std::string& label) {
  double value = 0;
  const auto end = std::from_chars(label.data(), label.data() + label.size(), value);
  EXPECT_EQ(end.ptr, label.data() + label.size()) << label;
  return value;
}

// True when `step` is 1, 2 or 5 times a power of ten, to a part in a million.
bool round_step(double step) {
  // A step of zero or below gives no usable logarithm and ends in false, so the callers' check
  // also refuses ticks that repeat or go backwards.
  const double power = std::pow(10.0, std::floor(std::log10(step)));
  const double mantissa = step / power;
  // 10 is in the list for differences that fall just short of a power of ten: 0.09999999 gives the
  // power 0.01 and a mantissa of 9.999999.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (std::fabs(mantissa - m) < 1e-6 * m) return true;
  return false;
}

struct range_case {
  double low;
  double high;
  int wanted;
};

TEST(AxisTicks, RoundStepsInsideTheRangeLabelledExactly) {
  // The float bounds are not the decimals they look like: 0.1f is slightly above 0.1, so a tick at
  // 0.1 would lie outside the range. The widest row spans about 6.8e38, more than a float can
  // hold.
  const range_case cases[] = {
      {0.1f, 0.3f, 5}, {-3.5, 1e4, 8},    {1e-30, 3e-30, 5},   {-3.4028235e38, 3.4028235e38, 6},
      {365, 367, 4},   {1e7, 1e7 + 3, 5}, {-0.002, -0.001, 5}, {1.0000001f, 1.0000002f, 3},
      {0, 9999, 10},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " to " + std::to_string(c.high));
    const std::vector<axis_tick> ticks = axis_ticks(c.low, c.high, c.wanted);
    ASSERT_FALSE(ticks.empty());
    // Neighbouring round steps differ by a factor of up to 2.5, from 2 to 5, and the count may
    // exceed `wanted` by as much. For 5 wanted the limit is 25 / 2 + 1 = 13 in whole numbers.
    EXPECT_LE(ticks.size(), static_cast<std::size_t>(c.wanted) * 5 / 2 + 1);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i].value, c.low) << ticks[i].label;
      EXPECT_LE(ticks[i].value, c.high) << ticks[i].label;
      // Exact equality on purpose: the label must name the very double at which the tick is drawn.
      EXPECT_EQ(parsed(ticks[i].label), ticks[i].value) << ticks[i].label;
      if (i > 0) {
        EXPECT_TRUE(round_step(ticks[i].value - ticks[i - 1].value)) << ticks[i].label;
      }
    }
  }
}

TEST(AxisTicks, OneValueHasOneTickItsShortestText) {
  const std::vector<axis_tick> ticks = axis_ticks(2.5, 2.5, 6);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].label, "2.5");
  // The float 0.1f widened to double is 0.10000000149..., yet its label is the shortest text for
  // the float.
  EXPECT_EQ(axis_ticks(0.1f, 0.1f, 6)[0].label, "0.1");
}

TEST(AxisTicks, SideBySideLabelsKeepApart) {
  // `wanted` stays 0 because it is not used here: spaced_axis_ticks is given the scale and widths
  // instead.
  const range_case cases[] = {{0, 1e9, 0}, {365, 3650000, 0}, {-1.5e-12, 7e-12, 0}, {1, 2, 0}};
  constexpr double length = 780;
  constexpr double char_width = 7;
  for (const range_case& c : cases) {
    const double scale = length / (c.high - c.low);
    const std::vector<axis_tick> ticks = spaced_axis_ticks(c.low, c.high, scale, 80, char_width);
    // With fewer than two ticks the loop below would compare nothing.
    ASSERT_GE(ticks.size(), 2u) << c.low;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      const double apart = (ticks[i].value - ticks[i - 1].value) * scale;
      // Each label is centred on its tick, so two neighbours take up half of each width between
      // them. Labels of 3 and 4 characters need 24.5 pixels, and 44.5 with the gap of 20.
      const double half_widths =
          static_cast<double>(ticks[i].label.size() + ticks[i - 1].label.size()) * char_width / 2;
      EXPECT_GE(apart, half_widths + 20) << ticks[i - 1].label << " and " << ticks[i].label;
    }
  }
}

struct log_case {
  double low;
  double high;
  double pixels_per_decade;
  std::vector<std::string> labels;
};

TEST(LogAxisTicks, PowersOfTenThenRoundStepsWithinADecade) {
  // With 48 pixels asked for between ticks, decades 8 pixels apart show every sixth, 48 / 8.
  // Between 3 and 4 there is no 1, 2 or 5 times a power of ten, so plain steps take over.
  const log_case cases[] = {
      {0.001, 1000, 80, {"0.001", "0.01", "0.1", "1", "10", "100", "1000"}},
      {0.5, 20, 100, {"1", "10"}},
      // Decades 8 pixels apart: every sixth.
      {1e-30,
       1e30,
       8,
       {"1e-30", "1e-24", "1e-18", "1e-12", "1e-06", "1e+00", "1e+06", "1e+12", "1e+18", "1e+24",
        "1e+30"}},
      // Within a decade: 1, 2 and 5 times its power, or plain steps.
      {2, 9, 400, {"2", "5"}},
      {0.15, 0.6, 300, {"0.2", "0.5"}},
      {3, 4, 400, {"3", "4"}},
  };
  for (const log_case& c : cases) {
    const std::vector<axis_tick> ticks = log_axis_ticks(c.low, c.high, c.pixels_per_decade, 48);
    std::vector<std::string> labels;
    for (const axis_tick& tick : ticks) {
      labels.push_back(tick.label);
      EXPECT_EQ(parsed(tick.label), tick.value) << tick.label;
      EXPECT_GE(tick.value, c.low) << tick.label;
      EXPECT_LE(tick.value, c.high) << tick.label;
    }
    // Comparing whole lists checks the number, order and form of the labels at once.
    EXPECT_EQ(labels, c.labels) << c.low << " to " << c.high;
  }
}

TEST(DateAxisTicks, DatesThatFitOrDayNumbers) {
  // A year of days 780 pixels wide: the months that fit, as dates.
  std::vector<axis_tick> ticks =
      spaced_date_ticks(CALENDAR_NOLEAP, {2001, 1, 1}, 0, 364, 780.0 / 364, 80, 7);
  ASSERT_GE(ticks.size(), 4u);
  EXPECT_EQ(ticks[0].label, "2001-01");
  EXPECT_EQ(ticks[0].value, 0);
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    const double apart = (ticks[i].value - ticks[i - 1].value) * 780.0 / 364;
    // Labels like 2001-01 are 7 characters of 7 pixels, so 69 pixels with the gap. A 31-day month
    // is about 66 pixels wide, so monthly ticks would be too close.
    EXPECT_GE(apart, 7.0 * 7 + 20) << ticks[i].label;
  }
  // A quarter of an hour holds no round date: day numbers instead.
  ticks = spaced_date_ticks(CALENDAR_NOLEAP, {2001, 1, 1}, 0.01, 0.02, 78000, 80, 7);
  ASSERT_FALSE(ticks.empty());
  // The days in this range are positive, so a hyphen would point to a date and not to a minus
  // sign.
  EXPECT_EQ(ticks[0].label.find('-'), std::string::npos) << ticks[0].label;
}

}  // namespace
}  // namespace corvex
