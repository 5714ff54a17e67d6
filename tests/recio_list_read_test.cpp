// List-directed READs through the statement protocol, on files in a scratch
// directory: the values stored, the records consumed, the outcomes, and the
// fatal stops of bad values with their exact diagnostics.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "recio/list_read.h"
#include "recio/statement.h"
#include "recio/unit.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"

namespace corvex {
namespace {

using records = std::vector<std::string>;

constexpr std::int32_t input_unit = 10;
constexpr std::int32_t value_statement = 67;

// What an item holds before the READ; no input of these tests yields it.
constexpr float untouched_real = -7777.0f;
constexpr std::int32_t untouched_integer = -7777;
constexpr char untouched_char = '?';

std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

std::int32_t statement_unit = input_unit;

void begin_statement(std::int32_t statement) {
  ioparm_block* p = get_ioparm();
  filename = "corvex_series";
  line = statement;
  p->unit = &statement_unit;
  p->unit_kind = 4;
}

void begin_list_read(std::int32_t statement, bool end_branch) {
  begin_statement(statement);
  ioparm->list_format = 1;
  ioparm->end_branch = end_branch ? 1 : 0;
  st_read();
}

int end_read() {
  st_read_done();
  return library_return;
}

// One list-directed READ of REAL items, each starting as untouched_real.
int read_reals(std::vector<float>* items, bool end_branch = true) {
  begin_list_read(value_statement, end_branch);
  for (float& item : *items) transfer_real(&item, 4);
  return end_read();
}

// The same READ of `count` REAL items whose values are not kept.
int check_reals(std::size_t count, bool end_branch = true) {
  begin_list_read(value_statement, end_branch);
  transfer_unused_reals(static_cast<int>(count), 4);
  return end_read();
}

// The ways of checking values that are not kept that this processor offers,
// and a guard that puts the widest one back when a test has forced others.
std::vector<unkept_check_path> offered_paths() {
  std::vector<unkept_check_path> paths;
  const unkept_check_path widest = unkept_path();
  for (const unkept_check_path path : {UNKEPT_ITEMWISE, UNKEPT_SSE2, UNKEPT_AVX2}) {
    if (use_unkept_path(path)) paths.push_back(path);
  }
  use_unkept_path(widest);
  return paths;
}

struct widest_path_afterwards {
  unkept_check_path widest = unkept_path();
  ~widest_path_afterwards() { use_unkept_path(widest); }
};

std::vector<float> untouched_reals(std::size_t count) {
  return std::vector<float>(count, untouched_real);
}

int read_integer(std::int32_t* item, bool end_branch = true) {
  begin_list_read(39, end_branch);
  transfer_integer(item, 4);
  return end_read();
}

int read_text(std::string* item, bool end_branch = true) {
  begin_list_read(51, end_branch);
  transfer_character(item->data(), static_cast<int>(item->size()));
  return end_read();
}

std::string literal_regex(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

class list_read_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (!started) runtime_start();
    started = true;
  }

  void TearDown() override { close_input(); }

  // A READ of `count` REAL items whose values are not kept stops with
  // `message` on `lines`, on every way of checking them.
  void expect_check_stops_on_every_path(const records& lines, std::size_t count,
                                        const char* message) {
    const widest_path_afterwards restore;
    for (const unkept_check_path path : offered_paths()) {
      SCOPED_TRACE("check path " + std::to_string(path));
      use_unkept_path(path);
      open_records(lines);
      EXPECT_EXIT(check_reals(count), ::testing::ExitedWithCode(EXIT_RUNTIME),
                  fatal_stop(value_statement, message));
      close_input();  // the stopped child read from the file handle it shares
    }
  }

  void close_input() {
    if (!open_) return;
    begin_statement(30);
    st_close();
    open_ = false;
  }

  // Connects the input unit to a file of `lines`, each ended by LF (the last
  // one too unless `final_lf` is false).
  void open_records(const records& lines, bool final_lf = true) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      bytes += lines[i];
      if (final_lf || i + 1 < lines.size()) bytes += '\n';
    }
    path_ = dir_.file("values.txt");
    ASSERT_TRUE(support::write_file(path_, bytes));
    begin_statement(21);
    ioparm->file = path_.c_str();
    ioparm->file_len = static_cast<std::int32_t>(path_.size());
    ioparm->status = "old";
    ioparm->status_len = 3;
    st_open();
    open_ = true;
  }

  // The first token of the record that the next READ starts on.
  std::string next_token() {
    std::string text(10, untouched_char);
    if (read_text(&text) != LIBRARY_OK) return "<end of file>";
    return text.substr(0, text.find(' '));
  }

  // The whole standard error of a fatal stop of statement `statement` on the
  // input unit with `message`.
  std::string fatal_stop(int statement, const std::string& message) const {
    return "^" +
           literal_regex("At line " + std::to_string(statement) +
                         " of file corvex_series (Unit 10 \"" + path_ + "\")\n") +
           "Traceback: not available[^\n]*\n" +
           literal_regex("Corvex runtime error: " + message + "\n") + "$";
  }

  support::scratch_dir dir_;
  std::string path_;
  bool open_ = false;
};

// ---------------------------------------------------------------------------
// REAL values. Every form is read as the second of three items in three
// layouts: inside the record after a blank, at the end of its record, and
// between commas; all must give the same value.

struct real_form {
  const char* text;
  std::uint32_t expected;  // bit pattern
};

std::vector<records> real_layouts(const std::string& token) {
  return {{"0 " + token + " 0"}, {"0 " + token, "0"}, {"0," + token + ",0"}};
}

