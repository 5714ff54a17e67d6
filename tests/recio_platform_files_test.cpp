// The platform module's file calls, through its interface: the open
// dispositions, reading, writing and 64-bit positioning, cutting a file, the
// read-only attribute, deletion, the standard handles and error texts; and
// the hold of the interrupt handler.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/platform.h"
#include "tests/support/files.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace corvex {
namespace {

using support::path_exists;
using support::read_file;
using support::scratch_dir;
using support::write_file;

// Relies on os_error_text terminating what it writes, since the string is built from a plain char
// pointer.
std::string error_text(int error) {
  char text[512];
  os_error_text(error, text, sizeof text);
  return text;
}

// Gets the expected wording from the system itself, so no test spells out a text that differs
// between platforms. It overwrites the last error, so a caller must fetch any earlier error first.
std::string not_found_text() {
  os_set_not_found_error();
  return error_text(os_last_error());
}

// One disposition applied to a missing or an existing file holding "old".
struct disposition_case {
  // Becomes the last part of the test name through case_label, so it must be unique in the table
  // and hold only letters, digits and underscores.
  const char* label;
  os_disposition disposition;
  bool exists;
  // Whether os_open is expected to return a valid handle.
  bool opens;
  const char* contents_after;  // nullptr: still missing
};

// A refused open must leave the file alone: new_present fails and still expects "old". An empty
// string means the file exists with no bytes, as after replace_present, which is different from
// nullptr.
const disposition_case disposition_cases[] = {
    {"existing_missing", OS_OPEN_EXISTING, false, false, nullptr},
    {"existing_present", OS_OPEN_EXISTING, true, true, "old"},
    {"always_missing", OS_OPEN_ALWAYS, false, true, ""},
    {"always_present", OS_OPEN_ALWAYS, true, true, "old"},
    {"new_missing", OS_CREATE_NEW, false, true, ""},
    {"new_present", OS_CREATE_NEW, true, false, "old"},
    {"replace_missing", OS_CREATE_ALWAYS, false, true, ""},
    {"replace_present", OS_CREATE_ALWAYS, true, true, ""},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// disposition_case. Without it a failure would print the raw bytes of the struct.
void PrintTo(const disposition_case& c, std::ostream* out) {
  *out << c.label;
}

class open_disposition : public ::testing::TestWithParam<disposition_case> {};

TEST_P(open_disposition, opens_creates_or_keeps_as_its_status_says) {
  const disposition_case& c = GetParam();
  scratch_dir dir;
  const std::string name = dir.file("table.wqopt");
  if (c.exists) {
    ASSERT_TRUE(write_file(name, "old"));
  }
  const os_handle handle = os_open(name.c_str(), OS_ACCESS_READWRITE, c.disposition);
  EXPECT_EQ(handle != invalid_os_handle, c.opens);
  if (handle != invalid_os_handle) {
    // Closed before the contents are checked and before the scratch directory goes away.
    EXPECT_TRUE(os_close(handle));
  }
  ASSERT_EQ(path_exists(name), c.contents_after != nullptr);
  if (c.contents_after != nullptr) {
    EXPECT_EQ(read_file(name), c.contents_after);
  }
}

std::string case_label(const ::testing::TestParamInfo<disposition_case>& param) {
  return param.param.label;
}

INSTANTIATE_TEST_SUITE_P(all, open_disposition, ::testing::ValuesIn(disposition_cases), case_label);

TEST(open_failure, missing_file_reports_the_systems_not_found_text) {
  scratch_dir dir;
  const std::string name = dir.file("kpr_snp.opt");
  ASSERT_EQ(os_open(name.c_str(), OS_ACCESS_READ, OS_OPEN_EXISTING), invalid_os_handle);
  // Taken before not_found_text runs below, because that call replaces the last error.
  const std::string text = error_text(os_last_error());
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text, not_found_text());
}

// With OS_OPEN_ALWAYS a missing file would be created, so the refusal comes from the folder that
// holds the name. Both kinds of access are tried, since a system may treat a folder differently
// for reading and for writing.
TEST(open_failure, folder_in_place_of_a_file_is_refused) {
  scratch_dir dir;
  const std::string name = dir.file("corvex_series.wqopt");
  ASSERT_TRUE(std::filesystem::create_directory(name));
  for (os_access access : {OS_ACCESS_READ, OS_ACCESS_READWRITE}) {
    EXPECT_EQ(os_open(name.c_str(), access, OS_OPEN_ALWAYS), invalid_os_handle) << access;
    EXPECT_FALSE(error_text(os_last_error()).empty());
  }
}

TEST(error_text, is_cut_to_the_buffer_and_terminated) {
  const std::string full = not_found_text();
  // Makes sure the text really has to be cut: five bytes hold four characters and the terminator.
  ASSERT_GT(full.size(), 4u);
  char small[5];
  // Filled with a visible character so that a missing terminator is not hidden by a zero already
  // there.
  std::memset(small, 'x', sizeof small);
  // The last error is still the one that not_found_text set.
  os_error_text(os_last_error(), small, sizeof small);
  EXPECT_EQ(std::string(small), full.substr(0, 4));
}

class open_file : public ::testing::Test {
 protected:
  void SetUp() override {
    // 15 bytes: the first line takes offsets 0 to 6 and the second 7 to 14. The seek tests below
    // depend on these offsets.
    ASSERT_TRUE(write_file(name, "day 1\r\nday 22\r\n"));
    handle = os_open(name.c_str(), OS_ACCESS_READWRITE, OS_OPEN_EXISTING);
    ASSERT_NE(handle, invalid_os_handle);
  }
  void TearDown() override {
    // A test that closes the file itself sets the handle to invalid_os_handle, so that it is not
    // closed twice.
    if (handle != invalid_os_handle) os_close(handle);
  }
  // Reads from the current position, not from the start, with a single call of at most 64 bytes. A
  // failed read comes back as an empty string, the same as the end of the file.
  std::string read_all() {
    std::string bytes(64, '\0');
    const std::int64_t n = os_read(handle, bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
  }

  // Declared before name, whose initializer calls dir.file; members are initialized in this order.
  scratch_dir dir;
  std::string name = dir.file("kpr_snp.opt");
  os_handle handle = invalid_os_handle;
};

TEST_F(open_file, reads_bytes_unchanged_then_zero_at_the_end) {
  EXPECT_EQ(read_all(), "day 1\r\nday 22\r\n");
  char byte;
  // The end of the file is a count of 0.
  EXPECT_EQ(os_read(handle, &byte, 1), 0);
}

TEST_F(open_file, seeks_from_start_current_and_end) {
  EXPECT_EQ(os_seek(handle, 7, OS_FROM_START), 7);
  // Four bytes past offset 7 is 11, just behind "day " of the second line, so the read that
  // follows yields "22" and its CR LF and leaves the pointer at 15.
  EXPECT_EQ(os_seek(handle, 4, OS_FROM_CURRENT), 11);
  EXPECT_EQ(read_all(), "22\r\n");
  EXPECT_EQ(os_seek(handle, -4, OS_FROM_END), 11);
  EXPECT_EQ(os_seek(handle, 0, OS_FROM_END), 15);
}

TEST_F(open_file, positions_beyond_four_gibibytes) {
  // The shift is done in 64 bits, giving 5368709123. Cut to 32 bits the offset would be
  // 1073741827, so a narrowed position would show up in the comparisons.
  const std::int64_t far = (std::int64_t{5} << 30) + 3;
  EXPECT_EQ(os_seek(handle, far, OS_FROM_START), far);
  // A move by zero reports the position, which shows that the large offset was really kept. The
  // next line does the same for a large negative distance.
  EXPECT_EQ(os_seek(handle, 0, OS_FROM_CURRENT), far);
  EXPECT_EQ(os_seek(handle, -far, OS_FROM_CURRENT), 0);
}

TEST_F(open_file, writes_over_and_cuts_at_the_file_pointer) {
  ASSERT_EQ(os_seek(handle, 4, OS_FROM_START), 4);
  EXPECT_EQ(os_write(handle, "9\r\n", 3), 3);
  // The write ends at offset 7 and the file is cut there. Without the cut the old second line
  // would still follow "day 9".
  EXPECT_TRUE(os_set_end(handle));
  EXPECT_TRUE(os_close(handle));
  handle = invalid_os_handle;
  EXPECT_EQ(read_file(name), "day 9\r\n");
}

TEST_F(open_file, is_not_a_standard_handle) {
  EXPECT_FALSE(os_is_std_handle(handle));
  for (os_std_stream which : {OS_STDIN, OS_STDOUT, OS_STDERR})
    EXPECT_TRUE(os_is_std_handle(os_std_handle(which))) << which;
}

TEST(access, a_file_opened_for_reading_refuses_writes) {
  scratch_dir dir;
  const std::string name = dir.file("kpr_snp.opt");
  ASSERT_TRUE(write_file(name, "x"));
  const os_handle handle = os_open(name.c_str(), OS_ACCESS_READ, OS_OPEN_EXISTING);
  ASSERT_NE(handle, invalid_os_handle);
  // A refused write returns -1, which keeps it apart from a count of bytes written.
  EXPECT_EQ(os_write(handle, "y", 1), -1);
  EXPECT_TRUE(os_close(handle));
  EXPECT_EQ(read_file(name), "x");
}

TEST(read_only_attribute, follows_the_files_write_permission) {
  scratch_dir dir;
  const std::string writable = dir.file("corvex_series.wqopt");
  const std::string locked = dir.file("corvex_series.sedopt");
  ASSERT_TRUE(write_file(writable, "w"));
  ASSERT_TRUE(write_file(locked, "r"));
  // Takes the write permission from owner, group and others alike, so no write bit is left.
  std::filesystem::permissions(locked,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  // Three results are told apart: 0 for writable, 1 for read-only and -1 for a missing name. A
  // writable folder counts as 0.
  EXPECT_EQ(os_read_only(writable.c_str()), 0);
  EXPECT_EQ(os_read_only(locked.c_str()), 1);
  EXPECT_EQ(os_read_only(dir.path().c_str()), 0);
  EXPECT_EQ(os_read_only(dir.file("missing").c_str()), -1);
}

TEST(delete_file, removes_a_file_and_fails_on_a_missing_one) {
  scratch_dir dir;
  const std::string name = dir.file("corvex_series.wqopt");
  ASSERT_TRUE(write_file(name, "row\r\n"));
  EXPECT_TRUE(os_delete(name.c_str()));
  EXPECT_FALSE(path_exists(name));
  EXPECT_FALSE(os_delete(name.c_str()));
}

TEST(close, keeps_the_error_of_an_earlier_failure) {
  scratch_dir dir;
  const std::string name = dir.file("corvex_series.wqopt");
  const os_handle handle = os_open(name.c_str(), OS_ACCESS_WRITE, OS_OPEN_ALWAYS);
  ASSERT_NE(handle, invalid_os_handle);
  // Set while the handle is open, so the successful close is what could overwrite it. Keeping it
  // lets a caller clean up first and report the original failure afterwards.
  os_set_not_found_error();
  const int earlier = os_last_error();
  EXPECT_TRUE(os_close(handle));
  EXPECT_EQ(os_last_error(), earlier);
}

#ifndef _WIN32
// The file that the interrupt handler of the test below deletes, named
// before the child process starts.
std::string interrupt_marker;

// The handler takes no arguments, so the path reaches it through interrupt_marker.
void delete_interrupt_marker() {
  os_delete(interrupt_marker.c_str());
}

// An interrupt that comes during a hold waits for its end: the step inside
// the hold finishes (it makes a file), then the handler runs (it deletes the
// marker) and the process ends with status 130 before going any further.
TEST(interrupt_hold, an_interrupt_during_a_hold_is_handled_as_it_ends) {
  scratch_dir dir;
  interrupt_marker = dir.file("marker");
  const std::string made_in_hold = dir.file("made_in_hold");
  // The marker has to exist beforehand, or its absence at the end would not prove that the handler
  // ran.
  ASSERT_TRUE(write_file(interrupt_marker, ""));
  // Handling the interrupt ends the process, so it happens in a child and the parent checks the
  // exit status and the files left behind.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Installed before the hold and the signal, so that the handler is in place when the interrupt
    // is delivered.
    os_on_interrupt(delete_interrupt_marker);
    os_hold_interrupts(true);
    raise(SIGINT);
    const os_handle handle = os_open(made_in_hold.c_str(), OS_ACCESS_WRITE, OS_CREATE_NEW);
    // Ending the hold is where the pending interrupt is handled, so this call is expected not to
    // return.
    os_hold_interrupts(false);
    _exit(handle == invalid_os_handle ? 98 : 99);  // the interrupt was lost
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WIFEXITED requires a normal exit with 130; a child killed by SIGINT itself would fail here, as
  // would the codes 98 and 99.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  EXPECT_TRUE(path_exists(made_in_hold));
  EXPECT_FALSE(path_exists(interrupt_marker));
}
#endif

}  // namespace
}  // namespace corvex
