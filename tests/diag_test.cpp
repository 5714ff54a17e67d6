// Run-time diagnostics: the diagnostic text, the location lines, the fatal
// stops with their exit statuses, and what reaches the result files when the
// run stops or a write fails.
#include "diag/diag.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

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
using support::read_chars;
using support::read_file;
using support::scratch_dir;
using support::write_file;
using support::write_texts;

#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro when building with the address sanitizer. Tests that need a raw fault or
// an impossible allocation skip themselves then.
constexpr bool under_sanitizers = true;
#else
constexpr bool under_sanitizers = false;
#endif

// Each fatal stop below puts this line after the location line, if there is one, and before the
// error text, if there is any.
const std::string traceback_line =
    "Traceback: not available, build with call-trace recording to see one\n";

std::string error_line(const std::string& message) {
  return "Corvex runtime error: " + message + "\n";
}

// The whole of standard error, exactly.
std::string exactly(const std::string& text) {
  // EXPECT_EXIT searches for its pattern anywhere in standard error, so without the anchors extra
  // output would pass unnoticed. An empty text gives "^$", which demands silence.
  return "^" + literal_regex(text) + "$";
}

// The layout for a unit opened on a named file. Tests whose location line lacks the file name or
// the unit spell it out themselves.
std::string unit_location(int statement, std::int32_t number, const std::string& path) {
  return "At line " + std::to_string(statement) + " of file corvex_series (Unit " +
         std::to_string(number) + " \"" + path + "\")\n";
}

// snprintf serves as the reference. INT_MIN is the edge case: its magnitude does not fit an int,
// so formatting by plain negation would overflow.
TEST(diagnostic_text, formats_decimal_text_and_character_like_printf) {
  char ours[128];
  char theirs[128];
  st_sprintf(ours, sizeof ours, "%d|%d|%d|%d", INT_MIN, INT_MAX, 0, -7);
  std::snprintf(theirs, sizeof theirs, "%d|%d|%d|%d", INT_MIN, INT_MAX, 0, -7);
  EXPECT_STREQ(ours, theirs);
  const std::size_t length =
      st_sprintf(ours, sizeof ours, "item %d: %s%c", 26, "Bad real number", '!');
  std::snprintf(theirs, sizeof theirs, "item %d: %s%c", 26, "Bad real number", '!');
  EXPECT_STREQ(ours, theirs);
  EXPECT_EQ(length, std::strlen(theirs));
}

// A percent sign before a blank, before an unsupported letter or at the end of the format is
// copied as it stands. On overflow the result is the length stored, not the length wanted as with
// snprintf: 5 bytes take "abcd" and the terminator, so 4.
TEST(diagnostic_text, copies_other_characters_and_cuts_to_the_buffer) {
  char text[64];
  st_sprintf(text, sizeof text, "100% %x 5%");
  EXPECT_STREQ(text, "100% %x 5%");
  char small[5];
  EXPECT_EQ(st_sprintf(small, sizeof small, "%s", "abcdefgh"), 4u);
  EXPECT_STREQ(small, "abcd");
}

TEST(diagnostic_text, goes_to_standard_error_at_once) {
  EXPECT_EXIT(
      {
        st_printf("line %d of %s%c", 7, "unit", '\n');
        sys_exit(0);
      },
      ::testing::ExitedWithCode(0), exactly("line 7 of unit\n"));
}

TEST(error_table, gives_the_fixed_texts) {
  EXPECT_STREQ(translate_error(ERROR_END), "End of file");
  EXPECT_STREQ(translate_error(ERROR_ENDFILE), "Read past ENDFILE record");
  EXPECT_STREQ(translate_error(ERROR_BAD_UNIT), "Unattached unit");
  EXPECT_STREQ(translate_error(ERROR_CORRUPT_FILE),
               "Corrupt record in unformatted sequential-access file");
  EXPECT_STREQ(translate_error(ERROR_WRITE_RECL), "Writing more data than the record size (RECL)");
  // Codes outside the table, negative ones included, must give this fallback text rather than a
  // null pointer.
  EXPECT_STREQ(translate_error(217), "Unknown error code");
  EXPECT_STREQ(translate_error(-3), "Unknown error code");
}

