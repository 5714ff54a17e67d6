// File streams: line pieces, when buffered bytes reach the file, moving and
// cutting, and a failing write that is reported once and never repeated.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "recio/statement.h"
#include "recio/unit.h"
#include "tests/support/files.h"
#include "tests/support/os_text.h"
#include "tests/support/record_statement.h"

namespace corvex {
namespace {

using support::close_record_unit;
using support::open_record_unit;
using support::read_file;
using support::scratch_dir;
using support::write_file;
using support::write_texts;

class file_stream : public ::testing::Test {
 protected:
  struct stream* open(const std::string& bytes) {
    EXPECT_TRUE(write_file(path, bytes));
    const os_handle handle = os_open(path.c_str(), OS_ACCESS_READWRITE, OS_OPEN_EXISTING);
    EXPECT_NE(handle, invalid_os_handle);
    return open_stream(handle, false);
  }
  // The line pieces of the whole file, asked for `wanted` bytes at a time.
  static std::vector<std::string> pieces(struct stream* s, std::int32_t wanted) {
    std::vector<std::string> all;
    for (;;) {
      std::int32_t n = wanted;
      const char* piece = salloc_rline(s, &n);
      EXPECT_NE(piece, nullptr);
      if (piece == nullptr || n == 0) return all;
      all.emplace_back(piece, static_cast<std::size_t>(n));
    }
  }
  static void put(struct stream* s, const std::string& bytes) {
    char* room = salloc_w(s, static_cast<std::int32_t>(bytes.size()));
    ASSERT_NE(room, nullptr);
    bytes.copy(room, bytes.size());
    ASSERT_TRUE(sfree(s));
  }

  scratch_dir dir;
  std::string path = dir.file("stream.txt");
};

TEST_F(file_stream, pieces_end_at_each_lf_or_fill_the_buffer) {
  const std::string longest(40000, 'x');
  struct stream* s = open("a\r\n\nb" + std::string("\n") + longest + "\nend");
  const std::vector<std::string> expected = {"a\r\n",
                                             "\n",
                                             "b\n",
                                             std::string(16384, 'x'),
                                             std::string(16384, 'x'),
                                             std::string(40000 - 2 * 16384, 'x') + "\n",
                                             "end"};
  EXPECT_EQ(pieces(s, 2000), expected);
  EXPECT_TRUE(sclose(s));
}

TEST_F(file_stream, request_above_the_buffer_size_takes_a_larger_buffer) {
  const std::string longest(40000, 'x');
  struct stream* s = open(longest + "\nend");
  const std::vector<std::string> expected = {longest + "\n", "end"};
  EXPECT_EQ(pieces(s, 50000), expected);
  EXPECT_TRUE(sclose(s));
}

TEST_F(file_stream, output_waits_in_the_buffer_until_flushed) {
  struct stream* s = open("");
  put(s, "first\r\n");
  EXPECT_EQ(read_file(path), "");
  EXPECT_EQ(file_position(s), 7);
  ASSERT_TRUE(flush_stream(s));
  EXPECT_EQ(read_file(path), "first\r\n");
  EXPECT_TRUE(sclose(s));
}

TEST_F(file_stream, output_larger_than_the_buffer_is_written_at_once) {
  struct stream* s = open("");
  const std::string block(20000, 'w');
  put(s, block);
  EXPECT_EQ(read_file(path), block);
  put(s, "tail");
  EXPECT_EQ(read_file(path), block);
  EXPECT_TRUE(sclose(s));
  EXPECT_EQ(read_file(path), block + "tail");
}

TEST_F(file_stream, moving_back_and_cutting_ends_the_file_there) {
  struct stream* s = open("0123456789");
  put(s, "abcdef");
  ASSERT_TRUE(sseek(s, 3));
  EXPECT_EQ(file_position(s), 3);
  ASSERT_TRUE(truncate_file(s));
  EXPECT_EQ(file_length(s), 3);
  put(s, "Z");
  EXPECT_TRUE(sclose(s));
  EXPECT_EQ(read_file(path), "abcZ");
}

TEST_F(file_stream, reading_after_writing_sees_the_written_bytes) {
  struct stream* s = open("old line\nsecond\n");
  put(s, "new");
  ASSERT_TRUE(sseek(s, 0));
  const std::vector<std::string> expected = {"new line\n", "second\n"};
  EXPECT_EQ(pieces(s, 2000), expected);
  EXPECT_TRUE(sclose(s));
}

// A write that fails is reported once; its bytes are dropped, so that closing
// the stream afterwards neither repeats the failure nor loops.
TEST_F(file_stream, failed_flush_is_reported_once) {
  if (!support::full_device_available) GTEST_SKIP() << "no device here refuses every write";
  const os_handle handle = os_open("/dev/full", OS_ACCESS_WRITE, OS_OPEN_EXISTING);
  ASSERT_NE(handle, invalid_os_handle);
  struct stream* s = open_stream(handle, false);
  put(s, "row\r\n");
  EXPECT_FALSE(flush_stream(s));
  EXPECT_EQ(os_last_error(), support::os_failure_code(support::os_failure::no_space));
  EXPECT_TRUE(flush_stream(s));
  EXPECT_TRUE(sclose(s));
}

// Through the statements: after the first record (which cuts the file and so
// reaches it), records collect in the 16,384-byte buffer and reach the file
// only when the buffer cannot take the next request, and the rest at CLOSE.
TEST_F(file_stream, result_file_receives_whole_buffers) {
  support::start_runtime_once();
  open_record_unit(11, path, "unknown", 22);
  ASSERT_EQ(write_texts(11, {"h"}), LIBRARY_OK);
  EXPECT_EQ(read_file(path), "h\r\n");
  const std::string row(100, 'r');
  // 3 + 160 * 102 = 16,323 bytes fit in the buffer; the 161st row does not.
  for (int i = 0; i < 160; ++i) ASSERT_EQ(write_texts(11, {row}), LIBRARY_OK);
  EXPECT_EQ(read_file(path), "h\r\n");
  ASSERT_EQ(write_texts(11, {row}), LIBRARY_OK);
  EXPECT_EQ(read_file(path).size(), 16323u);
  close_record_unit(11);
  std::string expected = "h\r\n";
  for (int i = 0; i < 161; ++i) expected += row + "\r\n";
  EXPECT_EQ(read_file(path), expected);
}

}  // namespace
}  // namespace corvex