class real_forms : public list_read_test, public ::testing::WithParamInterface<real_form> {};

TEST_P(real_forms, same_value_inside_and_at_the_end_of_a_record) {
  for (const records& lines : real_layouts(GetParam().text)) {
    SCOPED_TRACE(lines[0]);
    open_records(lines);
    std::vector<float> items = untouched_reals(3);
    EXPECT_EQ(read_reals(&items), LIBRARY_OK);
    EXPECT_EQ(bits(items[0]), bits(0.0f));
    EXPECT_EQ(bits(items[1]), GetParam().expected);
    EXPECT_EQ(bits(items[2]), bits(0.0f));
    close_input();
  }
}

INSTANTIATE_TEST_SUITE_P(
    numbers, real_forms,
    ::testing::Values(real_form{"1.5", bits(1.5f)}, real_form{"1.0e5", bits(100000.0f)},
                      real_form{"1.0E+5", bits(100000.0f)}, real_form{"1.0d5", bits(100000.0f)},
                      real_form{"1.0D-5", bits(1.0e-5f)}, real_form{"1.0+5", bits(100000.0f)},
                      real_form{"2.5-3", bits(2.5e-3f)}, real_form{".5", bits(0.5f)},
                      real_form{"5.", bits(5.0f)}, real_form{"+.5E-1", bits(0.05f)},
                      real_form{"-2.35E-03", bits(-2.35e-3f)}, real_form{"0.12D+02", bits(12.0f)},
                      real_form{"0001234", bits(1234.0f)}, real_form{"-0", bits(-0.0f)},
                      // Either side of the midpoint between the largest finite value and 2^128.
                      real_form{"3.40282356e38", 0x7F7FFFFFu},
                      real_form{"3.40282357e38", 0x7F800000u}, real_form{"1e39", 0x7F800000u},
                      real_form{"-1e-50", bits(-0.0f)}, real_form{"1.4e-45", 0x00000001u},
                      // Exact binary32 midpoints round to even; 19 and 20 digits; a
                      // five-digit exponent.
                      real_form{"16777217", 0x4B800000u}, real_form{"16777219", 0x4B800002u},
                      real_form{"0.1", bits(0.1f)},
                      real_form{"1234567890123456789", bits(1234567890123456789.0f)},
                      real_form{"12345678901234567890", bits(12345678901234567890.0f)},
                      real_form{"1.5e00001", bits(15.0f)},
                      // Digits and exponents beyond 64 bits (2^64 + 5, 2^32 + 1).
                      real_form{"18446744073709551621", bits(18446744073709551621.0f)},
                      real_form{"1e4294967297", 0x7F800000u}, real_form{"1e-4294967297", 0u},
                      // Runs of digits around eight, taken eight bytes at a time.
                      real_form{"12345678", bits(12345678.0f)},
                      real_form{"123456789", bits(123456789.0f)},
                      real_form{"0.123456789012", bits(0.123456789012f)},
                      real_form{"1234567812345678", bits(1234567812345678.0f)},
                      real_form{"87654321.87654321", bits(87654321.87654321f)},
                      real_form{"-00000000.00000000", bits(-0.0f)}));

// Whole and fraction digits on either side of eight in all, which the scan
// joins into one word or spreads over two; fractions of eight digits and more;
// exponents of one to four digits.
INSTANTIATE_TEST_SUITE_P(
    digit_counts, real_forms,
    ::testing::Values(
        real_form{"1.2345678", bits(1.2345678f)}, real_form{"12.345678", bits(12.345678f)},
        real_form{"1.23456789", bits(1.23456789f)}, real_form{"1234567.8", bits(1234567.8f)},
        real_form{"1234567.89", bits(1234567.89f)},
        real_form{"1234567.12345678", bits(1234567.12345678f)},
        real_form{"-.12345678", bits(-.12345678f)}, real_form{"-0.65300704", bits(-0.65300704f)},
        real_form{"9.8765432109876E-03", bits(9.8765432109876E-03f)},
        real_form{"4.5e7", bits(4.5e7f)}, real_form{"4.5D-012", bits(4.5e-12f)},
        real_form{"-4.5e+0012", bits(-4.5e12f)}, real_form{"7E+01", bits(70.0f)},
        // Fifteen and sixteen characters: a value's end is looked for within
        // sixteen bytes of its start, ahead of its scan.
        real_form{"-1.234567E+0012", bits(-1.234567e12f)},
        real_form{"-1.2345678E+0012", bits(-1.2345678e12f)},
        // More than 19 digits, which no 64-bit word holds: these two are
        // 60 * 2^64 + 12345 and 3 * 2^64 + 1000 scaled down.
        real_form{"1106804.644422573109305", bits(1106804.644422573109305f)},
        real_form{"55340.232221128655848", bits(55340.232221128655848f)}));

// A number need not hold a digit: it is then zero of its sign.
INSTANTIATE_TEST_SUITE_P(without_digits, real_forms,
                         ::testing::Values(real_form{"-", bits(-0.0f)}, real_form{"+", 0u},
                                           real_form{".", 0u}, real_form{"-.e-3", bits(-0.0f)},
                                           real_form{"-e5", bits(-0.0f)}));

