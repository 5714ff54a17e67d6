// Fatal stops end to end: a snapshot file that ends inside each kind of
// statement, bad values in each kind of read, and result files that cannot be
// written. Every stop keeps the rows of the blocks completed before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/corvex_run.h"
#include "tests/support/os_text.h"

namespace corvex::support {
namespace {

using snapgen::options;

constexpr int block_records = 206;  // every group's values on one record
constexpr int preamble = 326;
constexpr int sediment_start = 14 + 28 * 4;

// The output of the two complete blocks, plus the third block's day echo when
// its day read has completed.
expected_output two_blocks_kept(const generated_case& c, bool third_day_echoed) {
  expected_output e = expected_run({c.snapshot.blocks[0], c.snapshot.blocks[1]}, 5, 5);
  if (third_day_echoed) e.out = expected_run(c.snapshot.blocks, 5, 5).out;
  return e;
}

struct cut_case {
  int offset;     // records of the third block that the file keeps
  int statement;  // the statement that meets the end
};

// Offsets within a block: 9 head, 2 day, 3 middle, then groups of 4 records
// (two of any text, the name, the values).
const cut_case cut_cases[] = {
    {9, 55},
    {10, 55},
    {11, 61},
    {13, 61},
    {14, 66},
    {16, 66},
    {17, 67},
    {14 + 4 * 6, 73},
    {17 + 4 * 6, 74},
    {14 + 4 * 7, 78},
    {17 + 4 * 10, 79},
    {14 + 4 * 11, 84},
    {17 + 4 * 11, 85},
    {15 + 4 * 12, 89},
    {17 + 4 * 15, 90},
    {14 + 4 * 16, 95},
    {17 + 4 * 20, 96},
    {14 + 4 * 21, 101},
    {17 + 4 * 27, 102},
    {sediment_start, 108},
    {sediment_start + 3, 109},
    {sediment_start + 4 * 19 + 2, 108},
    {sediment_start + 4 * 19 + 3, 109},
};

class FileEndsInside : public ::testing::TestWithParam<cut_case> {};

TEST_P(FileEndsInside, StopsAtTheStatementThatMetTheEnd) {
  const cut_case& cut = GetParam();
  const generated_case c = generated(one_record_groups(3), 5, 5);
  const std::string text =
      first_records(c.snapshot.text, preamble + 2 * block_records + cut.offset);
  scratch_dir dir;
  expect_run(run_corvex(dir, text, "5\n5\n"), two_blocks_kept(c, cut.offset >= 11),
             fatal_stop(snapshot_location(cut.statement), "End of file"), 2);
}

INSTANTIATE_TEST_SUITE_P(Cuts, FileEndsInside, ::testing::ValuesIn(cut_cases));

TEST(FileEnds, InsideThePreamble) {
  const generated_case c = generated(one_record_groups(1), 5, 5);
  scratch_dir dir;
  expect_run(run_corvex(dir, first_records(c.snapshot.text, 100), "5\n5\n"),
             {"", water_header(), sediment_header()},
             fatal_stop(snapshot_location(33), "End of file"), 2);
}

// A group whose values stop after 25 of 30: the read needs a 26th and meets the end.
TEST(FileEnds, InsideTheValuesOfAGroup) {
  options opts = one_record_groups(3);
  opts.water_per_record = 5;
  const generated_case c = generated(opts, 5, 5);
  const int block = 14 + 28 * 9 + 20 * 4;
  const std::string text = first_records(c.snapshot.text, preamble + 2 * block + 17 + 5);
  scratch_dir dir;
  expect_run(run_corvex(dir, text, "5\n5\n"), two_blocks_kept(c, true),
             fatal_stop(snapshot_location(67), "End of file"), 2);
}

struct bad_value_case {
  const char* name;
  int offset;        // record of the third block that is changed
  int token;         // 1-based token replaced on it; 0: the record is replaced
  const char* text;  // the new token or record
  int statement;
  const char* message;
};

const bad_value_case bad_value_cases[] = {
    {"day_letter", 10, 0, "                            36x.0", 55,
     "Bad value during floating point read"},
    {"day_sign_alone", 10, 0, "                                -", 55,
     "Bad value during floating point read"},
    {"day_infinity", 10, 0, "                              Inf", 55,
     "Bad value during floating point read"},
    {"first_group_item_7", 17, 7, "1.2.3", 67, "Bad real number in item 7 of list input"},
    {"last_water_group_item_30", 17 + 4 * 27, 30, "abc", 102,
     "Bad real number in item 30 of list input"},
    {"slot_9_item_1", 17 + 4 * 6, 1, "1.0E", 74, "Bad real number in item 1 of list input"},
    {"last_sediment_item_10", sediment_start + 4 * 19 + 3, 10, "1;2", 109,
     "Bad real number in item 10 of list input"},
    {"sediment_infinity", sediment_start + 3, 4, "Infinit", 109,
     "Bad infinity in item 4 of list input"},
    {"nan_payload", 17 + 4 * 3, 2, "NaN(12g)", 67, "Bad not-a-number in item 2 of list input"},
    // The chosen slots (5 and 5), whose values reach the rows.
    {"chosen_water_slot_item_3", 17 + 4 * 4, 3, "1e5e5", 67,
     "Bad real number in item 3 of list input"},
    {"chosen_sediment_slot_item_9", sediment_start + 4 * 4 + 3, 9, "2.5-", 109,
     "Bad real number in item 9 of list input"},
};

std::string replace_token(const std::string& record, int token, const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while ((pos = record.find_first_not_of(' ', pos)) != std::string::npos) {
    const std::size_t end = record.find(' ', pos);
    tokens.push_back(record.substr(pos, end - pos));
    pos = end;
  }
  tokens.at(static_cast<std::size_t>(token - 1)) = text;
  std::string joined;
  for (const std::string& t : tokens) joined += t + " ";
  return joined;
}

class BadValue : public ::testing::TestWithParam<bad_value_case> {};

TEST_P(BadValue, StopsWithTheReadersMessage) {
  const bad_value_case& b = GetParam();
  const generated_case c = generated(one_record_groups(3), 5, 5);
  std::vector<std::string> records = split_records(c.snapshot.text);
  std::string& record = records[static_cast<std::size_t>(preamble + 2 * block_records + b.offset)];
  record = b.token == 0 ? std::string(b.text) : replace_token(record, b.token, b.text);
  scratch_dir dir;
  expect_run(run_corvex(dir, join_records(records), "5\n5\n"), two_blocks_kept(c, b.offset > 10),
             fatal_stop(snapshot_location(b.statement), b.message), 2);
}

INSTANTIATE_TEST_SUITE_P(Reads, BadValue, ::testing::ValuesIn(bad_value_cases), case_name{});

// The snapshot file is connected first: when it is missing, no result file is
// created and an existing one is left as it was.
TEST(ResultFiles, MissingSnapshotFileTouchesNothing) {
  scratch_dir dir;
  write_file(dir.file(sediment_name), "old sediment table\r\n");
  const corvex_run run = run_corvex(dir, "1\n1\n");
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.result.out, "");
  EXPECT_EQ(run.result.err, fatal_stop("At line 21 of file corvex_series file: \"kpr_snp.opt\"",
                                       os_failure_text(os_failure::not_found)));
  EXPECT_FALSE(run.water_exists);
  EXPECT_EQ(run.sediment, "old sediment table\r\n");
}

struct result_file_case {
  const char* name;
  bool sediment;  // which table is spoiled
  int kind;       // 0: read-only file, 1: directory, 2: link to /dev/full
  int statement;
  const char* message;  // nullptr: the operating system's text for the kind
};

const result_file_case result_file_cases[] = {
    {"water_read_only", false, 0, 26, "Cannot write to file opened for READ"},
    {"sediment_read_only", true, 0, 27, "Cannot write to file opened for READ"},
    {"water_directory", false, 1, 22, nullptr},
    {"sediment_directory", true, 1, 23, nullptr},
    {"water_device_full", false, 2, 26, nullptr},
    {"sediment_device_full", true, 2, 27, nullptr},
};

std::string location(const result_file_case& r) {
  const std::string file = r.sediment ? sediment_name : water_name;
  const std::string unit = r.sediment ? "12" : "11";
  const std::string at = "At line " + std::to_string(r.statement) + " of file corvex_series";
  if (r.kind == 1) return at + " file: \"" + file + "\"";
  return at + " (Unit " + unit + " \"" + file + "\")";
}

class ResultFile : public ::testing::TestWithParam<result_file_case> {};

TEST_P(ResultFile, StopsWithoutTouchingWhatItCannotWrite) {
  const result_file_case& r = GetParam();
  scratch_dir dir;
  const std::string spoiled = dir.file(r.sediment ? sediment_name : water_name);
  const std::string old_contents = "an older table\r\nwith two rows\r\n";
  namespace fs = std::filesystem;
  if (r.kind == 2 && !full_device_available) GTEST_SKIP() << "no device that refuses writes";
  if (r.kind == 0) {
    ASSERT_TRUE(write_file(spoiled, old_contents));
    fs::permissions(spoiled,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  } else if (r.kind == 1) {
    ASSERT_TRUE(fs::create_directory(spoiled));
  } else {
    ASSERT_TRUE(link_to_full_device(spoiled));
  }
  const std::string message = r.message != nullptr ? r.message
                              : r.kind == 1        ? os_failure_text(os_failure::is_directory)
                                                   : os_failure_text(os_failure::no_space);
  const corvex_run run = run_corvex(dir, snapgen::generate(one_record_groups(1)), "1\n1\n");
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.result.out, "");
  EXPECT_EQ(run.result.err, fatal_stop(location(r), message));
  const std::string& other = r.sediment ? run.water : run.sediment;
  const bool other_written = r.sediment && r.statement == 27;
  EXPECT_EQ(other, other_written ? water_header() : "");
  if (r.kind == 0) {
    EXPECT_EQ(read_file(spoiled), old_contents);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ResultFile, ::testing::ValuesIn(result_file_cases), case_name{});

}  // namespace
}  // namespace corvex::support
