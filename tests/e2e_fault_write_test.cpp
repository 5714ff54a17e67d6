// Result files whose writes fail part way, as on a full disk: a file-size
// limit lets the header row through and refuses later bytes. With one block
// the refused bytes are the last buffered ones, written at CLOSE; with more
// blocks than the 16,384-byte buffer holds they are refused while a row's
// WRITE runs. Either way the run stops with the operating system's text and
// status 2, never with status 0 and rows missing. The other table is a link to
// /dev/null, which no size limit touches. (A link to /dev/full fails the
// header row's WRITE already; e2e_failures_test covers that.) The limit is a
// POSIX one, so these tests run on POSIX systems.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/corvex_run.h"
#include "tests/support/os_text.h"

namespace corvex::support {
namespace {

// Sets a size limit on the files that the programs run from here may write,
// and makes them ignore the signal that the limit would otherwise send, so
// that a write beyond it fails with "File too large".
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    saved_signal_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~file_size_limit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, saved_signal_);
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t saved_signal_;
};

struct write_case {
  const char* name;
  bool sediment;  // the table whose writes fail
  int blocks;
  int statement;  // where the run stops
};

// 52 water-column rows or 146 sediment rows fill the buffer.
const write_case write_cases[] = {
    {"water_at_close", false, 1, 120},
    {"sediment_at_close", true, 1, 121},
    {"water_during_a_row", false, 60, 113},
    {"sediment_during_a_row", true, 150, 114},
};

std::string stop_location(const write_case& w) {
  const std::string at = "At line " + std::to_string(w.statement) + " of file corvex_series";
  if (w.statement >= 120) return at;  // CLOSE makes no unit current
  return at + (w.sediment ? " (Unit 12 \"corvex_series.sedopt\")"
                          : " (Unit 11 \"corvex_series.wqopt\")");
}

class FailingWrites : public ::testing::TestWithParam<write_case> {};

TEST_P(FailingWrites, StopWithTheSystemsText) {
  const write_case& w = GetParam();
  snapgen::options opts;
  opts.blocks = w.blocks;
  opts.water_per_record = 30;
  opts.sediment_per_record = 10;
  opts.crlf = false;
  const generated_case c = generated(opts, 3, 4);
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file(snapshot_name), c.snapshot.text));
  const std::string other = dir.file(w.sediment ? water_name : sediment_name);
  ASSERT_EQ(symlink("/dev/null", other.c_str()), 0);
  const std::string header = w.sediment ? sediment_header() : water_header();
  corvex_run run;
  {
    const file_size_limit limit(header.size() + 100);
    run = run_corvex(dir, "3\n4\n");
  }
  EXPECT_EQ(run.result.abnormal, "");
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.result.err, fatal_stop(stop_location(w), os_failure_text(os_failure::write_limit)));
  const std::string& table = w.sediment ? run.sediment : run.water;
  EXPECT_EQ(table.substr(0, header.size()), header);
  EXPECT_EQ(table.size(), header.size() + 100);
  // At CLOSE every block has been read and echoed; during a row, those up to it.
  const std::string days = expected_run(c.snapshot.blocks, 3, 4).out;
  if (w.blocks == 1) {
    EXPECT_EQ(run.result.out, days);
  } else {
    EXPECT_TRUE(days.starts_with(run.result.out)) << run.result.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, FailingWrites, ::testing::ValuesIn(write_cases), case_name{});

}  // namespace
}  // namespace corvex::support

#endif  // _WIN32
