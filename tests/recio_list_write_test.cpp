// List-directed WRITEs through the statement protocol: the records that reach
// a file in a scratch directory, and the console.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "recio/statement.h"
#include "tests/support/files.h"
#include "tests/support/os_text.h"

namespace corvex {
namespace {

// One item of a list-directed WRITE.
struct item {
  // Selects which of the three fields below holds the value. The helper functions fill the other
  // two with zero or an empty string, and list_write reads only the field that matches.
  int type;
  std::int32_t integer;
  float real;
  std::string text;
};

item integer(std::int32_t value) {
  return {TYPE_INTEGER, value, 0.0f, {}};
}
item real(float value) {
  return {TYPE_REAL, 0, value, {}};
}
// Builds a REAL from its bit pattern, for values that are awkward or impossible to write as a
// float literal: infinities, particular NaNs and the smallest subnormal.
item real_bits(std::uint32_t bits) {
  return real(std::bit_cast<float>(bits));
}
item text(const std::string& value) {
  return {TYPE_CHARACTER, 0, 0.0f, value};
}

constexpr std::int32_t output_unit = 20;
// The block stores a pointer to the unit number, not the number, so it needs storage that outlives
// begin_statement. The address of the parameter would dangle by the time st_write or st_close
// reads it.
std::int32_t statement_unit = output_unit;

// Does the part common to OPEN, WRITE and CLOSE. The caller then sets the fields of its own
// statement and makes the st_ call. Those fields have to come after this function, since
// get_ioparm hands out a cleared block.
void begin_statement(std::int32_t number, std::int32_t statement) {
  // Keeps runtime_start to one call from here per process, however many tests and statements run.
  static bool started = false;
  if (!started) runtime_start();
  started = true;
  ioparm_block* p = get_ioparm();
  filename = "corvex_series";
  line = statement;
  statement_unit = number;
  p->unit = &statement_unit;
  p->unit_kind = 4;
}

// Runs one whole WRITE: set-up, one transfer per item between st_write and st_write_done, then the
// status. An empty list makes no transfer and still produces a record. The items are taken by
// value because the transfer calls get addresses inside them.
int list_write(std::int32_t number, std::vector<item> items) {
  begin_statement(number, 57);
  ioparm->list_format = 1;
  st_write();
  for (item& i : items) {
    if (i.type == TYPE_INTEGER) transfer_integer(&i.integer, 4);
    if (i.type == TYPE_REAL) transfer_real(&i.real, 4);
    if (i.type == TYPE_CHARACTER)
      transfer_character(i.text.data(), static_cast<int>(i.text.size()));
  }
  st_write_done();
  return library_return;
}

// The bytes of a file written by one list-directed WRITE per item list.
std::string written(const std::vector<std::vector<item>>& statements) {
  // Has to live until read_file has returned, so it is declared before everything that uses the
  // path.
  const support::scratch_dir dir;
  const std::string path = dir.file("console.txt");
  begin_statement(output_unit, 22);
  ioparm->file = path.c_str();
  ioparm->file_len = static_cast<std::int32_t>(path.size());
  ioparm->status = "replace";
  // The length of "replace". Texts go into the block as pointer and length, so the two must change
  // together.
  ioparm->status_len = 7;
  st_open();
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns a
  // string.
  for (const std::vector<item>& items : statements) EXPECT_EQ(list_write(output_unit, items), 0);
  begin_statement(output_unit, 30);
  // The unit is closed before the file is read back, so the comparison sees the complete output.
  st_close();
  return support::read_file(path);
}

// ---------------------------------------------------------------------------
// REAL items: the shortest digits, placed without an exponent for decimal
// exponents from -6 to 6.

struct real_case {
  item value;
  const char* expected;
};

class real_items : public ::testing::TestWithParam<real_case> {};

TEST_P(real_items, are_written_in_shortest_form_after_the_leading_blank) {
  // The inner braces make one statement of one item. The leading blank and the CR LF are added
  // here, so the tables hold only the number.
  EXPECT_EQ(written({{GetParam().value}}), std::string(" ") + GetParam().expected + "\r\n");
}

// Both limits of the plain form are covered: 1234567 has exponent 6 and stays plain, 10000000 has
// exponent 7 and becomes 1.E+7. Below one, 0.000001 is still plain and 0.0000001 turns into 1.E-7.
INSTANTIATE_TEST_SUITE_P(
    worked_examples, real_items,
    ::testing::Values(
        real_case{real(1.5f), "1.5"}, real_case{real(365.0f), "365."}, real_case{real(0.5f), "0.5"},
        real_case{real(0.1f), "0.1"}, real_case{real(100.0f), "100."},
        real_case{real(999999.9f), "999999.9"}, real_case{real(1234567.0f), "1234567."},
        real_case{real(10000000.0f), "1.E+7"}, real_case{real(12345678.0f), "1.2345678E+7"},
        real_case{real(0.000001f), "0.000001"}, real_case{real(0.0000001f), "1.E-7"},
        real_case{real(0.0f), "0."}, real_case{real(-2.5f), "-2.5"},
        real_case{real(1.0f / 3.0f), "0.33333334"}, real_case{real(3.14159274f), "3.1415927"}));

// Negative zero keeps its sign, while a NaN with the sign bit set (0xFF8EA46B) is still written as
// plain NaN.
INSTANTIATE_TEST_SUITE_P(
    edges, real_items,
    ::testing::Values(
        real_case{real(-0.0f), "-0."}, real_case{real(9999999.0f), "9999999."},
        real_case{real(1000000.0f), "1000000."}, real_case{real(0.00000123f), "0.00000123"},
        real_case{real(0.0000015f), "0.0000015"}, real_case{real(1.5e-7f), "1.5E-7"},
        real_case{real(-1.0e10f), "-1.E+10"}, real_case{real(123456.7f), "123456.7"},
        real_case{real_bits(0x00000001u), "1.E-45"},
        real_case{real_bits(0x7F7FFFFFu), "3.4028235E+38"},
        real_case{real_bits(0x7F800000u), "+Inf"}, real_case{real_bits(0xFF800000u), "-Inf"},
        real_case{real_bits(0x7FC00000u), "NaN"}, real_case{real_bits(0xFF8EA46Bu), "NaN"}));

// The digits of a written REAL without sign, point and exponent, and without
// leading and trailing zeros: its significant digits.
std::string significant_digits(const std::string& written_text) {
  std::string digits;
  for (const char c : written_text) {
    // Stops before the exponent, whose digits are not significant: "1.5E-7" gives "15", and
    // "0.00000123" gives "123" once the zeros are stripped.
    if (c == 'E' || c == 'e') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  const std::size_t last = digits.find_last_not_of('0');
  return digits.substr(first, last - first + 1);
}

// The decimal exponent of the first significant digit.
int decimal_exponent(const char* scientific) {
  // Needs a text with an 'e', which the scientific format of to_chars supplies for finite values.
  // From "1.5e-07" atoi reads "-07" and returns -7.
  const char* e = std::strchr(scientific, 'e');
  return std::atoi(e + 1);
}

TEST(real_items_sweep, read_back_exactly_with_the_fewest_digits) {
  // Finite values across the whole range, both signs, in one record.
  std::vector<item> items;
  // The odd step makes b alternate between odd and even, so the signs alternate too. Starting at 1
  // leaves out zero, and the bound, the pattern of infinity, keeps every value finite. That gives
  // 32648 items.
  for (std::uint64_t b = 1; b < 0x7F800000u; b += 65521) {
    items.push_back(real_bits(static_cast<std::uint32_t>(b) | (b % 2 == 0 ? 0x80000000u : 0u)));
  }
  const std::string bytes = written({items});
  ASSERT_GE(bytes.size(), 3u);
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  std::size_t at = 1;  // after the leading blank
  for (const item& i : items) {
    // A blank ends each field but the last, which ends at the CR.
    std::size_t end = bytes.find_first_of(" \r", at);
    const std::string field = bytes.substr(at, end - at);
    at = end + 1;
    float back = 0;
    const auto parsed = std::from_chars(field.data(), field.data() + field.size(), back);
    // Demands that the whole field was parsed, so stray characters behind a valid number fail.
    ASSERT_EQ(parsed.ptr, field.data() + field.size()) << field;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(i.real)) << field;

    // to_chars writes no terminator. One byte is held back for the NUL that the two helpers need.
    char shortest[32];
    *std::to_chars(shortest, shortest + sizeof shortest - 1, std::abs(i.real),
                   std::chars_format::scientific)
         .ptr = '\0';
    // Only the number of digits is compared: the exact read-back above already proves the value,
    // and two texts of equal length may both read back to it.
    EXPECT_EQ(significant_digits(field).size(), significant_digits(shortest).size()) << field;
    const int n = decimal_exponent(shortest);
    EXPECT_EQ(field.find('E') != std::string::npos, n < -6 || n > 6) << field;
  }
}

// ---------------------------------------------------------------------------
// Items of one statement: one record, a blank first, a blank between items
// except between two CHARACTER items.

struct statement_case {
  std::vector<item> items;
  const char* expected;  // the record without its CR LF
};

class statements : public ::testing::TestWithParam<statement_case> {};

TEST_P(statements, make_one_record) {
  // Here the expected text carries its own leading blank, unlike in real_case, because the
  // statement without items produces a record with no blank at all.
  EXPECT_EQ(written({GetParam().items}), std::string(GetParam().expected) + "\r\n");
}

// "x", 2, "y", "z" gives " x 2 yz": the blank is dropped only where both neighbours are CHARACTER.
// Blanks inside the texts survive, so "ab  " and " cd " join with three blanks between the words.
INSTANTIATE_TEST_SUITE_P(
    all, statements,
    ::testing::Values(
        statement_case{{text("what variable?")}, " what variable?"},
        statement_case{{text("what sediment variable?")}, " what sediment variable?"},
        statement_case{{text("variable"), integer(7), text("requested")}, " variable 7 requested"},
        statement_case{{text("variable"), integer(-3), text("requested")},
                       " variable -3 requested"},
        statement_case{{text("variable"), integer(0), text("requested")}, " variable 0 requested"},
        statement_case{{text("sediment variable"), integer(12), text("requested")},
                       " sediment variable 12 requested"},
        statement_case{{text("ab"), text("cd")}, " abcd"},
        statement_case{{text("ab  "), text(" cd ")}, " ab   cd "},
        statement_case{{integer(std::numeric_limits<std::int32_t>::min())}, " -2147483648"},
        statement_case{{integer(std::numeric_limits<std::int32_t>::max())}, " 2147483647"},
        statement_case{{integer(1), integer(-20), real(3.0f)}, " 1 -20 3."},
        statement_case{{real(1.5f), text("x"), real(2.0f)}, " 1.5 x 2."},
        statement_case{{text("x"), integer(2), text("y"), text("z")}, " x 2 yz"},
        statement_case{{}, ""}));

TEST(list_write, every_statement_starts_its_own_record_with_a_blank) {
  EXPECT_EQ(written({{text("day")}, {real(365.0f)}, {integer(2), integer(3)}}),
            " day\r\n 365.\r\n 2 3\r\n");
}

TEST(list_write, default_unit_writes_to_standard_output) {
  ::testing::internal::CaptureStdout();
  // Unit -1 is written without an OPEN before it, and both records must arrive in order in the
  // captured output.
  EXPECT_EQ(list_write(-1, {text("what variable?")}), 0);
  EXPECT_EQ(list_write(-1, {real(1.5f)}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            support::as_captured(" what variable?\r\n 1.5\r\n"));
}

}  // namespace
}  // namespace corvex
