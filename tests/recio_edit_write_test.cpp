// The output edits A, F and E through formatted WRITEs on files: the worked
// examples, fields too narrow (asterisks, the dropped leading zero, signed
// zeros), infinities and NaNs, wide fields, and the exponent part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "recio/edit.h"
#include "tests/support/expected.h"
#include "tests/support/formatted_statement.h"

namespace corvex {
namespace {

using support::real_item;
using support::statement_item;
using support::text_item;
using support::written_bytes;

constexpr float inf = std::numeric_limits<float>::infinity();

float from_bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

struct example_case {
  float value;
  const char* f10_2;
  const char* f10_4;
  const char* e10_3;
};

std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Test names show the value by its bit pattern.
void PrintTo(const example_case& c, std::ostream* os) {
  *os << std::hex << "0x" << bits_of(c.value);
}

class WorkedExample : public testing::TestWithParam<example_case> {};

TEST_P(WorkedExample, FieldsOfTheTables) {
  const example_case& c = GetParam();
  const std::string bytes = written_bytes(
      "(F10.2,F10.4,E10.3)", {real_item(c.value), real_item(c.value), real_item(c.value)});
  EXPECT_EQ(bytes, std::string(c.f10_2) + c.f10_4 + c.e10_3 + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Values, WorkedExample,
    testing::Values(example_case{1.5f, "      1.50", "    1.5000", " 0.150E+01"},
                    example_case{12.5f, "     12.50", "   12.5000", " 0.125E+02"},
                    example_case{0.0012345f, "      0.00", "    0.0012", " 0.123E-02"},
                    example_case{-3.75f, "     -3.75", "   -3.7500", "-0.375E+01"},
                    example_case{12345.0f, "  12345.00", "12345.0000", " 0.123E+05"},
                    example_case{123456.7f, " 123456.70", "**********", " 0.123E+06"},
                    example_case{1.0e-20f, "      0.00", "    0.0000", " 0.100E-19"},
                    example_case{-0.00001f, "     -0.00", "   -0.0000", "-0.100E-04"},
                    example_case{0.0f, "      0.00", "    0.0000", " 0.000E+00"},
                    example_case{-0.0f, "     -0.00", "   -0.0000", "-0.000E+00"},
                    example_case{99999.99f, "  99999.99", "99999.9922", " 0.100E+06"},
                    example_case{-1234.5678f, "  -1234.57", "-1234.5677", "-0.123E+04"},
                    example_case{-12345.67f, " -12345.67", "**********", "-0.123E+05"},
                    example_case{9.99996f, "     10.00", "   10.0000", " 0.100E+02"},
                    example_case{inf, "      +Inf", "      +Inf", "      +Inf"},
                    example_case{-inf, "      -Inf", "      -Inf", "      -Inf"},
                    example_case{from_bits(0x7FC00000), "       NaN", "       NaN", "       NaN"},
                    example_case{from_bits(0xFFC00001), "       NaN", "       NaN", "       NaN"}));

struct field_case {
  const char* format;
  float value;
  const char* field;
};

void PrintTo(const field_case& c, std::ostream* os) {
  *os << c.format << "_0x" << std::hex << bits_of(c.value);
}

class NumericField : public testing::TestWithParam<field_case> {};

TEST_P(NumericField, FillsExactlyItsWidth) {
  const field_case& c = GetParam();
  EXPECT_EQ(written_bytes(c.format, {real_item(c.value)}), std::string(c.field) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(TooWide, NumericField,
                         testing::Values(field_case{"(F10.4)", 100000.0f, "**********"},
                                         field_case{"(F10.4)", -10000.0f, "**********"},
                                         field_case{"(F10.4)", -9999.99f, "-9999.9902"},
                                         field_case{"(F10.2)", 9.996f, "     10.00"},
                                         field_case{"(F10.2)", 1234567.0f, "1234567.00"},
                                         field_case{"(F10.2)", 12345678.0f, "**********"},
                                         field_case{"(F10.2)", 3.4028235e38f, "**********"}));

INSTANTIATE_TEST_SUITE_P(TiesToEven, NumericField,
                         testing::Values(field_case{"(F10.2)", 0.125f, "      0.12"},
                                         field_case{"(F10.2)", 0.375f, "      0.38"},
                                         field_case{"(F4.0)", 2.5f, "  2."},
                                         field_case{"(F4.0)", 0.5f, "  1."}));

// The leading zero goes only when the field is one character too narrow for
// it; a negative value printing as zero loses "-0" when two too narrow.
INSTANTIATE_TEST_SUITE_P(
    LeadingZero, NumericField,
    testing::Values(field_case{"(F4.2)", 0.5f, "0.50"}, field_case{"(F3.2)", 0.5f, ".50"},
                    field_case{"(F2.2)", 0.5f, "**"}, field_case{"(F4.2)", -0.5f, "-.50"},
                    field_case{"(F3.2)", -0.5f, "***"}, field_case{"(F4.3)", -0.0001f, ".000"},
                    field_case{"(F4.3)", -0.0006f, "****"}, field_case{"(F5.3)", -0.0001f, "-.000"},
                    field_case{"(E9.3)", 12.5f, "0.125E+02"},
                    field_case{"(E8.3)", 12.5f, ".125E+02"}, field_case{"(E7.3)", 12.5f, "*******"},
                    field_case{"(E9.3)", -12.5f, "-.125E+02"},
                    field_case{"(E8.3)", -12.5f, "********"}));

INSTANTIATE_TEST_SUITE_P(InfinityAndNaN, NumericField,
                         testing::Values(field_case{"(F3.1)", inf, "Inf"},
                                         field_case{"(F3.1)", -inf, "***"},
                                         field_case{"(F4.1)", -inf, "-Inf"},
                                         field_case{"(F4.1)", from_bits(0x7FC00000), " NaN"},
                                         field_case{"(F2.1)", from_bits(0x7FC00000), "**"},
                                         field_case{"(E3.1)", inf, "***"},
                                         field_case{"(E4.1)", -inf, "-Inf"},
                                         field_case{"(E3.1)", from_bits(0xFFC00000), "NaN"}));

// An exponent width e fixes the digits of the exponent; E w.0 has no digits.
INSTANTIATE_TEST_SUITE_P(ExponentPart, NumericField,
                         testing::Values(field_case{"(E11.3E3)", 12.5f, " 0.125E+002"},
                                         field_case{"(E10.3E1)", 12.5f, "  0.125E+2"},
                                         field_case{"(E10.3E1)", 1.0e-20f, "**********"},
                                         field_case{"(E10.0)", 1.5f, "**********"},
                                         field_case{"(E12.3)", 1.4e-45f, "   0.140E-44"},
                                         field_case{"(E12.3)", 3.4028235e38f, "   0.340E+39"},
                                         field_case{"(E14.6)", 0.1f, "  0.100000E+00"}));

// A width of 0 takes exactly the room of the text, leading zero included.
INSTANTIATE_TEST_SUITE_P(WidthZero, NumericField,
                         testing::Values(field_case{"(F0.2)", -1.5f, "-1.50"},
                                         field_case{"(F0.3)", 0.25f, "0.250"},
                                         field_case{"(E0.3)", 12.5f, "0.125E+02"}));

TEST(TextField, RightJustifiedOrCut) {
  EXPECT_EQ(written_bytes("(A10)", {text_item("Day")}), "       Day\r\n");
  EXPECT_EQ(written_bytes("(A10)", {text_item("box_1 ")}), "    box_1 \r\n");
  EXPECT_EQ(written_bytes("(A10)", {text_item("abcdefghijkl")}), "abcdefghij\r\n");
  EXPECT_EQ(written_bytes("(A,A)", {text_item(" xyz "), text_item("")}), " xyz \r\n");
}

// A sediment row: a negative E field fills all ten characters.
TEST(Rows, FieldsFollowWithoutSeparators) {
  EXPECT_EQ(written_bytes("(f10.2,10e10.3)", {real_item(1.5f), real_item(12.5f),
                                              real_item(0.0012345f), real_item(-3.75f)}),
            "      1.50 0.125E+02 0.123E-02-0.375E+01\r\n");
  EXPECT_EQ(written_bytes("(f10.2,30f10.4)", {real_item(1.5f), real_item(12.5f),
                                              real_item(0.0012345f), real_item(-3.75f)}),
            "      1.50   12.5000    0.0012   -3.7500\r\n");
}

// Values across the whole binary32 range against the C library's printf of
// the widened value: one record per value, by reversion.
TEST(Rows, AgreeWithPrintfAcrossRange) {
  std::vector<statement_item> items;
  std::string expected;
  std::uint32_t state = 12345;
  for (int i = 0; i < 3000; ++i) {
    state = state * 1664525u + 1013904223u;
    // Exponents spread over the range of interest, any fraction and sign.
    const std::uint32_t exponent = 100 + (state >> 8) % 60;
    const float v = from_bits((state & 0x807FFFFFu) | (exponent << 23));
    for (int k = 0; k < 3; ++k) items.push_back(real_item(v));
    expected +=
        support::f10_field(v, 2) + support::f10_field(v, 4) + support::e10_3_field(v) + "\r\n";
  }
  EXPECT_EQ(written_bytes("(F10.2,F10.4,E10.3)", items), expected);
}

// F and E at digit counts up to beyond nine, for values whose scaled digits
// fit 64 bits and values on either side of that limit (binary exponents near
// 2^34 and 2^-63), against the C library's printf of the widened value. No
// binary32 value below one is an exact half at these counts.
// printf's "%.*e" of the widened value rewritten as Ew.d: sign, "0.", the
// d digits, and the exponent one higher with its sign and two digits.
std::string e_field(float v, int w, int d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", d - 1, std::fabs(static_cast<double>(v)));
  std::string digits(1, text[0]);
  const char* e = std::strchr(text, 'e');
  if (d > 1) digits.append(text + 2, static_cast<std::size_t>(e - (text + 2)));
  const int exponent = std::atoi(e + 1) + 1;
  char field[64];
  std::snprintf(field, sizeof field, "%*s", w,
                ((std::signbit(v) ? "-0." : "0.") + digits + (exponent < 0 ? "E-" : "E+") +
                 (std::abs(exponent) < 10 ? "0" : "") + std::to_string(std::abs(exponent)))
                    .c_str());
  return field;
}

TEST(Rows, FixedPointAndExponentAgreeWithPrintfAtEachDigitCount) {
  std::vector<float> values;
  for (const std::uint32_t biased : {86u, 87u, 88u, 149u, 160u, 161u, 162u}) {
    values.push_back(from_bits(biased << 23));
    values.push_back(from_bits((biased << 23) | 0x807FFFFFu));
  }
  // Exact ties at some of the digit counts below, above one and below.
  for (const float tie : {1225.0f, 1235.0f, 98765.0f, 2.5f, 0.125f, 0.375f}) {
    values.push_back(tie);
    values.push_back(-tie);
  }
  std::uint32_t state = 777;
  for (int i = 0; i < 400; ++i) {
    state = state * 1664525u + 1013904223u;
    const std::uint32_t biased = 60 + (state >> 8) % 116;  // binary exponents -90 to 25
    values.push_back(from_bits((state & 0x807FFFFFu) | (biased << 23)));
  }
  // Fields of up to 32 characters are built in one pass, wider ones through
  // the working text: both widths are checked.
  for (const int w : {32, 40}) {
    for (const int d : {1, 3, 5, 9, 10, 12}) {
      std::vector<statement_item> items;
      std::string expected;
      for (const float v : values) {
        items.push_back(real_item(v));
        char text[64];
        std::snprintf(text, sizeof text, "%*.*f\r\n", w, d, static_cast<double>(v));
        expected += text;
      }
      const std::string format = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
      EXPECT_EQ(written_bytes(format, items), expected) << format;
    }
    for (const int d : {1, 2, 3, 4, 6, 9, 10}) {
      std::vector<statement_item> items;
      std::string expected;
      for (const float v : values) {
        items.push_back(real_item(v));
        expected += e_field(v, w, d) + "\r\n";
      }
      const std::string format = "(E" + std::to_string(w) + "." + std::to_string(d) + ")";
      EXPECT_EQ(written_bytes(format, items), expected) << format;
    }
  }
}

// Fields wider than the fixed working buffer: the text is built in temporary
// storage, which is released again.
TEST(WideField, BeyondFixedBuffer) {
  EXPECT_EQ(written_bytes("(F6000.2)", {real_item(1.5f)}), std::string(5996, ' ') + "1.50\r\n");
  const std::string digits = "1.5" + std::string(4999, '0');
  EXPECT_EQ(written_bytes("(F5020.5000)", {real_item(1.5f)}),
            std::string(5020 - digits.size(), ' ') + digits + "\r\n");
  EXPECT_EQ(written_bytes("(E5010.5000)", {real_item(-1.5f)}),
            std::string(3, ' ') + "-0.15" + std::string(4998, '0') + "E+01\r\n");
  // The digits of a narrow field can be far longer than the field: zero under
  // F10.6000 has 6001 digits before they are found not to fit.
  EXPECT_EQ(written_bytes("(F10.6000)", {real_item(0.0f)}), "**********\r\n");
  EXPECT_EQ(written_bytes("(E10.6000)", {real_item(-0.0f)}), "**********\r\n");
  EXPECT_EXIT(
      {
        memory_done();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

struct exponent_case {
  int exponent;
  int e;
  int result;
  const char* text;
};

TEST(FormatExponent, LetterSignAndDigits) {
  const exponent_case cases[] = {{5, -1, 0, "0.1E+05"},
                                 {-19, -1, 0, "0.1E-19"},
                                 {0, -1, 0, "0.1E+00"},
                                 {99, -1, 0, "0.1E+99"},
                                 {100, -1, 0, "0.1+100"},
                                 {-999, -1, 0, "0.1-999"},
                                 {1000, -1, 0, "0.1+1000"},
                                 {-4951, -1, 0, "0.1-4951"},
                                 {7, 3, 0, "0.1E+007"},
                                 {-7, 1, 0, "0.1E-7"},
                                 {12, 1, 1, "0.1"},
                                 {123456, 5, 1, "0.1"},
                                 {123456, 6, 0, "0.1E+123456"},
                                 {1234567, 6, 0, "0.1E+1234567"}};
  for (const exponent_case& c : cases) {
    char text[32] = "0.1";
    EXPECT_EQ(format_exponent(text, 'E', c.exponent, c.e), c.result) << c.exponent << " " << c.e;
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
}  // namespace corvex
