// The record model through the statement protocol: which bytes make each input
// record, the end-of-file states, and the bytes of output records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "recio/statement.h"
#include "tests/support/files.h"
#include "tests/support/formatted_statement.h"
#include "tests/support/os_text.h"
#include "tests/support/record_statement.h"

namespace corvex {
namespace {

using support::close_record_unit;
using support::literal_regex;
using support::open_record_unit;
using support::read_chars;
using support::read_field;
using support::read_file;
using support::read_nothing;
using support::scratch_dir;
using support::write_file;
using support::write_texts;

constexpr std::int32_t input_unit = 10;
constexpr std::int32_t output_unit = 11;

const char* const traceback_line =
    "Traceback: not available, build with call-trace recording to see one\n";

std::string unit_location(int statement, std::int32_t number, const std::string& path) {
  return "At line " + std::to_string(statement) + " of file corvex_series (Unit " +
         std::to_string(number) + " \"" + path + "\")\n";
}

std::string fatal_text(const std::string& location, const std::string& message) {
  return "^" +
         literal_regex(location + traceback_line + "Corvex runtime error: " + message + "\n") + "$";
}

class input_file : public ::testing::Test {
 protected:
  void connect(const std::string& bytes) {
    ASSERT_TRUE(write_file(path, bytes));
    open_record_unit(input_unit, path, "old");
    ASSERT_EQ(library_return, LIBRARY_OK);
  }
  void TearDown() override { close_record_unit(input_unit); }
  unit* connected() { return find_unit(input_unit, 4); }

