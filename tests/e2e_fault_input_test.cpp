// Inputs at the edges of what a run can meet: console input that ends part
// way through a line, records longer than the stream buffer, numbers of
// millions of digits, quoted tokens that never close, and memory that stays
// bounded by the longest record, not by the size of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/corvex_run.h"
#include "tests/support/peak_memory.h"

namespace corvex::support {
namespace {

using snapgen::options;

constexpr int preamble = 326;
constexpr int block_records = 206;  // every group's values on one record

std::size_t record_at(int block, int offset) {
  return static_cast<std::size_t>(preamble + block * block_records + offset);
}

std::vector<std::string> tokens_of(const std::string& record) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while ((pos = record.find_first_not_of(' ', pos)) != std::string::npos) {
    const std::size_t end = record.find(' ', pos);
    tokens.push_back(record.substr(pos, end - pos));
    pos = end;
  }
  return tokens;
}

std::string joined(const std::vector<std::string>& tokens, const std::string& separator) {
  std::string text;
  for (const std::string& t : tokens) text += t + separator;
  return text;
}

// ---- Console input that ends part way ----------------------------------------

struct console_case {
  const char* name;
  const char* input;
  int statement;  // the READ that meets the end
};

const console_case console_cases[] = {
    {"blanks_without_line_end", "  \t", 39},
    {"first_answer_without_line_end", "7", 44},
    {"blank_lines_after_first", "7\n\n  \n", 44},
    {"blanks_without_line_end_after_first", "7\n \t ", 44},
    {"carriage_return_alone_after_first", "7\r\n\r", 44},
};

class ConsoleEnds : public ::testing::TestWithParam<console_case> {};

TEST_P(ConsoleEnds, EndOfFileAtTheReadThatNeedsTheAnswer) {
  const console_case& c = GetParam();
  scratch_dir dir;
  const corvex_run run = run_corvex(dir, snapgen::generate(one_record_groups(2)), c.input);
  std::string out = " what variable?\r\n";
  if (c.statement == 44) out += " variable 7 requested\r\n what sediment variable?\r\n";
  const std::string location =
      "At line " + std::to_string(c.statement) + " of file corvex_series (Unit 5)";
  expect_run(run, {out, water_header(), sediment_header()}, fatal_stop(location, "End of file"), 2);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ConsoleEnds, ::testing::ValuesIn(console_cases), case_name{});

// ---- Records longer than the stream buffer -----------------------------------

// Each kind of read on records that the stream delivers in several pieces.
TEST(LongRecords, EveryKindOfReadTakesThemWhole) {
  const generated_case c = generated(one_record_groups(2), 1, 1);
  std::vector<std::string> records = split_records(c.snapshot.text);
  records[100] += std::string(40000, ' ') + "ignored";   // a preamble read
  records[record_at(1, 3)] = std::string(20000, 'h');    // a head read: one token
  records[record_at(1, 10)] += std::string(30000, 'x');  // the day, text behind it
  records[record_at(1, 16)] += std::string(50000, 'n');  // a name
  std::string& water = records[record_at(1, 17)];        // slot 1, far apart
  water = joined(tokens_of(water), std::string(1000, ' '));
  // Sediment values of slot 1, padded to both sides of the buffer's size.
  const std::size_t lengths[] = {16383, 16384, 16385, 32768};
  for (int k = 0; k < 4; ++k) {
    std::string& values = records[record_at(1, 14 + 112 + 4 * k + 3)];
    values = joined(tokens_of(values), " ");
    values.resize(lengths[k], ' ');
  }
  scratch_dir dir;
  expect_run(run_corvex(dir, join_records(records), "1\n1\n"), c.expected, "", 0);
}

// ---- Numbers of millions of digits -------------------------------------------

// 1024 + 2^-14 lies exactly halfway between 1024 and its upper neighbour
// 1024 + 2^-13: with only zeros after it the tie goes to the even 1024, one
// nonzero digit millions of places later sends it up.
TEST(LongNumbers, MillionsOfDigitsCountToTheLast) {
  generated_case c = generated(one_record_groups(1), 1, 1);
  std::vector<std::string> records = split_records(c.snapshot.text);
  std::vector<std::string> tokens = tokens_of(records[record_at(0, 17)]);
  const std::string halfway = "1024.00006103515625" + std::string(2000000, '0');
  tokens[0] = halfway + "1";
  tokens[1] = halfway;
  tokens[2] = "1" + std::string(3000000, '0');
  tokens[3] = "-0." + std::string(3000000, '0') + "1";
  records[record_at(0, 17)] = joined(tokens, " ");
  float* slot_1 = c.snapshot.blocks[0].water[0];
  slot_1[0] = 1024.0001220703125f;
  slot_1[1] = 1024.0f;
  slot_1[2] = INFINITY;
  slot_1[3] = -0.0f;
  scratch_dir dir;
  expect_run(run_corvex(dir, join_records(records), "1\n1\n"),
             expected_run(c.snapshot.blocks, 1, 1), "", 0);
}

// ---- Quoted tokens that never close -------------------------------------------

struct quote_case {
  const char* name;
  std::size_t record;  // the record that opens the quote
  int statement;       // the statement that meets the end; 0: the run ends normally
  std::size_t blocks;  // blocks completed
};

// The quoted value runs to the end of the file and its read completes there;
// the next read meets the end.
const quote_case quote_cases[] = {
    {"preamble", 100, 33, 0},
    {"fifth_head_read", record_at(1, 4), 0, 1},
    {"ninth_head_read", record_at(1, 8), 55, 1},
    {"third_middle_read", record_at(1, 13), 66, 1},
};

class UnclosedQuote : public ::testing::TestWithParam<quote_case> {};

TEST_P(UnclosedQuote, SwallowsTheRestOfTheFile) {
  const quote_case& q = GetParam();
  const generated_case c = generated(one_record_groups(3), 2, 2);
  std::vector<std::string> records = split_records(c.snapshot.text);
  records[q.record] = "'never closed, \"not by this\" either";
  const std::vector<snapgen::block_values> kept(
      c.snapshot.blocks.begin(), c.snapshot.blocks.begin() + static_cast<long>(q.blocks));
  expected_output e = expected_run(kept, 2, 2);
  if (q.statement == 33) e.out.clear();
  if (q.statement == 66) e.out += " " + list_real(c.snapshot.blocks[1].day) + "\r\n";
  const std::string err =
      q.statement == 0 ? "" : fatal_stop(snapshot_location(q.statement), "End of file");
  scratch_dir dir;
  expect_run(run_corvex(dir, join_records(records), "2\n2\n"), e, err, q.statement == 0 ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Places, UnclosedQuote, ::testing::ValuesIn(quote_cases), case_name{});

// ---- Memory ---------------------------------------------------------------------

#ifndef _WIN32
// A snapshot file of many blocks is streamed: memory does not follow its size.
TEST(Memory, FlatInTheSizeOfTheFile) {
  if (sanitized_build) GTEST_SKIP() << "the sanitizers' own memory hides the program's";
  options opts = one_record_groups(0);
  opts.target_bytes = 48u << 20;
  opts.crlf = false;
  scratch_dir dir;
  std::uint64_t bytes = 0;
  ASSERT_TRUE(snapgen::generate_file(dir.file(snapshot_name), opts, {}, nullptr, &bytes));
  const measured_run run = run_measured(dir, "1\n1\n");
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_GT(run.peak_rss, 0);
  EXPECT_LT(run.peak_rss, 16ll << 20) << "for a file of " << bytes << " bytes";
}

// One preamble record of 16 MB, a single token: the record and the token's
// text are held once each, so memory stays within a few times the record.
// e2e_fault_exhaustive_test does the same with hundreds of megabytes.
TEST(Memory, BoundedByTheLongestRecord) {
  if (sanitized_build) GTEST_SKIP() << "the sanitizers' own memory hides the program's";
  constexpr std::size_t record = 16u << 20;
  const generated_case c = generated(one_record_groups(1), 1, 1);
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
