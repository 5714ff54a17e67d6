// Units and files: OPEN and CLOSE through the statement protocol, what happens
// to existing and missing files, the unit table, and the console units.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "diag/diag.h"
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
using support::os_failure;
using support::os_failure_text;
using support::path_exists;
using support::read_field;
using support::read_file;
using support::scratch_dir;
using support::write_file;
using support::write_texts;

constexpr std::int32_t result_unit = 11;

const char* const traceback_line =
    "Traceback: not available, build with call-trace recording to see one\n";

// EXPECT_EXIT searches standard error for this pattern, so the ^ and $ anchors make these lines
// the whole of it: location, traceback, error. An extra message before or after them fails the
// test.
std::string fatal_text(const std::string& location, const std::string& message) {
  return "^" +
         literal_regex(location + traceback_line + "Corvex runtime error: " + message + "\n") + "$";
}

std::string open_location(int statement, const std::string& name) {
  return "At line " + std::to_string(statement) + " of file corvex_series file: \"" + name + "\"\n";
}

std::string unit_location(int statement, std::int32_t number, const std::string& path) {
  return "At line " + std::to_string(statement) + " of file corvex_series (Unit " +
         std::to_string(number) + " \"" + path + "\")\n";
}

class result_file : public ::testing::Test {
 protected:
  void SetUp() override { support::start_runtime_once(); }
  // Some tests close the unit themselves and others leave it connected, hence the lookup first.
  // The runtime is shared by the tests of one process, so a unit left open would carry over into
  // the next test.
  void TearDown() override {
    if (find_unit(result_unit, 4) != nullptr) close_record_unit(result_unit);
  }

  scratch_dir dir;
  std::string path = dir.file("corvex_series.wqopt");
};

TEST_F(result_file, existing_longer_file_keeps_its_contents_until_the_first_record) {
  const std::string old_contents = "old header\r\nold row 1\r\nold row 2\r\nold row 3\r\n";
  ASSERT_TRUE(write_file(path, old_contents));
  open_record_unit(result_unit, path, "unknown", 22);
  ASSERT_EQ(library_return, LIBRARY_OK);
  EXPECT_EQ(read_file(path), old_contents);
  // The old contents are 45 bytes and the new record is 5. The first write must also end the file
  // there; if it only overwrote, 40 old bytes would remain after it.
  ASSERT_EQ(write_texts(result_unit, {"day"}), LIBRARY_OK);
  EXPECT_EQ(read_file(path), "day\r\n");
  ASSERT_EQ(write_texts(result_unit, {"1.0"}), LIBRARY_OK);
  close_record_unit(result_unit);
  EXPECT_EQ(read_file(path), "day\r\n1.0\r\n");
}

TEST_F(result_file, missing_file_is_created_empty_by_open) {
  open_record_unit(result_unit, path, "unknown", 22);
  ASSERT_EQ(library_return, LIBRARY_OK);
  EXPECT_TRUE(path_exists(path));
  close_record_unit(result_unit);
  EXPECT_TRUE(path_exists(path));
  EXPECT_EQ(read_file(path), "");
}

TEST_F(result_file, name_with_trailing_blanks_names_the_same_file) {
  open_record_unit(result_unit, path + "   ", "UNKNOWN ", 22);
  ASSERT_EQ(library_return, LIBRARY_OK);
  ASSERT_EQ(write_texts(result_unit, {"row"}), LIBRARY_OK);
  close_record_unit(result_unit);
  EXPECT_EQ(read_file(path), "row\r\n");
  // The one file in the directory (Windows itself ignores trailing blanks of a name).
  const auto entries = std::filesystem::directory_iterator(dir.path());
  EXPECT_EQ(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)), 1);
}

TEST_F(result_file, read_only_file_is_read_normally_and_refuses_a_write) {
  ASSERT_TRUE(write_file(path, "kept\n"));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  open_record_unit(result_unit, path, "unknown", 26);
  ASSERT_EQ(library_return, LIBRARY_OK);
  // The OPEN succeeds although writing is denied, and marks the unit as read-only. The refusal
  // therefore comes only at the WRITE below.
  EXPECT_EQ(find_unit(result_unit, 4)->flags.action, ACTION_READ);
  std::string text;
  EXPECT_EQ(read_field(result_unit, &text, 4), LIBRARY_OK);
  EXPECT_EQ(text, "kept");
  EXPECT_EXIT(
      write_texts(result_unit, {"row"}, 26), ::testing::ExitedWithCode(2),
      fatal_text(unit_location(26, result_unit, path), "Cannot write to file opened for READ"));
  EXPECT_EQ(read_file(path), "kept\n");
}