// Infinities and NaNs; the payload of NaN(...) is hexadecimal, its low 23 bits
// kept. A payload with no low bit set still gives a NaN (the quiet bit).
INSTANTIATE_TEST_SUITE_P(
    exceptional, real_forms,
    ::testing::Values(real_form{"Inf", 0x7F800000u}, real_form{"+inf", 0x7F800000u},
                      real_form{"INFINITY", 0x7F800000u}, real_form{"-Infinity", 0xFF800000u},
                      real_form{"-iNf", 0xFF800000u}, real_form{"NaN", 0x7F8EA46Bu},
                      real_form{"-NaN", 0xFF8EA46Bu}, real_form{"nan(12345)", 0x7F812345u},
                      real_form{"NaN(abCDef)", 0x7FABCDEFu},
                      real_form{"NaN(FFFFFFFFFFF)", 0x7FFFFFFFu}, real_form{"NaN()", 0x7FC00000u},
                      real_form{"NaN(0)", 0x7FC00000u}, real_form{"-NaN(800000)", 0xFFC00000u}));

TEST_F(list_read_test, number_longer_than_saved_string_is_converted_whole) {
  // 1 followed by 400 zeros, scaled back by its exponent: saved_string grows
  // from 300 bytes, inside the record and at its end alike.
  const std::string number = "1" + std::string(400, '0') + "e-400";
  for (const records& lines : real_layouts(number)) {
    open_records(lines);
    std::vector<float> items = untouched_reals(3);
    EXPECT_EQ(read_reals(&items), LIBRARY_OK);
    EXPECT_EQ(items[1], 1.0f);
    EXPECT_EQ(items[2], 0.0f);
    close_input();
  }
}

// A number is scanned in the record buffer, which holds older bytes behind a
// shorter record and none behind a record that fills it: the number ends with
// its record either way.
TEST_F(list_read_test, number_at_record_end_ignores_what_the_buffer_holds_behind_it) {
  const std::string fills_buffer = "7" + std::string(1993, ' ') + "-2.5e1";         // 2000 bytes
  const std::string near_buffer_end = "8" + std::string(1988, ' ') + "-12345.678";  // 1999
  open_records({"1 22222222 3", "4 5", "6", fills_buffer, near_buffer_end, "next"});
  for (const std::vector<float>& expected :
       {std::vector<float>{1, 22222222, 3}, {4, 5}, {6}, {7, -25}, {8, -12345.678f}}) {
    std::vector<float> items = untouched_reals(expected.size());
    ASSERT_EQ(read_reals(&items), LIBRARY_OK);
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], expected[i]);
  }
  EXPECT_EQ(next_token(), "next");
}

// A number of a random shape: either sign, 0 to 9 whole digits, 0 to 22
// fraction digits, with or without a period, and an exponent of 1 to 5
// digits (value -12 to 12) or none; every one of them in the range of a
// normal binary32.
std::string random_number(std::mt19937& random) {
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string text = below(2) == 0 ? "-" : "";
  const int whole = below(10);
  const int fraction = below(23);
  for (int i = 0; i < whole; ++i) text += static_cast<char>('0' + below(10));
  if (fraction > 0 || whole == 0 || below(4) == 0) text += '.';
  for (int i = 0; i < (whole == 0 && fraction == 0 ? 1 : fraction); ++i) {
    text += static_cast<char>('0' + below(10));
  }
  if (below(2) == 0) return text;
  const int exponent = below(25) - 12;
  const std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  text += below(2) == 0 ? 'E' : 'e';
  text += exponent < 0 ? "-" : (below(2) == 0 ? "+" : "");
  return text +
         std::string(static_cast<std::size_t>(below(5 - static_cast<int>(digits.size()) + 1)),
                     '0') +
         digits;
}

// Numbers of every shape that the in-record scans take or hand on, thirty to
// a READ over three records, separated by blanks, tabs or a comma: each has
// the value that std::from_chars gives the same text.
TEST_F(list_read_test, numbers_of_random_shapes_have_the_value_of_from_chars) {
  constexpr int reads = 70;
  constexpr int per_read = 30;
  const char* const separators[] = {" ", " ", " ", "  ", ",", " , ", "\t"};
  std::mt19937 random(20261215);
  records lines;
  std::vector<std::string> texts;
  std::vector<std::uint32_t> expected;
  for (int n = 0; n < reads * per_read; ++n) {
    if (n % 10 == 0) lines.emplace_back(random() % 2 == 0 ? "" : " ");
    const std::string text = random_number(random);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    ASSERT_TRUE(error == std::errc{} && end == text.data() + text.size()) << text;
    if (n % 10 != 0) lines.back() += separators[random() % std::size(separators)];
    lines.back() += text;
    texts.push_back(text);
    expected.push_back(bits(value));
  }
  open_records(lines);
  for (int read = 0; read < reads; ++read) {
    std::vector<float> items = untouched_reals(per_read);
    ASSERT_EQ(read_reals(&items), LIBRARY_OK);
    for (int i = 0; i < per_read; ++i) {
      const int n = read * per_read + i;
      EXPECT_EQ(bits(items[static_cast<std::size_t>(i)]), expected[static_cast<std::size_t>(n)])
          << texts[static_cast<std::size_t>(n)];
    }
  }
}

struct bad_value {
  const char* text;
  const char* message;  // for item 2
};

class bad_reals : public list_read_test, public ::testing::WithParamInterface<bad_value> {};