  scratch_dir dir;
  std::string path = dir.file("kpr_snp.opt");
};

// Every record of a file, read one READ at a time until a READ reports the
// end, and the end-of-file state that end left behind.
struct record_case {
  const char* label;
  std::string bytes;
  std::vector<std::string> records;
  endfile_state after_end;
};

const std::string long_line(40000, 'x');
const std::string buffer_less_one(16383, 'y');

// Lines of every length from 0 to 130 bytes, CR LF and LF ended, over 700 KB,
// the last one without its LF: the file is read in large chunks, so lines are
// split by the chunk ends, and behind the last chunk's bytes the buffer still
// holds LFs of earlier lines.
record_case lines_across_read_chunks() {
  record_case c{"lines_across_read_chunks", "", {}, AT_ENDFILE};
  for (int i = 0; c.bytes.size() < 700000; ++i) {
    std::string line(static_cast<std::size_t>(i * 37 % 131), static_cast<char>('a' + i % 26));
    c.bytes += line + (i % 3 == 0 ? "\n" : "\r\n");
    c.records.push_back(std::move(line));
  }
  c.bytes += "tail";
  c.records.emplace_back("tail");
  return c;
}

const record_case record_cases[] = {
    {"lf", "one\ntwo\n", {"one", "two"}, AFTER_ENDFILE},
    {"cr_lf", "one\r\ntwo\r\n", {"one", "two"}, AFTER_ENDFILE},
    {"final_line_without_lf", "one\ntwo", {"one", "two"}, AT_ENDFILE},
    {"final_cr_without_lf_is_data", "one\r", {"one\r"}, AT_ENDFILE},
    {"cr_inside_a_line_is_data", "a\rb\r\n", {"a\rb"}, AFTER_ENDFILE},
    {"blank_lines", "\n\r\n\nz\n", {"", "", "", "z"}, AFTER_ENDFILE},
    {"empty_file", "", {}, AFTER_ENDFILE},
    {"line_longer_than_the_stream_buffer",
     long_line + "\r\ntail\n",
     {long_line, "tail"},
     AFTER_ENDFILE},
    // The CR fills the stream buffer and the LF comes in the next piece.
    {"cr_and_lf_in_different_pieces",
     buffer_less_one + "\r\nz\n",
     {buffer_less_one, "z"},
     AFTER_ENDFILE},
    lines_across_read_chunks(),
};

class record_reader : public input_file, public ::testing::WithParamInterface<record_case> {};

// The record in the buffer ends with the stop byte that the list scanner
// takes for the record end; the empty record at the end of the file too.
void expect_stop_byte(const unit* u) {
  ASSERT_NE(u->record, nullptr);
  EXPECT_EQ(u->record[u->record_length], record_stop_byte) << u->record_length;
}

TEST_P(record_reader, yields_each_line_without_its_terminator) {
  const record_case& c = GetParam();
  connect(c.bytes);
  std::vector<std::string> records;
  std::string text;
  while (read_chars(input_unit, &text) == LIBRARY_OK) {
    records.push_back(text);
    expect_stop_byte(connected());
    ASSERT_LE(records.size(), c.records.size() + 1);
  }
  expect_stop_byte(connected());
  EXPECT_EQ(library_return, LIBRARY_END);
  EXPECT_EQ(records, c.records);
  EXPECT_EQ(connected()->endfile, c.after_end);
}

INSTANTIATE_TEST_SUITE_P(files, record_reader, ::testing::ValuesIn(record_cases),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

// After the first reported end, READs with an end-of-file branch report the end
// again while the unit is AT_ENDFILE, and then stop at "Read past ENDFILE record".
struct end_case {
  const char* label;
  const char* bytes;
  int ends_reported;
};

const end_case end_cases[] = {
    {"end_met_by_the_item", "a\n", 1},
    {"end_met_by_the_record_read", "a", 2},
    {"empty_file", "", 1},
};

class end_of_file : public input_file, public ::testing::WithParamInterface<end_case> {};

TEST_P(end_of_file, is_reported_then_reading_past_it_stops_the_run) {
  const end_case& c = GetParam();
  connect(c.bytes);
  std::string text;
  if (c.bytes[0] != '\0') {
    ASSERT_EQ(read_chars(input_unit, &text), LIBRARY_OK);
  }
  for (int i = 0; i < c.ends_reported; ++i) {
    EXPECT_EQ(read_chars(input_unit, &text), LIBRARY_END) << "end " << i + 1;
  }
  EXPECT_EQ(connected()->endfile, AFTER_ENDFILE);
  EXPECT_EXIT(read_chars(input_unit, &text, true, 52), ::testing::ExitedWithCode(2),
              fatal_text(unit_location(52, input_unit, path), "Read past ENDFILE record"));
}

INSTANTIATE_TEST_SUITE_P(files, end_of_file, ::testing::ValuesIn(end_cases),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

TEST_F(input_file, end_without_branch_stops_the_run_naming_the_unit) {
  connect("1.5\n");
  std::string text;
  ASSERT_EQ(read_chars(input_unit, &text), LIBRARY_OK);
  EXPECT_EXIT(read_chars(input_unit, &text, false, 67), ::testing::ExitedWithCode(2),
              fatal_text(unit_location(67, input_unit, path), "End of file"));
}

TEST_F(input_file, read_without_items_reports_the_end_only_on_the_end_record) {
  connect("a\n");
  EXPECT_EQ(read_nothing(input_unit), LIBRARY_OK);
  EXPECT_EQ(connected()->endfile, NO_ENDFILE);
  EXPECT_EQ(read_nothing(input_unit), LIBRARY_END);
  EXPECT_EQ(connected()->endfile, AFTER_ENDFILE);
}

// A statement's block starts cleared, whatever the last statement that used
// it left there; only the saved state of the enclosing statement is set.
TEST(statement_block, every_statement_starts_from_a_cleared_block) {
  for (int round = 0; round < 2; ++round) {
    ioparm_block* const block = get_ioparm();
    const ioparm_block saved = *block;
    std::memset(static_cast<void*>(block), 0xA5, sizeof *block);
    block->prev = saved.prev;
    block->saved_current_unit = saved.saved_current_unit;
    block->saved_filename = saved.saved_filename;
    block->saved_line = saved.saved_line;
    library_end();
  }
  ioparm_block* const block = get_ioparm();
  ioparm_block expected{};
  expected.saved_filename = filename;
  expected.saved_line = line;
  expected.saved_current_unit = current_unit;
  EXPECT_EQ(std::memcmp(block, &expected, sizeof expected), 0);
  library_end();
}

TEST_F(input_file, each_read_starts_on_a_fresh_record) {
  connect("abcdef\nghi\n");
  std::string text;
  ASSERT_EQ(read_field(input_unit, &text, 2), LIBRARY_OK);
  EXPECT_EQ(text, "ab");
  ASSERT_EQ(read_field(input_unit, &text, 2), LIBRARY_OK);
  EXPECT_EQ(text, "gh");
}

TEST_F(input_file, short_field_gets_what_the_record_has) {
  connect("abc\n\n");
  std::string text;
  ASSERT_EQ(read_field(input_unit, &text, 5), LIBRARY_OK);
  EXPECT_EQ(text, "abc  ");
  ASSERT_EQ(read_field(input_unit, &text, 5), LIBRARY_OK);
  EXPECT_EQ(text, "     ");
  EXPECT_EQ(read_field(input_unit, &text, 5), LIBRARY_END);
  EXPECT_EQ(connected()->endfile, AFTER_ENDFILE);
}

// The characters of next_list_char within one statement: the bytes of each
// record, one end mark (10 after a terminated record, -1 after one that ended
// with the file), and -1 once the file has ended.
struct list_char_case {
  const char* label;
  const char* bytes;
  std::vector<int> codes;
};

const list_char_case list_char_cases[] = {
    {"terminated", "ab\r\n\ncd\n", {'a', 'b', 10, 10, 'c', 'd', 10, -1, -1}},
    {"final_line_without_lf", "ab\ncd", {'a', 'b', 10, 'c', 'd', -1, -1}},
    {"high_bytes", "\xff\x80\n", {255, 128, 10, -1}},
};

class list_chars : public input_file, public ::testing::WithParamInterface<list_char_case> {};

TEST_P(list_chars, give_each_record_then_its_end_mark) {
  const list_char_case& c = GetParam();
  connect(c.bytes);
  std::int32_t number = input_unit;
  ioparm_block* p = get_ioparm();
  p->unit = &number;
  p->unit_kind = 4;
  p->end_branch = 1;
  st_read();
  std::vector<int> codes;
  for (std::size_t i = 0; i < c.codes.size(); ++i) codes.push_back(next_list_char());
  st_read_done();
  EXPECT_EQ(codes, c.codes);
}

INSTANTIATE_TEST_SUITE_P(files, list_chars, ::testing::ValuesIn(list_char_cases),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

class output_file : public ::testing::Test {
 protected:
  void SetUp() override { open_record_unit(output_unit, path, "unknown", 22); }
  void TearDown() override {
    if (find_unit(output_unit, 4) != nullptr) close_record_unit(output_unit);
  }
  std::string closed_contents() {
    close_record_unit(output_unit);
    return read_file(path);
  }
  // A WRITE whose record is built by `build` with the record operations.
  template <typename Build>
  void write_with(Build build) {
    std::int32_t number = output_unit;
    ioparm_block* p = get_ioparm();
    p->unit = &number;
    p->unit_kind = 4;
    st_write();
    build();
    st_write_done();
    ASSERT_EQ(library_return, LIBRARY_OK);
  }
  static void put(const std::string& text) {
    char* room = write_block(static_cast<std::int32_t>(text.size()));
    ASSERT_NE(room, nullptr);
    text.copy(room, text.size());
  }

  scratch_dir dir;
  std::string path = dir.file("corvex_series.wqopt");
};

TEST_F(output_file, records_end_in_cr_lf) {
  ASSERT_EQ(write_texts(output_unit, {"ab", "cd"}), LIBRARY_OK);
  ASSERT_EQ(write_texts(output_unit, {}), LIBRARY_OK);
  const std::string row(310, '7');
  ASSERT_EQ(write_texts(output_unit, {row}), LIBRARY_OK);
  EXPECT_EQ(closed_contents(), "abcd\r\n\r\n" + row + "\r\n");
}

TEST_F(output_file, skips_and_tabs_place_text_without_trailing_blanks) {
  write_with([] {
    put("a");
    move_character_position(3, false);  // 3X
    put("b");
    move_character_position(4, false);  // a skip at the end adds nothing
  });
  write_with([] {
    put("abcdef");
    move_character_position(2, true);  // T2
    put("X");
    move_character_position(10, true);  // T10 past the end: nothing
  });
  write_with([] {
    move_character_position(-5, false);  // before column 1: column 1
    put("z");
  });
  EXPECT_EQ(closed_contents(), "a   b\r\naXcdef\r\nz\r\n");
}

TEST_F(output_file, record_buffer_grows_from_2000_by_doubling_and_is_reused) {
  struct step {
    std::size_t length;
    std::int32_t capacity;
  };
  const step steps[] = {{1, 2000}, {2000, 2000}, {2001, 4000}, {4001, 8000}, {20000, 20000}};
  for (const step& s : steps) {
    ASSERT_EQ(write_texts(output_unit, {std::string(s.length, 'r')}), LIBRARY_OK);
    EXPECT_EQ(find_unit(output_unit, 4)->record_capacity, s.capacity) << s.length;
  }
  const char* buffer = find_unit(output_unit, 4)->record;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(write_texts(output_unit, {"short"}), LIBRARY_OK);
  EXPECT_EQ(find_unit(output_unit, 4)->record, buffer);
}

// Records are seen where the stream holds them, or copied into the record
// buffer: the buffer is never replaced for records that fit it.
TEST_F(input_file, record_buffer_is_reused_for_every_record) {
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += std::string(static_cast<std::size_t>(i % 50), 'v') + "\n";
  connect(bytes);
  std::string text;
  ASSERT_EQ(read_chars(input_unit, &text), LIBRARY_OK);
  const char* buffer = connected()->record_buffer;
  EXPECT_EQ(connected()->record_capacity, 2000);
  while (read_chars(input_unit, &text) == LIBRARY_OK) {
    ASSERT_EQ(connected()->record_buffer, buffer);
  }
}

// A record longer than the connection's record length stops the run.
TEST_F(output_file, output_record_longer_than_recl_stops_the_run) {
  find_unit(output_unit, 4)->recl = 8;
  EXPECT_EXIT(write_texts(output_unit, {"12345", "6789"}, 113), ::testing::ExitedWithCode(2),
              fatal_text(unit_location(113, output_unit, path),
                         "Writing more data than the record size (RECL)"));
}

TEST_F(input_file, input_record_longer_than_recl_stops_the_run) {
  connect("123456789\n");
  connected()->recl = 8;
  std::string text;
  EXPECT_EXIT(read_chars(input_unit, &text, true, 55), ::testing::ExitedWithCode(2),
              fatal_text(unit_location(55, input_unit, path),
                         "Reading more data than the record size (RECL)"));
}

// An item whose type does not fit its data edit stops the run with a format
// error naming both types and the item's number.
struct type_mismatch_case {
  const char* label;
  const char* format;
  bool real_item;
  const char* message;
};

const type_mismatch_case type_mismatch_cases[] = {
    {"real_for_a_text_edit", "(a5,a5)", true,
     "Expected CHARACTER for item 2 in formatted transfer, got REAL. The A edit descriptor "
     "takes only CHARACTER items."},
    {"text_for_a_real_edit", "(a5,f5.1)", false,
     "Expected REAL for item 2 in formatted transfer, got CHARACTER"},
};

class type_mismatch : public output_file,
                      public ::testing::WithParamInterface<type_mismatch_case> {};

TEST_P(type_mismatch, stops_with_a_format_error) {
  const type_mismatch_case& c = GetParam();
  std::vector<support::statement_item> items = {support::text_item("first")};
  items.push_back(c.real_item ? support::real_item(1.5f) : support::text_item("x"));
  EXPECT_EXIT(support::formatted_write(output_unit, c.format, items), ::testing::ExitedWithCode(2),
              literal_regex(std::string("Corvex runtime error: ") + c.message + "\n"));
}

INSTANTIATE_TEST_SUITE_P(items, type_mismatch, ::testing::ValuesIn(type_mismatch_cases),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

#ifndef _WIN32
// Standard output replaced for the length of one test: by one end of a
// socket pair that keeps the bytes of every write apart as one message, or by
// a device that refuses every write.
class console_output : public ::testing::Test {
 protected:
  void TearDown() override {
    if (saved_ >= 0) dup2(saved_, STDOUT_FILENO);
    if (saved_ >= 0) close(saved_);
    for (const int fd : pair_) {
      if (fd >= 0) close(fd);
    }
  }
  // Standard output becomes one end of a packet socket pair.
  void capture_writes() {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair_), 0);
    saved_ = dup(STDOUT_FILENO);
    ASSERT_GE(saved_, 0);
    ASSERT_GE(dup2(pair_[0], STDOUT_FILENO), 0);
  }
  void restore() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  // The writes that reached standard output, one message each.
  std::vector<std::string> writes() {
    std::vector<std::string> all;
    char message[4096];
    for (;;) {
      const ssize_t n = recv(pair_[1], message, sizeof message, MSG_DONTWAIT);
      if (n < 0) return all;
      all.emplace_back(message, static_cast<std::size_t>(n));
    }
  }

 private:
  int saved_ = -1;
  int pair_[2] = {-1, -1};
};

TEST_F(console_output, each_record_and_its_cr_lf_leave_in_one_write) {
  support::start_runtime_once();
  capture_writes();
  const int first = write_texts(6, {"ab", "cd"}, 57);
  const int empty = write_texts(6, {}, 57);
  restore();
  EXPECT_EQ(first, LIBRARY_OK);
  EXPECT_EQ(empty, LIBRARY_OK);
  EXPECT_EQ(writes(), (std::vector<std::string>{"abcd\r\n", "\r\n"}));
}

TEST_F(console_output, refused_write_stops_the_run_with_the_systems_text) {
  if (!support::full_device_available) GTEST_SKIP() << "no device here refuses every write";
  support::start_runtime_once();
  EXPECT_EXIT(
      {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, STDOUT_FILENO);
        write_texts(6, {"ab"}, 57);
      },
      ::testing::ExitedWithCode(2),
      literal_regex(support::os_failure_text(support::os_failure::no_space) + "\n") + "$");
}
#endif

}  // namespace
}  // namespace corvex