// Fatal stops and the files they leave: each test connects unit 11 to a result
// file in its own directory.
class fatal_stop : public ::testing::Test {
 protected:
  void SetUp() override { support::start_runtime_once(); }
  // The runtime is started once for the process, so a unit left connected would still be there in
  // the next test, which connects the same numbers again. The close also writes the rows still
  // waiting in this process, so a test must read the result file before it gets here.
  void TearDown() override {
    for (std::int32_t number : {10, 11}) {
      if (find_unit(number, 4) != nullptr) close_record_unit(number);
    }
  }
  // Connects unit 11 and writes the header row (which reaches the file, since
  // the first record cuts it) and `rows` rows that stay in the buffer.
  void write_rows(int rows) {
    open_record_unit(11, path, "unknown", 22);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with whatever
    // has been written.
    ASSERT_EQ(write_texts(11, {"header"}), LIBRARY_OK);
    for (int i = 0; i < rows; ++i) ASSERT_EQ(write_texts(11, {row}), LIBRARY_OK);
  }
  // What the file must hold once the header and `rows` rows are on disk. Records end in CR LF, so
  // the header takes 8 bytes and a row 18 + 2 = 20.
  std::string rows_text(int rows) const {
    std::string text = "header\r\n";
    for (int i = 0; i < rows; ++i) text += row + "\r\n";
    return text;
  }
  // Makes writes beyond `bytes` fail in this process. The limit holds for the
  // file that captures standard error too, so it must leave room for the
  // diagnostic lines.
  void limit_file_size(std::uint64_t bytes) {
    // Call this inside the EXPECT_EXIT statement: the limit then dies with the child process.
    // Status 9 ends the child when the limit cannot be set, so the test fails instead of running
    // without one.
    if (!support::limit_writes_beyond(path, bytes)) sys_exit(9);
  }

  // Must stay ahead of `path`: members are initialised in declaration order, and the initialiser
  // of `path` uses `dir`.
  scratch_dir dir;
  std::string path = dir.file("corvex_series.wqopt");
  std::string row = std::string(18, '5');
};

TEST_F(fatal_stop, outside_a_statement_writes_no_location_line) {
  EXPECT_EXIT(runtime_error("boom"), ::testing::ExitedWithCode(EXIT_RUNTIME),
              exactly(traceback_line + error_line("boom")));
}

// The location line of a console unit has no file name.
void bad_integer(int, void*, int) {
  char message[80];
  // The count already includes the item in transfer, so the first transfer_integer of a statement
  // reports item 1.
  st_sprintf(message, sizeof message, "Bad integer for item %d in list input", ioparm->item_count);
  generate_error(ERROR_READ_VALUE, message);
}

// Unit number -1 selects the default unit, which the expected location line shows as 6. The
// transfer routine is replaced after st_write has begun the statement, and transfer_integer then
// reaches bad_integer through it.
TEST_F(fatal_stop, on_a_console_unit_names_the_unit_alone) {
  EXPECT_EXIT(
      {
        std::int32_t number = -1;
        ioparm_block* p = get_ioparm();
        filename = "corvex_series";
        line = 39;
        p->unit = &number;
        p->unit_kind = 4;
        st_write();
        ioparm->transfer = bad_integer;
        std::int32_t answer = 0;
        transfer_integer(&answer, 4);
      },
      ::testing::ExitedWithCode(EXIT_RUNTIME),
      exactly("At line 39 of file corvex_series (Unit 6)\n" + traceback_line +
              error_line("Bad integer for item 1 in list input")));
}

// The statement is left unfinished with "half" in its record, so the stop must write the two
// finished rows and leave those four bytes out.
TEST_F(fatal_stop, keeps_every_completed_row_and_drops_the_row_being_built) {
  write_rows(2);
  EXPECT_EXIT(
      {
        std::int32_t number = 11;
        ioparm_block* p = get_ioparm();
        filename = "corvex_series";
        line = 113;
        p->unit = &number;
        p->unit_kind = 4;
        st_write();
        char* room = write_block(4);
        if (room != nullptr) std::memcpy(room, "half", 4);
        generate_error(ERROR_READ_VALUE, "Bad value during floating point read");
      },
      ::testing::ExitedWithCode(EXIT_RUNTIME),
      exactly(unit_location(113, 11, path) + traceback_line +
              error_line("Bad value during floating point read")));
  // The child process inherited a copy of the waiting rows. This process has not written its own
  // copy yet, so the rows found here were written by the child's stop.
  EXPECT_EQ(read_file(path), rows_text(2));
}

TEST_F(fatal_stop, internal_error_exits_3_without_closing_the_units) {
  write_rows(2);
  EXPECT_EXIT(internal_error("Bad type for list read"), ::testing::ExitedWithCode(EXIT_INTERNAL),
              exactly(traceback_line + "Internal Error: Bad type for list read\n"));
  // Only the header is on disk, having been written with the first record. The two rows were lost
  // with the child's buffer.
  EXPECT_EQ(read_file(path), rows_text(0));
}