TEST_P(bad_reals, stop_the_run_naming_the_item) {
  const std::string token = GetParam().text;
  for (const records& lines : {records{"0 " + token + " 0"}, records{"0 " + token, "0"}}) {
    SCOPED_TRACE(lines[0]);
    open_records(lines);
    std::vector<float> items = untouched_reals(3);
    EXPECT_EXIT(read_reals(&items), ::testing::ExitedWithCode(EXIT_RUNTIME),
                fatal_stop(value_statement, GetParam().message));
    // The stopped child read from the file handle it shares: a fresh one.
    close_input();
    expect_check_stops_on_every_path(lines, 3, GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    all, bad_reals,
    ::testing::Values(
        bad_value{"1.0E", "Bad real number in item 2 of list input"},
        bad_value{"1.0E+", "Bad real number in item 2 of list input"},
        bad_value{"1.2.3", "Bad real number in item 2 of list input"},
        bad_value{"1;2", "Bad real number in item 2 of list input"},
        bad_value{"12:5", "Bad real number in item 2 of list input"},
        bad_value{"1.5x", "Bad real number in item 2 of list input"},
        bad_value{"e5", "Bad real number in item 2 of list input"},
        bad_value{"1e5.0", "Bad real number in item 2 of list input"},
        bad_value{"1e5e5", "Bad real number in item 2 of list input"},
        bad_value{"1..5", "Bad real number in item 2 of list input"},
        bad_value{"+-", "Bad real number in item 2 of list input"},
        bad_value{"1e+-5", "Bad real number in item 2 of list input"},
        bad_value{"1e5-3", "Bad real number in item 2 of list input"},
        // Numbers too long for the quick scan, bad only at their end.
        bad_value{"123456789012345678901234x", "Bad real number in item 2 of list input"},
        bad_value{"1.23456789012345678901234e5.0", "Bad real number in item 2 of list input"},
        bad_value{"-12345678901234567890123.4.5", "Bad real number in item 2 of list input"},
        // Exponent forms that decimal conversion knows but list input refuses.
        bad_value{"1Q5", "Bad real number in item 2 of list input"},
        bad_value{"2.5q-3", "Bad real number in item 2 of list input"},
        bad_value{"2.5-", "Bad real number in item 2 of list input"},
        bad_value{"2*Inf", "Bad real number in item 2 of list input"},
        bad_value{"Infinit", "Bad infinity in item 2 of list input"},
        bad_value{"-Inx", "Bad infinity in item 2 of list input"},
        bad_value{"Na", "Bad not-a-number in item 2 of list input"},
        bad_value{"NaN(12", "Bad not-a-number in item 2 of list input"},
        bad_value{"NaN(1G)", "Bad not-a-number in item 2 of list input"},
        bad_value{"0*1", "Zero repeat count in item 2 of list input"},
        bad_value{"200000001*1", "Repeat count overflow in item 2 of list input"},
        bad_value{"99999999999999999999*1", "Repeat count overflow in item 2 of list input"}));

// The fault of a bad value is also noted as a code, so that a program's
// diagnostics need not read the message: the failure hook finds it, whether
// the value is read or only checked.
struct value_fault_case {
  const char* name;
  const char* text;
  bool integer;  // the item is an INTEGER
  list_fault fault;
};

void PrintTo(const value_fault_case& c, std::ostream* os) {
  *os << c.name;
}

[[noreturn]] void report_fault(int, const char*) {
  std::fprintf(stderr, "fault %d\n", static_cast<int>(list_state.value_fault));
  std::fflush(stderr);
  std::_Exit(7);
}

// A READ that stops on a bad value, with the failure hook reporting the code.
template <class Read>
void expect_fault(Read read, list_fault fault) {
  EXPECT_EXIT(
      {
        set_failure_hook(report_fault);
        read();
      },
      ::testing::ExitedWithCode(7), "^fault " + std::to_string(fault) + "\n$");
}

class value_faults : public list_read_test,
                     public ::testing::WithParamInterface<value_fault_case> {};

TEST_P(value_faults, reach_the_failure_hook_as_codes) {
  const value_fault_case& c = GetParam();
  const records lines = {std::string(c.integer ? "" : "0 ") + c.text + " 0"};
  open_records(lines);
  if (c.integer) {
    std::int32_t item = untouched_integer;
    expect_fault([&item] { read_integer(&item); }, c.fault);
    return;
  }
  std::vector<float> items = untouched_reals(3);
  expect_fault([&items] { read_reals(&items); }, c.fault);
  close_input();
  const widest_path_afterwards restore;
  for (const unkept_check_path path : offered_paths()) {
    SCOPED_TRACE("check path " + std::to_string(path));
    use_unkept_path(path);
    open_records(lines);
    expect_fault([] { check_reals(3); }, c.fault);
    close_input();  // the stopped child read from the file handle it shares
  }
}

INSTANTIATE_TEST_SUITE_P(
    all, value_faults,
    ::testing::Values(
        value_fault_case{"bad_real", "1.2.3", false, LIST_BAD_REAL},
        value_fault_case{"bad_infinity", "-Inx", false, LIST_BAD_INFINITY},
        value_fault_case{"bad_nan", "NaN(1G)", false, LIST_BAD_NAN},
        value_fault_case{"zero_repeat", "0*1", false, LIST_ZERO_REPEAT},
        value_fault_case{"repeat_overflow", "200000001*1", false, LIST_REPEAT_OVERFLOW},
        value_fault_case{"bad_integer", "12x", true, LIST_BAD_INTEGER},
        value_fault_case{"integer_overflow", "2147483648", true, LIST_INTEGER_OVERFLOW}),
    support::case_name{});

// ---------------------------------------------------------------------------
// Separators, null values, repeat counts, slashes and record ends: the items
// stored and the record the next READ starts on.

struct real_statement {
  records lines;
  std::vector<float> expected;  // untouched_real: the item keeps its value
  const char* next;             // first token of the next READ's record
};

class real_statements : public list_read_test,
                        public ::testing::WithParamInterface<real_statement> {};

TEST_P(real_statements, store_items_and_consume_records) {
  const real_statement& c = GetParam();
  open_records(c.lines);
  std::vector<float> items = untouched_reals(c.expected.size());
  ASSERT_EQ(read_reals(&items), LIBRARY_OK);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(bits(items[i]), bits(c.expected[i])) << "item " << i + 1;
  }
  EXPECT_EQ(next_token(), c.next);
  // Not kept, the values leave the statement at the same place.
  close_input();
  open_records(c.lines);
  ASSERT_EQ(check_reals(c.expected.size()), LIBRARY_OK);
  EXPECT_EQ(next_token(), c.next);
}

constexpr float u = untouched_real;

INSTANTIATE_TEST_SUITE_P(
    all, real_statements,
    ::testing::Values(
        real_statement{{"1.5 2*3.0 , , 4", "next"}, {1.5f, 3.0f, 3.0f, u, 4.0f}, "next"},
        // Values run on over record ends; the rest of the last record is dropped.
        real_statement{{"1 2 3", "4,5", "6 7 8", "next"}, {1, 2, 3, 4, 5, 6}, "next"},
        real_statement{{"", "   ", "\t1\t2\r3 ", "4", "next"}, {1, 2, 3, 4}, "next"},
        // A comma first gives the first item a null value; record ends never do.
        real_statement{{",2 3", "next"}, {u, 2, 3}, "next"},
        real_statement{{"1,", ",3", "next"}, {1, u, 3}, "next"},
        real_statement{{"1,", "", "3", "next"}, {1, 3}, "next"},
        real_statement{{"1 , 2,3 ,4", "next"}, {1, 2, 3, 4}, "next"},
        // Blanks, empty and blank records between two values; a comma that
        // opens the next record is the separator, a second one a null value.
        real_statement{{"1 ", "", "  \t", "2", "next"}, {1, 2}, "next"},
        real_statement{{"1 2\r", "\r", "  \r", "3\r", "next"}, {1, 2, 3}, "next"},
        real_statement{{"1", ", 2", "next"}, {1, 2}, "next"},
        real_statement{{"1  ", ",,2", "next"}, {1, u, 2}, "next"},
        // Before the first value, blank and empty records are passed over as
        // well; a comma after them still gives the first item a null value.
        real_statement{{"   ", "", " 1.5E2 ", " 2", "next"}, {150, 2}, "next"},
        real_statement{{"  ", ",2", "next"}, {u, 2}, "next"},
        real_statement{{"", " ", " /", "next"}, {u, u}, "next"},
        // A repeat count serves the next items, a null one leaves them as they were.
        real_statement{{"3*", "4", "next"}, {u, u, u, 4}, "next"},
        real_statement{{"2*-1.5E2 7", "next"}, {-150, -150, 7}, "next"},
        real_statement{{"2*,5", "next"}, {u, u, 5}, "next"},
        real_statement{{"4*2.5", "next"}, {2.5f, 2.5f}, "next"},
        real_statement{{"200000000*1", "next"}, {1, 1, 1}, "next"},
        // A slash ends the statement: the remaining items keep their values.
        real_statement{{"1.5/", "next"}, {1.5f, u, u}, "next"},
        real_statement{{"1 2*3/4", "next"}, {1, 3, 3, u, u}, "next"},
        real_statement{{"1", "/ 2", "next"}, {1, u, u}, "next"},
        real_statement{{"1  ", "", " /", "next"}, {1, u}, "next"},
        real_statement{{"1 ,/ 2", "next"}, {1, u, u}, "next"},
        // The character after a complete infinity is left to the next item.
        real_statement{{"Infx", "next"}, {std::bit_cast<float>(0x7F800000u)}, "next"},
        real_statement{{"1 2 3", "next"}, {1}, "next"},
        // Records of more than 64 bytes, numbers across each 64-byte step,
        // the statement ending inside the second one and in the next record.
        real_statement{{"  1.2345678E+01 -2.345678E-01 3.45678901 4.5 5.6789012E+03 66666666",
                        "7 8.5", "next"},
                       {12.345678f, -0.2345678f, 3.45678901f, 4.5f, 5678.9012f, 66666666.0f, 7},
                       "next"},
        real_statement{{"1 " + std::string(61, ' ') + "2.5 3", "next"}, {1, 2.5f}, "next"},
        real_statement{{"1 " + std::string(59, '0') + "2.5 3", "next"}, {1, 2.5f}, "next"}));

// ---------------------------------------------------------------------------
// End of file.

TEST_F(list_read_test, end_of_file_before_the_first_value_takes_the_branch) {
  open_records({"", "   "});
  std::vector<float> items = untouched_reals(2);
  EXPECT_EQ(read_reals(&items), LIBRARY_END);
  EXPECT_EQ(bits(items[0]), bits(untouched_real));
  // The unit is past its end: the next READ fails even with the branch.
  EXPECT_EXIT(read_reals(&items), ::testing::ExitedWithCode(EXIT_RUNTIME),
              fatal_stop(value_statement, "Read past ENDFILE record"));
}

TEST_F(list_read_test, empty_file_gives_end_of_file_at_once) {
  open_records({});
  std::int32_t item = untouched_integer;
  EXPECT_EQ(read_integer(&item), LIBRARY_END);
  EXPECT_EQ(item, untouched_integer);
}

TEST_F(list_read_test, end_of_file_at_item_26_of_30_keeps_the_25_values) {
  records lines;
  for (int r = 0; r < 5; ++r) {
    std::string line;
    for (int k = 1; k <= 5; ++k) line += std::to_string(r * 5 + k) + ".5 ";
    lines.push_back(line);
  }
  open_records(lines);
  std::vector<float> items = untouched_reals(30);
  EXPECT_EQ(read_reals(&items), LIBRARY_END);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(items[i], static_cast<float>(i + 1) + 0.5f);
  for (int i = 25; i < 30; ++i) EXPECT_EQ(bits(items[i]), bits(untouched_real));

  close_input();
  open_records(lines);
  items = untouched_reals(30);
  EXPECT_EXIT(read_reals(&items, false), ::testing::ExitedWithCode(EXIT_RUNTIME),
              fatal_stop(value_statement, "End of file"));
  close_input();
  open_records(lines);
  EXPECT_EXIT(check_reals(30, false), ::testing::ExitedWithCode(EXIT_RUNTIME),
              fatal_stop(value_statement, "End of file"));

  close_input();
  open_records(lines);
  EXPECT_EQ(check_reals(30), LIBRARY_END);
}

// The scanner met the end of the file: the next READ is past it.
TEST_F(list_read_test, blank_last_line_without_line_feed_ends_the_values) {
  open_records({"1", "  "}, false);
  std::vector<float> items = untouched_reals(2);
  EXPECT_EQ(read_reals(&items), LIBRARY_END);
  EXPECT_EQ(items[0], 1.0f);
  EXPECT_EQ(bits(items[1]), bits(untouched_real));
  EXPECT_EXIT(read_reals(&items), ::testing::ExitedWithCode(EXIT_RUNTIME),
              fatal_stop(value_statement, "Read past ENDFILE record"));
}

TEST_F(list_read_test, last_line_without_line_feed_ends_the_values) {
  open_records({"1 2"}, false);
  std::vector<float> items = untouched_reals(3);
  EXPECT_EQ(read_reals(&items), LIBRARY_END);
  EXPECT_EQ(items[0], 1.0f);
  EXPECT_EQ(items[1], 2.0f);
  EXPECT_EQ(bits(items[2]), bits(untouched_real));
}

// ---------------------------------------------------------------------------
// REAL items whose values are not kept: the same statements as kept ones, the
// same records consumed, the same outcomes, failures and item numbers.

// Groups of a marker record and the records of `count` values, read by a
// text READ and a value READ each, kept and not kept: both runs must see the
// same markers, outcomes and line numbers. Most values are plain numbers of
// random shapes; in the mixed files the others take the long way (signs as
// exponents, lone signs and periods, infinities and NaNs, numbers longer
// than 64 bytes), between blanks, tabs or commas; in the plain files every
// value is a plain number, between spaces, tabs and CRs (blanks to the
// scanners). Both kinds have empty and blank records, lines ended by CR LF,
// and values behind the last one wanted.
TEST_F(list_read_test, values_not_kept_leave_every_statement_where_kept_values_do) {
  const char* const odd_tokens[] = {"1+5", "2.5-3", "+",   ".",       "-.",      "Inf", "-NaN",
                                    "+.5", "5.e3",  "7E1", "1.5e+07", "nan(12)", "-0"};
  const std::string long_number = "1" + std::string(70, '0') + "e-70";
  const char* const separators[] = {" ", " ", " ", " ", "  ", "\t", ",", " , "};
  // Tabs and CRs inside a record are blanks too.
  const char* const plain_separators[] = {" ", " ", "   ", " \t\r"};
  std::mt19937 random(151226);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain numbers" : "mixed values");
    records lines;
    std::vector<std::size_t> counts;
    for (int group = 0; group < 400; ++group) {
      lines.push_back("G" + std::to_string(group));
      const int count = 1 + below(40);
      counts.push_back(static_cast<std::size_t>(count));
      for (int n = 0; n < count;) {
        if (below(8) == 0) lines.emplace_back(below(2) == 0 ? "" : "   ");
        std::string line(static_cast<std::size_t>(below(3) == 0 ? below(70) : 0), ' ');
        const int on_line = 1 + below(15);
        for (int k = 0; k < on_line && n < count; ++k, ++n) {
          if (k > 0) line += plain ? plain_separators[below(4)] : separators[below(8)];
          const int kind = plain ? 2 : below(20);
          if (kind == 0) {
            line += odd_tokens[below(static_cast<int>(std::size(odd_tokens)))];
          } else if (kind == 1) {
            line += long_number;
          } else {
            line += random_number(random);
          }
        }
        // Values after the last one wanted are dropped with the record.
        if (n == count && below(4) == 0) line += " 1.5 e 2";
        if (below(3) == 0) line += '\r';
        lines.push_back(line);
      }
    }
    auto run = [&](bool kept) {
      std::vector<std::string> seen;
      open_records(lines);
      for (const std::size_t count : counts) {
        seen.push_back(next_token());
        std::vector<float> items = untouched_reals(count);
        seen.push_back(std::to_string(kept ? read_reals(&items) : check_reals(count)));
        seen.push_back("line " + std::to_string(record_line(find_unit(input_unit, 4))));
      }
      seen.push_back(std::to_string(kept ? check_reals(1) : check_reals(1)));
      close_input();
      return seen;
    };
    const std::vector<std::string> kept = run(true);
    EXPECT_EQ(kept.front(), "G0");
    EXPECT_EQ(kept.back(), std::to_string(LIBRARY_END));
    const widest_path_afterwards restore;
    for (const unkept_check_path path : offered_paths()) {
      SCOPED_TRACE("check path " + std::to_string(path));
      use_unkept_path(path);
      EXPECT_EQ(run(false), kept);
    }
  }
}