TEST_F(result_file, write_with_an_end_branch_is_refused_before_any_record) {
  open_record_unit(result_unit, path, "unknown", 22);
  ASSERT_EQ(library_return, LIBRARY_OK);
  // The last argument, true, adds the END branch. The stop ends only the child process, so the
  // unit stays connected here and the same WRITE without the branch can succeed next.
  EXPECT_EXIT(write_texts(result_unit, {"row"}, 113, true), ::testing::ExitedWithCode(2),
              fatal_text(unit_location(113, result_unit, path),
                         "END specification cannot appear in a write statement"));
  EXPECT_EQ(write_texts(result_unit, {"row"}), LIBRARY_OK);
  close_record_unit(result_unit);
  EXPECT_EQ(read_file(path), "row\r\n");
}

TEST_F(result_file, directory_in_its_place_fails_at_open_naming_the_file) {
  // Made again when a death test reruns the test in a process of its own.
  std::filesystem::create_directory(path);
  ASSERT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EXIT(open_record_unit(result_unit, path, "unknown", 22), ::testing::ExitedWithCode(2),
              fatal_text(open_location(22, path), os_failure_text(os_failure::is_directory)));
}

// The chdir happens in the child, so the working directory of the test process stays as it was.
// Exit code 9 sets a failed chdir apart from the expected 2.
TEST_F(result_file, missing_snapshot_file_stops_at_its_open) {
  // The names are relative to the working directory, as the run gives them.
  EXPECT_EXIT(
      {
        if (chdir(dir.path().c_str()) != 0) sys_exit(9);
        open_record_unit(10, "kpr_snp.opt", "old", 21);
      },
      ::testing::ExitedWithCode(2),
      fatal_text(open_location(21, "kpr_snp.opt"), os_failure_text(os_failure::not_found)));
  EXPECT_FALSE(path_exists(dir.file("kpr_snp.opt")));
}

TEST_F(result_file, name_longer_than_259_characters_is_not_found) {
  // The padding makes the name 261 characters whatever the directory's length: a path of 20 gives
  // 20 + 1 + 240. The directory path must not exceed 260, or the unsigned subtraction wraps.
  const std::string name = dir.path() + "/" + std::string(260 - dir.path().size(), 'n');
  ASSERT_EQ(name.size(), 261u);
  EXPECT_EXIT(open_record_unit(result_unit, name, "unknown", 22), ::testing::ExitedWithCode(2),
              fatal_text(open_location(22, name), os_failure_text(os_failure::not_found)));
  EXPECT_FALSE(path_exists(name));
}

TEST_F(result_file, same_file_on_a_second_unit_is_refused) {
  open_record_unit(result_unit, path, "unknown", 22);
  EXPECT_EXIT(
      open_record_unit(12, path + " ", "unknown", 23), ::testing::ExitedWithCode(2),
      fatal_text("At line 23 of file corvex_series\n", "File already opened in another unit"));
}

// Keyword values outside the tables stop the statement.
struct bad_keyword_case {
  // Becomes the last part of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  bool close;
  const char* status;
  const char* message;
};

// Blanks are ignored only at the end of a keyword: "Old  " is accepted in another test, while "o
// ld" is not read as old.
const bad_keyword_case bad_keyword_cases[] = {
    {"open_status", false, "older", "Bad STATUS parameter in OPEN statement"},
    {"open_status_blank_inside", false, "o ld", "Bad STATUS parameter in OPEN statement"},
    {"close_status", true, "kept", "Bad STATUS parameter in CLOSE statement"},
};

class bad_keyword : public result_file, public ::testing::WithParamInterface<bad_keyword_case> {};

// Unit 11 is connected first because CLOSE of a free unit is quiet. The OPEN case takes another
// unit and another file, so that a file already in use cannot be what stops it.
TEST_P(bad_keyword, stops_with_its_message) {
  const bad_keyword_case& c = GetParam();
  open_record_unit(result_unit, path, "unknown", 22);
  EXPECT_EXIT(
      {
        if (c.close) {
          close_record_unit(result_unit, c.status, 30);
        } else {
          open_record_unit(12, dir.file("other"), c.status, 30);
        }
      },
      ::testing::ExitedWithCode(2), fatal_text("At line 30 of file corvex_series\n", c.message));
}