// The 16 bytes are deliberately not released before memory_done checks. Reaching sys_exit(0) would
// mean the check missed them, and the status would not match.
TEST_F(fatal_stop, temporary_memory_left_at_the_end_is_an_internal_error) {
  EXPECT_EXIT(
      {
        get_mem(16);
        memory_done();
        sys_exit(0);
      },
      ::testing::ExitedWithCode(EXIT_INTERNAL),
      exactly(traceback_line + "Internal Error: Temporary memory remains allocated\n"));
}

TEST_F(fatal_stop, exhausted_memory_exits_1_after_closing_the_units) {
  if (under_sanitizers) GTEST_SKIP() << "the sanitizers stop a huge allocation themselves";
  write_rows(1);
  // 2^62 bytes fit in size_t but exceed any real address space, so the allocation is certain to
  // fail.
  EXPECT_EXIT(get_mem(std::size_t{1} << 62), ::testing::ExitedWithCode(EXIT_MEMORY),
              exactly(traceback_line + "Operating system error: " +
                      os_failure_text(os_failure::no_memory) + "\nMemory allocation failed\n"));
  EXPECT_EQ(read_file(path), rows_text(1));
}

// Address 16 is unmapped, so the first access through the stream faults. The expected text ends
// with the traceback line: the fault strikes before "first failure" is written. The pointer is
// changed in the child alone, so TearDown can still close the unit here.
TEST_F(fatal_stop, failure_during_a_stop_exits_4_at_once) {
  if (under_sanitizers) GTEST_SKIP() << "the sanitizers take invalid accesses over themselves";
  write_rows(1);
  EXPECT_EXIT(
      {
        // A unit whose stream cannot be reached makes closing the units fault.
        find_unit(11, 4)->stream = reinterpret_cast<struct stream*>(16);
        runtime_error("first failure");
      },
      ::testing::ExitedWithCode(EXIT_REENTERED), exactly(traceback_line));
}

// Volatile, so the compiler cannot see that the pointer is null and drop or alter the store that
// must fault.
int* volatile nowhere = nullptr;

// Has the signature of a transfer routine, so it can be called directly or installed in
// ioparm->transfer to fault in the middle of a statement.
void access_nowhere(int, void*, int) {
  *nowhere = 1;
}

TEST_F(fatal_stop, processor_exception_closes_the_units_and_exits_95) {
  if (under_sanitizers) GTEST_SKIP() << "the sanitizers take invalid accesses over themselves";
  write_rows(2);
  EXPECT_EXIT(access_nowhere(0, nullptr, 0), ::testing::ExitedWithCode(EXIT_EXCEPTION),
              exactly("Exception: Access Violation\n" + traceback_line));
  EXPECT_EQ(read_file(path), rows_text(2));
}

// With a statement in progress the location line comes between the exception's name and the
// traceback line.
TEST_F(fatal_stop, processor_exception_in_a_statement_names_its_location) {
  if (under_sanitizers) GTEST_SKIP() << "the sanitizers take invalid accesses over themselves";
  write_rows(0);
  EXPECT_EXIT(
      {
        std::int32_t number = 11;
        ioparm_block* p = get_ioparm();
        filename = "corvex_series";
        line = 114;
        p->unit = &number;
        p->unit_kind = 4;
        st_write();
        ioparm->transfer = access_nowhere;
        float value = 1.0f;
        transfer_real(&value, 4);
      },
      ::testing::ExitedWithCode(EXIT_EXCEPTION),
      exactly("Exception: Access Violation\n" + unit_location(114, 11, path) + traceback_line));
}

// A result file whose bytes cannot be written stops the run with the
// operating system's text: here at the first record, which is written at once.
TEST_F(fatal_stop, write_to_a_full_device_stops_at_the_write) {
  if (!support::full_device_available) GTEST_SKIP() << "no device here refuses every write";
  ASSERT_TRUE(support::link_to_full_device(path));
  open_record_unit(11, path, "unknown", 22);
  // Opening must succeed, so that the failure below can come only from writing the record.
  ASSERT_EQ(library_return, LIBRARY_OK);
  EXPECT_EXIT(write_texts(11, {"header"}, 26), ::testing::ExitedWithCode(EXIT_RUNTIME),
              exactly(unit_location(26, 11, path) + traceback_line +
                      error_line(os_failure_text(os_failure::no_space))));
}