// Values not kept followed by a kept one in the same READ: the kept item gets
// the next value, wherever in a window the values not kept end. The values
// are their own numbers, of one to three digits, so that the window holds
// from 16 to 32 of them; the second record makes some READs cross a record
// end first.
TEST_F(list_read_test, kept_value_after_values_not_kept_is_the_next_one) {
  std::string first;
  std::string second;
  for (int v = 1; v <= 40; ++v) first += " " + std::to_string(v);
  for (int v = 41; v <= 120; ++v) second += " " + std::to_string(v);
  const widest_path_afterwards restore;
  for (const unkept_check_path path : offered_paths()) {
    SCOPED_TRACE("check path " + std::to_string(path));
    use_unkept_path(path);
    for (int unkept = 1; unkept < 120; ++unkept) {
      SCOPED_TRACE("values not kept: " + std::to_string(unkept));
      open_records({first, second});
      float kept = untouched_real;
      begin_list_read(value_statement, true);
      transfer_unused_reals(unkept, 4);
      transfer_real(&kept, 4);
      ASSERT_EQ(end_read(), LIBRARY_OK);
      EXPECT_EQ(kept, static_cast<float>(unkept + 1));
      close_input();
    }
  }
}

// A comma between two numbers separates them as a blank does, early or late
// in a window (each pair comes after 32 bytes of plain numbers): a check that
// took such a pair for one number would run out of values and meet the end
// of the file.
TEST_F(list_read_test, commas_between_plain_numbers_separate_values_not_kept) {
  std::string pairs = "0";
  for (int k = 0; k < 3; ++k)
    pairs += std::string(" 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5") + (k == 1 ? " -5,6e2" : " 12,34");
  const records lines = {pairs, "9"};
  std::vector<float> items = untouched_reals(32);
  open_records(lines);
  ASSERT_EQ(read_reals(&items), LIBRARY_OK);
  EXPECT_EQ(items.back(), 9.0f);
  close_input();
  const widest_path_afterwards restore;
  for (const unkept_check_path path : offered_paths()) {
    SCOPED_TRACE("check path " + std::to_string(path));
    use_unkept_path(path);
    open_records(lines);
    EXPECT_EQ(check_reals(32), LIBRARY_OK);
    close_input();
  }
}

