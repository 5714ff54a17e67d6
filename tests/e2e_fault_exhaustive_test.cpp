// Long fault-injection runs, under the ctest label `exhaustive`: a small
// two-block snapshot file cut at every byte, and a preamble record of hundreds
// of megabytes.
#include <gtest/gtest.h>

#include "tests/support/peak_memory.h"
#include "tests/support/snapshot_cuts.h"

namespace corvex::support {
namespace {

TEST(CutSnapshotExhaustive, EveryByte) {
  const cut_snapshot s = make_cut_snapshot(2, 36, 20);
  int failures = 0;
  for (std::size_t cut = 0; cut <= s.generated.snapshot.text.size(); ++cut) {
    const std::string diff = check_cut(s, cut);
    EXPECT_EQ(diff, "") << "cut at byte " << cut;
    if (!diff.empty() && ++failures == 20) break;
  }
}

#ifndef _WIN32
// One preamble record of 320 MB, a single token: memory stays within a few
// times the record (the record, the token's text, a buffer being grown).
TEST(LongRecordExhaustive, HundredsOfMegabytes) {
  if (sanitized_build) GTEST_SKIP() << "the sanitizers' own memory hides the program's";
  constexpr std::size_t record = 320u << 20;
  snapgen::options opts;
  opts.blocks = 1;
  const generated_case c = generated(opts, 1, 1);
  scratch_dir dir;
  ASSERT_TRUE(write_with_long_record(dir.file(snapshot_name), split_records(c.snapshot.text), 200,
                                     record, 'r'));
  const measured_run run = run_measured(dir, "1\n1\n");
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(read_file(dir.file(water_name)), c.expected.water);
  EXPECT_GT(run.peak_rss, 0);
  EXPECT_LT(run.peak_rss, static_cast<long long>(3 * record + (16u << 20)));
}
#endif

}  // namespace
}  // namespace corvex::support