INSTANTIATE_TEST_SUITE_P(keywords, bad_keyword, ::testing::ValuesIn(bad_keyword_cases),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

// A free unit number such as 11 closes quietly, but -2 stops the program; -1 is set apart because
// it stands for the default unit.
TEST_F(result_file, unit_number_below_minus_one_is_unattached) {
  EXPECT_EXIT(close_record_unit(-2, nullptr, 31), ::testing::ExitedWithCode(2),
              fatal_text("At line 31 of file corvex_series\n", "Unattached unit"));
}

TEST_F(result_file, close_delete_removes_the_file_and_close_of_a_free_unit_is_quiet) {
  // Status old needs the file to exist, so it is written first. The second CLOSE meets a unit that
  // is no longer connected and must still return LIBRARY_OK.
  ASSERT_TRUE(write_file(path, "x\n"));
  open_record_unit(result_unit, path, "Old  ", 22);
  ASSERT_EQ(library_return, LIBRARY_OK);
  close_record_unit(result_unit, "DELETE");
  EXPECT_EQ(library_return, LIBRARY_OK);
  EXPECT_FALSE(path_exists(path));
  close_record_unit(result_unit);
  EXPECT_EQ(library_return, LIBRARY_OK);
}

// Many connections: each number finds its own unit, through the cache and the
// tree, until it is closed.
TEST_F(result_file, table_finds_every_connected_unit_until_it_is_closed) {
  std::vector<std::int32_t> numbers;
  for (std::int32_t n = 100; n < 160; ++n) numbers.push_back(n);
  // The fixed seed repeats the same order from run to run with one standard library. The second
  // shuffle makes the closing order of the 60 units independent of their opening order.
  std::mt19937 order(12345);
  std::shuffle(numbers.begin(), numbers.end(), order);
  for (std::int32_t n : numbers) {
    open_record_unit(n, dir.file("u" + std::to_string(n)), "unknown");
    ASSERT_EQ(library_return, LIBRARY_OK);
  }
  std::shuffle(numbers.begin(), numbers.end(), order);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    for (std::size_t j = 0; j < numbers.size(); ++j) {
      const unit* u = find_unit(numbers[j], 4);
      // Before round i closes its unit, the first i numbers are gone and the rest still connected:
      // at i = 2, numbers[0] and numbers[1] must give null and the other 58 their own unit.
      ASSERT_EQ(u != nullptr, j >= i) << numbers[j];
      if (u != nullptr) {
        EXPECT_EQ(u->unit_number, numbers[j]);
      }
    }
    close_record_unit(numbers[i]);
  }
  EXPECT_EQ(find_unit(99, 4), nullptr);
}

// Standard output as a WRITE's default unit -1 is the console unit 6: each
// record is handed over at once, and the file behind it is never cut.
TEST_F(result_file, default_write_unit_is_the_uncut_console_output) {
  ASSERT_TRUE(write_file(path, "0123456789"));
  // The child puts the file in place of descriptor 1, opened without O_TRUNC. Four bytes, ab CR
  // LF, replace 0123 and leave 456789. Reading the file before the exit shows that the record did
  // not wait in a buffer. Exit code 9 means the setup failed, 1 wrong contents.
  EXPECT_EXIT(
      {
        const int fd = open(path.c_str(), O_WRONLY);
        if (fd < 0 || dup2(fd, 1) < 0) sys_exit(9);
        write_texts(-1, {"ab"});
        sys_exit(read_file(path) == "ab\r\n456789" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(find_unit(stdout_unit, 4)->unit_number, stdout_unit);
  EXPECT_EQ(find_unit(stdin_unit, 4)->endfile, NO_ENDFILE);
}

// Makes standard input a pipe that holds "7\n8" and stays open, so that a
// READ wanting more than its line would wait (on POSIX systems, until an
// alarm ends the process).
void give_stdin_a_line_and_more() {
  int ends[2];
#ifdef _WIN32
  if (_pipe(ends, 64, _O_BINARY) != 0 || dup2(ends[0], 0) < 0) sys_exit(9);
#else
  if (pipe(ends) != 0 || dup2(ends[0], 0) < 0) sys_exit(9);
  // The alarm ends the process by a signal and not by an exit, so a READ that hangs fails the
  // ExitedWithCode(0) check.
  alarm(20);
#endif
  if (write(ends[1], "7\n8", 3) != 3) sys_exit(9);
}

// Standard input as a READ's default unit -1 is the console unit 5, read a line
// at a time: a READ returns with the line typed so far and does not wait for
// more input.
TEST_F(result_file, default_read_unit_is_the_console_input_taken_a_line_at_a_time) {
  // A READ that waited past the line feed would block, because the writing end stays open and no
  // end of file follows the 8. Only the child has its standard input replaced.
  EXPECT_EXIT(
      {
        give_stdin_a_line_and_more();
        std::string text;
        const int outcome = read_field(-1, &text, 1);
        sys_exit(outcome == LIBRARY_OK && text == "7" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace corvex