// A buffer of 16384 bytes holds 819 whole rows (16380 bytes), so 2000 rows, 40000 bytes, force it
// out well before the loop ends. That write crosses the 4096-byte limit, and the row statement
// that caused it is named.
TEST_F(fatal_stop, full_buffer_that_cannot_be_written_stops_at_the_write) {
  if (!support::write_limit_available) GTEST_SKIP() << "no limit on file sizes here";
  write_rows(0);
  EXPECT_EXIT(
      {
        limit_file_size(4096);
        for (int i = 0; i < 2000; ++i) write_texts(11, {row}, 113);
        sys_exit(0);
      },
      ::testing::ExitedWithCode(EXIT_RUNTIME),
      exactly(unit_location(113, 11, path) + traceback_line +
              error_line(os_failure_text(os_failure::write_limit))));
}

// 300 rows of 20 bytes wait in the buffer, beyond the size limit.
TEST_F(fatal_stop, bytes_that_cannot_be_written_at_close_stop_the_run) {
  if (!support::write_limit_available) GTEST_SKIP() << "no limit on file sizes here";
  // The 6000 bytes fit in the buffer, so nothing fails until the close writes them. With the
  // 8-byte header they would make a file of 6008 bytes, beyond the limit of 4096.
  write_rows(300);
  EXPECT_EXIT(
      {
        limit_file_size(4096);
        close_record_unit(11, nullptr, 30);
        sys_exit(0);
      },
      ::testing::ExitedWithCode(EXIT_RUNTIME),
      exactly("At line 30 of file corvex_series\n" + traceback_line +
              error_line(os_failure_text(os_failure::write_limit))));
}

// The same loss as at a CLOSE, but runtime_stop runs outside any statement, so no location line is
// expected.
TEST_F(fatal_stop, bytes_that_cannot_be_written_at_the_end_of_the_run_stop_it) {
  if (!support::write_limit_available) GTEST_SKIP() << "no limit on file sizes here";
  write_rows(300);
  EXPECT_EXIT(
      {
        limit_file_size(4096);
        runtime_stop();
        sys_exit(0);
      },
      ::testing::ExitedWithCode(EXIT_RUNTIME),
      exactly(traceback_line + error_line(os_failure_text(os_failure::write_limit))));
}

TEST_F(fatal_stop, normal_end_has_every_row_on_disk_and_says_nothing) {
  write_rows(5);
  EXPECT_EXIT(
      {
        runtime_stop();
        sys_exit(0);
      },
      ::testing::ExitedWithCode(0), exactly(""));
  EXPECT_EQ(read_file(path), rows_text(5));
}

// A second failure while a stop closes the units: the first failure's message
// is still written, then the lost bytes are reported, and the status is 4.
TEST_F(fatal_stop, bytes_lost_while_stopping_for_another_failure_exit_4) {
  if (!support::write_limit_available) GTEST_SKIP() << "no limit on file sizes here";
  const std::string snapshot = dir.file("kpr_snp.opt");
  ASSERT_TRUE(write_file(snapshot, "1.5\n"));
  open_record_unit(10, snapshot, "old", 21);
  write_rows(300);
  std::string text;
  // Takes the snapshot's only record, so the read in the child meets the end of the file. That is
  // the first failure; closing unit 11 with its 6000 waiting bytes is the second.
  ASSERT_EQ(read_chars(10, &text), LIBRARY_OK);
  EXPECT_EXIT(
      {
        limit_file_size(4096);
        read_chars(10, &text, false, 67);
      },
      ::testing::ExitedWithCode(EXIT_REENTERED),
      exactly(unit_location(67, 10, snapshot) + traceback_line + error_line("End of file") +
              error_line(os_failure_text(os_failure::write_limit))));
}

// Console output whose reader has gone is a failed write like any other: the
// run stops with the system's text, and the result file keeps its rows.
TEST_F(fatal_stop, console_output_to_a_closed_pipe_stops_and_keeps_the_rows) {
  // The pipe is made in the child, so once ends[0] is closed no reader is left. By default such a
  // write raises SIGPIPE, which would kill the process; ExitedWithCode accepts a normal exit only,
  // so the write has to come back as an error.
  write_rows(2);
  EXPECT_EXIT(
      {
        int ends[2];
        if (!support::make_pipe(ends) || dup2(ends[1], 1) < 0) sys_exit(9);
        close(ends[0]);
        write_texts(-1, {" 1.5"}, 57);
        sys_exit(0);
      },
      ::testing::ExitedWithCode(EXIT_RUNTIME),
      exactly("At line 57 of file corvex_series (Unit 6)\n" + traceback_line +
              error_line(os_failure_text(os_failure::broken_pipe))));
  EXPECT_EQ(read_file(path), rows_text(2));
}

}  // namespace
}  // namespace corvex
