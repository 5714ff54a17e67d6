// The input edits A, F and E through formatted READs on files: the working
// text of numeric fields, malformed fields, short records, skips and fields
// longer than the fixed working buffer.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "tests/support/files.h"
#include "tests/support/formatted_statement.h"

namespace corvex {
namespace {

using support::real_item;
using support::statement_item;
using support::text_item;

std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The binary32 nearest to a decimal text, by the standard library.
std::uint32_t nearest(const char* decimal) {
  float value = 0;
  std::from_chars(decimal, decimal + std::strlen(decimal), value);
  return bits_of(value);
}

// Reads the items from a file holding `records`, under `format`.
void read_records(const std::vector<std::string>& records, const std::string& format,
                  std::vector<statement_item>& items) {
  const support::scratch_dir dir;
  support::open_input(10, dir.file("in.txt"), records);
  support::formatted_read(10, format, items);
  support::close_unit_number(10);
}

float read_real(const std::string& record, const std::string& format) {
  std::vector<statement_item> items = {real_item(-99.0f)};
  read_records({record}, format, items);
  return items[0].real;
}

std::string read_text(const std::string& record, const std::string& format, int length) {
  std::vector<statement_item> items = {text_item(std::string(length, '?'))};
  read_records({record}, format, items);
  return items[0].text;
}

struct value_case {
  const char* format;
  const char* field;
  const char* value;  // the decimal value the field stands for
};

// Test names show the field with its blanks and tabs made visible.
void PrintTo(const value_case& c, std::ostream* os) {
  *os << c.format << "[";
  for (const char* f = c.field; *f != '\0'; ++f) {
    *os << (*f == ' ' ? std::string("_") : *f == '\t' ? std::string("\\t") : std::string(1, *f));
  }
  *os << "]";
}

class NumericInput : public testing::TestWithParam<value_case> {};

TEST_P(NumericInput, ReadsNearestValue) {
  const value_case& c = GetParam();
  EXPECT_EQ(bits_of(read_real(c.field, c.format)), nearest(c.value));
}

INSTANTIATE_TEST_SUITE_P(WorkingText, NumericInput,
                         testing::Values(value_case{"(F8.1)", "   12345", "1234.5"},
                                         value_case{"(F8.1)", " 123.45 ", "123.45"},
                                         value_case{"(F8.1)", "        ", "0"},
                                         value_case{"(F8.1)", " -0.5   ", "-0.5"},
                                         value_case{"(F8.1)", "  1.5E3 ", "1500"},
                                         value_case{"(F8.1)", "    1E5", "10000"},
                                         value_case{"(F8.1)", " 1 2 3   ", "12.3"}));

INSTANTIATE_TEST_SUITE_P(
    Exponents, NumericInput,
    testing::Values(value_case{"(F8.1)", "1.5E", "1.5"}, value_case{"(F8.1)", "1.5-3", "0.0015"},
                    value_case{"(F8.1)", "1.5e+3", "1500"}, value_case{"(F8.1)", "1.5d2", "150"},
                    value_case{"(F8.1)", "1.5E -3", "0.0015"}, value_case{"(F8.1)", "1.5E+", "1.5"},
                    value_case{"(F8.1)", "12+", "1.2"}, value_case{"(F8.1)", "12345E1", "12345"},
                    value_case{"(E10.2)", "12345E1", "1234.5"},
                    value_case{"(F12.1)", "1.E999999", "inf"},
                    value_case{"(F12.1)", "-1.E-999999", "-0"}));

INSTANTIATE_TEST_SUITE_P(SignsAndPoints, NumericInput,
                         testing::Values(value_case{"(F8.1)", "-0", "-0"},
                                         value_case{"(F8.1)", "+.5", "0.5"},
                                         value_case{"(F8.1)", "5.", "5"},
                                         value_case{"(F8.3)", "- 1", "-0.001"},
                                         value_case{"(F9.0)", "  -2.5E-1", "-0.25"}));

// A field cut short by the end of the record reads what is there; a field
// wholly beyond it, and a skip that stops at the end, read as zero.
INSTANTIATE_TEST_SUITE_P(ShortRecords, NumericInput,
                         testing::Values(value_case{"(F8.1)", "", "0"},
                                         value_case{"(F8.1)", "25", "2.5"},
                                         value_case{"(10X,F8.1)", "abc", "0"},
                                         value_case{"(3X,F8.1)", "abc 7.25", "7.25"},
                                         value_case{"(F3.1,F3.1)", "12", "1.2"}));

class BadNumericInput : public testing::TestWithParam<value_case> {};

TEST_P(BadNumericInput, StopsWithBadValue) {
  const value_case& c = GetParam();
  EXPECT_EXIT(read_real(c.field, c.format), testing::ExitedWithCode(2),
              support::runtime_error_line("Bad value during floating point read"));
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, BadNumericInput,
    testing::Values(value_case{"(F8.1)", "+", ""}, value_case{"(F8.1)", "   -   ", ""},
                    value_case{"(F8.1)", ".", ""}, value_case{"(F8.1)", ".E5", ""},
                    value_case{"(F8.1)", "1\t2", ""}, value_case{"(F8.1)", "Inf", ""},
                    value_case{"(F8.1)", "Infinity", ""}, value_case{"(F8.1)", "NaN", ""},
                    value_case{"(F8.1)", "1.5Q3", ""}, value_case{"(F8.1)", "1.5E+-3", ""},
                    value_case{"(F8.1)", "1..5", ""}, value_case{"(F8.1)", "1,5", ""},
                    value_case{"(F8.1)", "1.5E3.0", ""}, value_case{"(F8.1)", "E5", ""},
                    value_case{"(F12.1)", "1.E1000000", ""}));

TEST(NumericInput, EmptyRecordAtEndOfFileIsEndOfFile) {
  EXPECT_EXIT(read_real("1.5", "(/F8.1)"), testing::ExitedWithCode(2),
              support::runtime_error_line("End of file"));
}

// Fields longer than the fixed working buffer are normalised in temporary
// storage, which is released again.
TEST(NumericInput, LongFields) {
  EXPECT_EQ(read_real("1.5" + std::string(397, '0'), "(F400.0)"), 1.5f);
  // No period: the last 340 of the 350 digits are the fraction.
  EXPECT_EQ(read_real("1" + std::string(349, '0'), "(F350.340)"), 1.0e9f);
  EXPECT_EQ(read_real(std::string(300, ' ') + "25", "(F400.0)"), 25.0f);
  EXPECT_EXIT(
      {
        memory_done();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(TextInput, PaddedOrRightmost) {
  // A short record pads the item with blanks.
  EXPECT_EQ(read_text("0123456789", "(A22)", 22), "0123456789            ");
  // A bare A takes the item's length.
  EXPECT_EQ(read_text("abcdefg", "(A)", 5), "abcde");
  // A field wider than the item keeps its rightmost characters.
  EXPECT_EQ(read_text("abcdefg", "(A5)", 3), "cde");
  EXPECT_EQ(read_text("abcdefg", "(A3)", 5), "abc  ");
  EXPECT_EQ(read_text("abcdefg", "(3X,A3)", 3), "def");
  EXPECT_EQ(read_text("abc", "(5X,A3)", 3), "   ");
}

TEST(TextInput, DayAndNameReads) {
  std::vector<statement_item> day = {real_item(-1.0f)};
  read_records({"head", std::string(25, '#') + " 123.45 rest"}, "(/25x,f8.1)", day);
  EXPECT_EQ(bits_of(day[0].real), nearest("123.45"));
  day[0].real = -1.0f;
  read_records({"head", "short second record"}, "(/25x,f8.1)", day);
  EXPECT_EQ(day[0].real, 0.0f);
  std::vector<statement_item> name = {text_item(std::string(22, '?'))};
  read_records({"one", "two", "Dissolved oxygen (mg/L) and more"}, "(//a22)", name);
  EXPECT_EQ(name[0].text, "Dissolved oxygen (mg/L");
}

}  // namespace
}  // namespace corvex
