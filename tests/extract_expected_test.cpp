// The expected-output oracle of the end-to-end tests, held against the worked
// examples of the result tables and the console: if it drifts, every
// end-to-end comparison would drift with it.
#include <gtest/gtest.h>

#include <limits>

#include "tests/support/expected.h"

namespace corvex::support {
namespace {

// Each expected text is exactly ten characters wide, leading blanks included, so padding is
// compared as strictly as digits.
struct field_case {
  float value;
  const char* f10_2;
  const char* f10_4;
  const char* e10_3;
};

// The rows probe the edges of ten columns. With four decimals 12345 just fits, while 123456.7 and
// -12345.67 would need eleven and become asterisks. The digits are those of the stored binary32,
// hence -1234.5677 for -1234.5678f. Rounding may carry into the exponent: 99999.99 becomes
// 0.100E+06.
const field_case field_cases[] = {
    {1.5f, "      1.50", "    1.5000", " 0.150E+01"},
    {12.5f, "     12.50", "   12.5000", " 0.125E+02"},
    {0.0012345f, "      0.00", "    0.0012", " 0.123E-02"},
    {-3.75f, "     -3.75", "   -3.7500", "-0.375E+01"},
    {12345.0f, "  12345.00", "12345.0000", " 0.123E+05"},
    {123456.7f, " 123456.70", "**********", " 0.123E+06"},
    {1.0e-20f, "      0.00", "    0.0000", " 0.100E-19"},
    {-0.00001f, "     -0.00", "   -0.0000", "-0.100E-04"},
    {0.0f, "      0.00", "    0.0000", " 0.000E+00"},
    {-0.0f, "     -0.00", "   -0.0000", "-0.000E+00"},
    {99999.99f, "  99999.99", "99999.9922", " 0.100E+06"},
    {-1234.5678f, "  -1234.57", "-1234.5677", "-0.123E+04"},
    {-12345.67f, " -12345.67", "**********", "-0.123E+05"},
    {9.99996f, "     10.00", "   10.0000", " 0.100E+02"},
    {std::numeric_limits<float>::infinity(), "      +Inf", "      +Inf", "      +Inf"},
    {-std::numeric_limits<float>::infinity(), "      -Inf", "      -Inf", "      -Inf"},
    {std::numeric_limits<float>::quiet_NaN(), "       NaN", "       NaN", "       NaN"},
    {0.125f, "      0.12", "    0.1250", " 0.125E+00"},  // ties go to even
    {0.375f, "      0.38", "    0.3750", " 0.375E+00"},
};

TEST(ExpectedFields, MatchTheWorkedExamples) {
  for (const field_case& c : field_cases) {
    SCOPED_TRACE(c.f10_4);
    EXPECT_EQ(f10_field(c.value, 2), c.f10_2);
    EXPECT_EQ(f10_field(c.value, 4), c.f10_4);
    EXPECT_EQ(e10_3_field(c.value), c.e10_3);
  }
}

struct list_case {
  float value;
  const char* text;
};

// The rows sit on both sides of the change of form: 1234567 and 0.000001 are written plainly,
// 1.0e7 and 0.0000001 with an exponent. Whole values keep their point, and one third takes just
// the digits needed to read the same binary32 back.
const list_case list_cases[] = {
    {1.5f, "1.5"},
    {365.0f, "365."},
    {0.5f, "0.5"},
    {0.1f, "0.1"},
    {100.0f, "100."},
    {999999.9f, "999999.9"},
    {1234567.0f, "1234567."},
    {1.0e7f, "1.E+7"},
    {12345678.0f, "1.2345678E+7"},
    {0.000001f, "0.000001"},
    {0.0000001f, "1.E-7"},
    {0.0f, "0."},
    {-2.5f, "-2.5"},
    {1.0f / 3.0f, "0.33333334"},
    {3.14159274f, "3.1415927"},
    {-0.0f, "-0."},
};

TEST(ExpectedListReals, MatchTheWorkedExamples) {
  for (const list_case& c : list_cases) EXPECT_EQ(list_real(c.value), c.text) << c.text;
}

TEST(ExpectedRows, HeaderAndWorkedRow) {
  // Fields are ten characters wide: 10 for the day, 10 for each box and 2 for the line end give
  // 312 with 30 boxes and 112 with 10.
  EXPECT_EQ(sediment_header(),
            "       Day    box_1     box_2     box_3     box_4     box_5     box_6     box_7   "
            "  box_8     box_9     box_10\r\n");
  EXPECT_EQ(water_header().size(), 312u);
  EXPECT_EQ(water_header().substr(280), "    box_28    box_29    box_30\r\n");

  // The arrays count from 0 but the row functions from 1, so water[4] is read back as row 5 and
  // sediment[2] as row 3. The value -47 fills all ten columns, which leaves no blank before it.
  snapgen::block_values v;
  v.day = 365.0f;
  v.water[4][0] = 2.5f;
  v.water[4][1] = 0.25f;
  v.sediment[2][0] = 2.5f;
  v.sediment[2][1] = -47.0f;
  EXPECT_EQ(water_row(v, 5).substr(0, 30), "    365.00    2.5000    0.2500");
  EXPECT_EQ(sediment_row(v, 3).substr(0, 30), "    365.00 0.250E+01-0.470E+02");
  EXPECT_EQ(water_row(v, 5).size(), 312u);
  EXPECT_EQ(sediment_row(v, 3).size(), 112u);
}

}  // namespace
}  // namespace corvex::support