// Every processor that runs the tests offers the item-by-item path and, on
// this architecture, SSE2; the widest path offered is the one in use.
TEST(unkept_check_paths, widest_offered_is_in_use) {
  const std::vector<unkept_check_path> paths = offered_paths();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), UNKEPT_ITEMWISE);
#if defined(__SSE2__)
  EXPECT_EQ(paths[1], UNKEPT_SSE2);
#endif
  EXPECT_EQ(unkept_path(), paths.back());
}

// A bad value after values that are not kept, in the same record, after
// record ends, or behind a record of more than 64 bytes: the statement stops
// naming the same item either way.
struct late_bad_value {
  records lines;
  std::size_t count;
  const char* message;
};

class late_bad_values : public list_read_test,
                        public ::testing::WithParamInterface<late_bad_value> {};

TEST_P(late_bad_values, name_the_same_item_kept_or_not) {
  const late_bad_value& c = GetParam();
  open_records(c.lines);
  std::vector<float> items = untouched_reals(c.count);
  EXPECT_EXIT(read_reals(&items), ::testing::ExitedWithCode(EXIT_RUNTIME),
              fatal_stop(value_statement, c.message));
  close_input();  // the stopped child read from the file handle it shares
  expect_check_stops_on_every_path(c.lines, c.count, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    all, late_bad_values,
    ::testing::Values(
        late_bad_value{{"x"}, 3, "Bad real number in item 1 of list input"},
        late_bad_value{{"1 2 3 4 5 6 7 8 9 10", "11 12 1.2.3 14"},
                       14,
                       "Bad real number in item 13 of list input"},
        late_bad_value{{"1 2 ", "e5"}, 3, "Bad real number in item 3 of list input"},
        late_bad_value{{"1 2", "", "   ", "1;2"}, 3, "Bad real number in item 3 of list input"},
        late_bad_value{{"1.2345678E+01 2.3456789E+02 3.4567890E+03 4.5678901E+04 "
                        "5.6789012E+05 6.7890123E+06 1e5.0"},
                       7,
                       "Bad real number in item 7 of list input"},
        late_bad_value{
            {std::string(62, ' ') + "1 2.5x"}, 3, "Bad real number in item 2 of list input"},
        late_bad_value{{"1 2*1 0*1"}, 5, "Zero repeat count in item 4 of list input"},
        late_bad_value{{"1 2 Infinit"}, 3, "Bad infinity in item 3 of list input"},
        late_bad_value{{"1 2", "3 +e"}, 4, "Bad real number in item 4 of list input"}));

// ---------------------------------------------------------------------------
// INTEGER items (the console answers).

struct integer_case {
  records lines;
  std::int32_t expected;
  const char* next;
};

class integers : public list_read_test, public ::testing::WithParamInterface<integer_case> {};

TEST_P(integers, read_one_answer) {
  open_records(GetParam().lines);
  std::int32_t item = untouched_integer;
  ASSERT_EQ(read_integer(&item), LIBRARY_OK);
  EXPECT_EQ(item, GetParam().expected);
  EXPECT_EQ(next_token(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    all, integers,
    ::testing::Values(integer_case{{"7", "n"}, 7, "n"}, integer_case{{"  +7", "n"}, 7, "n"},
                      integer_case{{"-7 8", "n"}, -7, "n"}, integer_case{{"007,", "n"}, 7, "n"},
                      integer_case{{"2147483647", "n"}, 2147483647, "n"},
                      integer_case{{"-2147483647", "n"}, -2147483647, "n"},
                      integer_case{{"", "7", "n"}, 7, "n"}, integer_case{{"3*5", "n"}, 5, "n"},
                      integer_case{{"2*-4", "n"}, -4, "n"},
                      integer_case{{"/", "n"}, untouched_integer, "n"},
                      integer_case{{",7", "n"}, untouched_integer, "n"},
                      integer_case{{"2*", "n"}, untouched_integer, "n"}));

class bad_integers : public list_read_test, public ::testing::WithParamInterface<bad_value> {};

TEST_P(bad_integers, stop_the_run_naming_item_1) {
  open_records({GetParam().text});
  std::int32_t item = untouched_integer;
  EXPECT_EXIT(read_integer(&item), ::testing::ExitedWithCode(EXIT_RUNTIME),
              fatal_stop(39, GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    all, bad_integers,
    ::testing::Values(bad_value{"7.0", "Bad integer for item 1 in list input"},
                      bad_value{"7x", "Bad integer for item 1 in list input"},
                      bad_value{"x", "Bad integer for item 1 in list input"},
                      bad_value{"+", "Bad integer for item 1 in list input"},
                      bad_value{"- 3", "Bad integer for item 1 in list input"},
                      bad_value{"2*x", "Bad integer for item 1 in list input"},
                      bad_value{"2*+7x", "Bad integer for item 1 in list input"},
                      bad_value{"2147483648", "Integer overflow while reading item 1"},
                      bad_value{"-2147483648", "Integer overflow while reading item 1"},
                      bad_value{"99999999999", "Integer overflow while reading item 1"},
                      bad_value{"0*3", "Zero repeat count in item 1 of list input"}));

TEST_F(list_read_test, end_of_console_input_without_branch_stops_the_run) {
  open_records({"", " "});
  std::int32_t item = untouched_integer;
  EXPECT_EXIT(read_integer(&item, false), ::testing::ExitedWithCode(EXIT_RUNTIME),
              fatal_stop(39, "End of file"));
}

// ---------------------------------------------------------------------------
// CHARACTER items (the single-item reads that consume records).

struct text_case {
  records lines;
  const char* expected;  // ten characters
  const char* next;
};

class texts : public list_read_test, public ::testing::WithParamInterface<text_case> {};

TEST_P(texts, read_one_item_of_ten) {
  open_records(GetParam().lines);
  std::string item(10, untouched_char);
  ASSERT_EQ(read_text(&item), LIBRARY_OK);
  EXPECT_EQ(item, GetParam().expected);
  EXPECT_EQ(next_token(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    all, texts,
    ::testing::Values(text_case{{"   Box_1 12.5", "n"}, "Box_1     ", "n"},
                      text_case{{"", "", " \t\r", "x", "n"}, "x         ", "n"},
                      text_case{{"ABCDEFGHIJKLM", "n"}, "ABCDEFGHIJ", "n"},
                      text_case{{"'it''s up' more", "n"}, "it's up   ", "n"},
                      text_case{{"\"a'b\"\"c\"", "n"}, "a'b\"c     ", "n"},
                      text_case{{"12abc", "n"}, "12abc     ", "n"},
                      text_case{{"ab'c,d", "n"}, "ab'c      ", "n"},
                      text_case{{"\tx1\ty", "n"}, "x1        ", "n"},
                      text_case{{" ab/c", "n"}, "ab        ", "n"},
                      text_case{{"2*'q r'", "n"}, "q r       ", "n"},
                      text_case{{"12*x/y", "n"}, "x         ", "n"},
                      // An open quote runs on over record ends, which it drops.
                      text_case{{"'abc", "de f", "gh'ij", "n"}, "abcde fgh ", "n"},
                      text_case{{"3*", "n"}, "??????????", "n"},
                      text_case{{",x", "n"}, "??????????", "n"},
                      text_case{{"/x", "n"}, "??????????", "n"}));

TEST_F(list_read_test, unclosed_quote_at_end_of_file_ends_the_value) {
  open_records({"'abc", "def"});
  std::string item(10, untouched_char);
  EXPECT_EQ(read_text(&item), LIBRARY_OK);
  EXPECT_EQ(item, "abcdef    ");
  EXPECT_EQ(read_text(&item), LIBRARY_END);
}

TEST_F(list_read_test, long_value_is_taken_whole) {
  // Longer than saved_string's first 300 bytes, so it grows twice.
  std::string value;
  for (int i = 0; i < 700; ++i) value += static_cast<char>('a' + i % 26);
  open_records({value + " tail", "n"});
  std::string item(700, untouched_char);
  ASSERT_EQ(read_text(&item), LIBRARY_OK);
  EXPECT_EQ(item, value);
  EXPECT_EQ(list_state.saved_length, 0);  // released at the statement end
  EXPECT_EQ(next_token(), "n");
}

TEST_F(list_read_test, repeated_text_serves_items_across_statement_end) {
  open_records({"3*ab", "n"});
  begin_list_read(51, true);
  std::string first(4, untouched_char);
  std::string second(1, untouched_char);
  transfer_character(first.data(), 4);
  transfer_character(second.data(), 1);
  ASSERT_EQ(end_read(), LIBRARY_OK);
  EXPECT_EQ(first, "ab  ");
  EXPECT_EQ(second, "a");
  // The third repetition is dropped with the statement.
  EXPECT_EQ(next_token(), "n");
}

}  // namespace
}  // namespace corvex
