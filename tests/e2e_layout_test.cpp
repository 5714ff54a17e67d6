// Snapshot file layouts end to end: a preamble alone, tails, blank records,
// quoted tokens over records, uneven value splits, repeat counts, null values
// and slashes, line ends, and the records that shift when a blank record
// stands where a day or name read counts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/corvex_run.h"

namespace corvex::support {
namespace {

using snapgen::options;

// With every group's values on one record a block is 206 records.
constexpr int block_records = 206;
constexpr int preamble = 326;

TEST(Layout, PreambleAlone) {
  options opts;
  opts.blocks = 0;
  scratch_dir dir;
  const corvex_run run = run_corvex(dir, snapgen::generate(opts), "2\n4\n");
  expect_run(run, {dialogue(2, 4), water_header(), sediment_header()}, "", 0);
  EXPECT_EQ(run.water.size(), 312u);
  EXPECT_EQ(run.sediment.size(), 112u);
}

// One to eight records after the last block are read by head reads and the
// run ends normally; a ninth starts a block whose day read meets the end.
class Tail : public ::testing::TestWithParam<int> {};

TEST_P(Tail, EndsNormallyUpToEightRecords) {
  const int tail = GetParam();
  options opts;
  opts.blocks = 2;
  opts.tail_records = tail;
  opts.tail_blank_records = tail % 3;
  const generated_case c = generated(opts, 4, 9);
  scratch_dir dir;
  const corvex_run run = run_corvex(dir, c.snapshot.text, "4\n9\n");
  if (tail <= 8) {
    expect_run(run, c.expected, "", 0);
  } else {
    expect_run(run, c.expected, fatal_stop(snapshot_location(55), "End of file"), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Tail, ::testing::Range(0, 10));

struct variant_case {
  const char* name;
  int water_per_record;
  int sediment_per_record;
  bool blank_records;
  bool quoted_items;
  bool list_forms;
  bool crlf;
  snapgen::value_style style;
};

class Variants : public ::testing::TestWithParam<variant_case> {};

TEST_P(Variants, RowsMatchTheValuesRead) {
  const variant_case& v = GetParam();
  options opts;
  opts.blocks = 5;
  opts.seed = 21;
  opts.water_per_record = v.water_per_record;
  opts.sediment_per_record = v.sediment_per_record;
  opts.blank_records = v.blank_records;
  opts.quoted_items = v.quoted_items;
  opts.list_forms = v.list_forms;
  opts.crlf = v.crlf;
  opts.style = v.style;
  for (const auto& [water, sediment] : {std::pair{1, 1}, std::pair{36, 20}, std::pair{14, 7}}) {
    const generated_case c = generated(opts, water, sediment);
    scratch_dir dir;
    const std::string input = std::to_string(water) + "\n" + std::to_string(sediment) + "\n";
    expect_run(run_corvex(dir, c.snapshot.text, input), c.expected, "", 0);
  }
}

using snapgen::value_style;
const variant_case variant_cases[] = {
    {"eight_per_record", 8, 3, false, false, false, true, value_style::fixed},
    {"one_per_record", 1, 1, false, false, false, true, value_style::exponent},
    {"all_on_one_record", 30, 10, false, false, false, true, value_style::negative},
    {"lf_line_ends", 7, 4, false, false, false, false, value_style::mix},
    {"blank_records", 10, 10, true, false, false, true, value_style::fixed},
    {"quoted_over_records", 10, 10, false, true, false, true, value_style::fixed},
    {"repeats_nulls_slashes", 9, 4, false, false, true, true, value_style::mix},
    {"everything", 6, 3, true, true, true, false, value_style::mix},
};

INSTANTIATE_TEST_SUITE_P(Files, Variants, ::testing::ValuesIn(variant_cases), case_name{});

// Record index of a record within block `block` (0-based) of a file whose groups
// stand on one record each.
std::size_t record_at(int block, int offset) {
  return static_cast<std::size_t>(preamble + block * block_records + offset);
}

// Values after the 30th on the same record are ignored; a value record with
// fewer values continues on the next record only within its group.
TEST(Layout, ExtraValuesOnTheLastRecordAreIgnored) {
  const generated_case c = generated(one_record_groups(2), 1, 1);
  std::vector<std::string> records = split_records(c.snapshot.text);
  records[record_at(0, 17)] += " 99.5 -98 junk";   // values of water slot 1
  records[record_at(1, 14 + 112 + 3)] += "7 8 9";  // values of sediment slot 1
  scratch_dir dir;
  expect_run(run_corvex(dir, join_records(records), "1\n1\n"), c.expected, "", 0);
}

// Repeat counts, null values and a slash: entries that a read does not store
// keep what the block before left in them.
TEST(Layout, RepeatsNullsAndSlashKeepEarlierValues) {
  generated_case c = generated(one_record_groups(2), 1, 1);
  std::vector<std::string> records = split_records(c.snapshot.text);
  records[record_at(1, 17)] = "1.5 2*3.0 , , 4 / 9 9 9";
  records[record_at(1, 14 + 112 + 3)] = " 3* 7 8 9 10,11 12 13";
  snapgen::block_values& second = c.snapshot.blocks[1];
  const snapgen::block_values& first = c.snapshot.blocks[0];
  std::copy(std::begin(first.water[0]), std::end(first.water[0]), std::begin(second.water[0]));
  second.water[0][0] = 1.5f;
  second.water[0][1] = 3.0f;
  second.water[0][2] = 3.0f;
  second.water[0][4] = 4.0f;
  for (int b = 0; b < 3; ++b) second.sediment[0][b] = first.sediment[0][b];
  for (int b = 3; b < 10; ++b) second.sediment[0][b] = static_cast<float>(b + 4);
  scratch_dir dir;
  expect_run(run_corvex(dir, join_records(records), "1\n1\n"),
             expected_run(c.snapshot.blocks, 1, 1), "", 0);
}

// Columns 26 to 33 hold the day: a short record or blank columns give 0, a
// field without a point takes its last digit as the fraction.
TEST(Layout, DayFields) {
  struct day_case {
    std::string record;
    float day;
  };
  const day_case cases[] = {
      {"short record", 0.0f},
      {std::string(25, 'x'), 0.0f},
      {std::string(25, 'x') + "        trailing", 0.0f},
      {std::string(25, ' ') + "   12345", 1234.5f},
      {std::string(25, ' ') + " -0.5   ", -0.5f},
      {std::string(25, ' ') + "  1.5E3 ", 1500.0f},
  };
  for (const day_case& d : cases) {
    generated_case c = generated(one_record_groups(1), 2, 2);
    std::vector<std::string> records = split_records(c.snapshot.text);
    records[record_at(0, 10)] = d.record;
    c.snapshot.blocks[0].day = d.day;
    c.expected = expected_run(c.snapshot.blocks, 2, 2);
    scratch_dir dir;
    expect_run(run_corvex(dir, join_records(records), "2\n2\n"), c.expected, "", 0);
  }
}

// A blank record between the two day records is taken as the day record (day
// 0); the real day record falls to the middle reads and every group shifts by
// one record, so the first value read meets the name record.
TEST(Layout, BlankRecordInTheDayReadShiftsTheBlock) {
  const generated_case c = generated(one_record_groups(2), 1, 1);
  std::vector<std::string> records = split_records(c.snapshot.text);
  records.insert(records.begin() + static_cast<long>(record_at(1, 10)), "");
  expected_output e = expected_run({c.snapshot.blocks[0]}, 1, 1);
  e.out += " 0.\r\n";
  scratch_dir dir;
  expect_run(run_corvex(dir, join_records(records), "1\n1\n"), e,
             fatal_stop(snapshot_location(67), "Bad real number in item 1 of list input"), 2);
}

// A quoted head token that runs over several records consumes them all.
TEST(Layout, QuotedTokenOverThreeRecords) {
  const generated_case c = generated(one_record_groups(2), 3, 3);
  std::vector<std::string> records = split_records(c.snapshot.text);
  const auto at = static_cast<long>(record_at(1, 4));
  records[static_cast<std::size_t>(at)] = "  'a quoted text, with / and \"";
  records.insert(records.begin() + at + 1, {"that goes on", "  and ends here' 1 2 3"});
  scratch_dir dir;
  expect_run(run_corvex(dir, join_records(records), "3\n3\n"), c.expected, "", 0);
}

// An existing result file of many megabytes holds exactly the new table afterwards.
TEST(Layout, LongerResultFilesAreReplaced) {
  const generated_case c = generated(one_record_groups(2), 12, 12);
  scratch_dir dir;
  write_file(dir.file(water_name), std::string(5 << 20, 'w'));
  write_file(dir.file(sediment_name), std::string(70000, 's') + "\r\n");
  expect_run(run_corvex(dir, c.snapshot.text, "12\n12\n"), c.expected, "", 0);
}

}  // namespace
}  // namespace corvex::support
