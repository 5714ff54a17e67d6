/*
 * Runs the built program in a scratch directory, gathers its output and the two tables it leaves
 * there, and compares them with an expected output. One corvex_run carries all of this from
 * run_corvex to expect_run. The record helpers split a text and join it again, so a test can
 * change or shorten a snapshot before a run. The generator helpers supply a snapshot together with
 * the output expected from it.
 */
#include "tests/support/corvex_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvex::support {

corvex_run run_corvex(const scratch_dir& dir, const std::string& answers) {
  corvex_run run;
  run.result = run_program(CORVEX_SERIES_BIN, {}, dir.path(), answers);
  run.water_exists = path_exists(dir.file(water_name));
  run.sediment_exists = path_exists(dir.file(sediment_name));
  // Only regular files are read: a table may be a directory or a link to a device.
  std::error_code ec;
  // The error_code form gives false for a missing file instead of throwing, and the text then
  // stays empty.
  if (std::filesystem::is_regular_file(dir.file(water_name), ec))
    run.water = read_file(dir.file(water_name));
  if (std::filesystem::is_regular_file(dir.file(sediment_name), ec))
    run.sediment = read_file(dir.file(sediment_name));
  return run;
}

corvex_run run_corvex(const scratch_dir& dir, const std::string& snapshot,
                      const std::string& answers) {
  write_file(dir.file(snapshot_name), snapshot);
  return run_corvex(dir, answers);
}

std::vector<std::string> split_records(const std::string& text) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t cut = end;
    // A CR is dropped only when an LF follows it: "a\r\nb\r" splits into "a" and "b\r", since the
    // last record has no terminator. An LF at the very end adds no empty record.
    if (cut > start && text[cut - 1] == '\r' && end < text.size()) --cut;
    records.push_back(text.substr(start, cut - start));
    start = end + 1;
  }
  return records;
}

std::string join_records(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) text += r + "\r\n";
  return text;
}

std::string first_records(const std::string& text, std::size_t count) {
  std::vector<std::string> records = split_records(text);
  // Only shrinks: with a count above the number of records, resize would append empty ones.
  if (records.size() > count) records.resize(count);
  return join_records(records);
}

std::string fatal_stop(const std::string& location, const std::string& message) {
  std::string err = location.empty() ? "" : location + "\n";
  err += "Traceback: not available, build with call-trace recording to see one\n";
  return err + "Corvex runtime error: " + message + "\n";
}

std::string snapshot_location(int statement) {
  return "At line " + std::to_string(statement) +
         " of file corvex_series (Unit 10 \"kpr_snp.opt\")";
}

void expect_run(const corvex_run& run, const expected_output& expected, const std::string& err,
                int status) {
  EXPECT_EQ(run.result.abnormal, "");
  EXPECT_EQ(run.result.status, status);
  EXPECT_EQ(run.result.out, expected.out);
  EXPECT_EQ(run.result.err, err);
  EXPECT_EQ(run.water, expected.water);
  EXPECT_EQ(run.sediment, expected.sediment);
}

generated_case generated(const snapgen::options& opts, int water_slot, int sediment_slot,
                         const std::vector<snapgen::value_override>& overrides) {
  generated_case c{snapgen::generate_snapshot(opts, overrides), {}};
  // Must follow the generation, because the expectation is computed from the blocks of this very
  // snapshot.
  c.expected = expected_run(c.snapshot.blocks, water_slot, sediment_slot);
  return c;
}

snapgen::options one_record_groups(int blocks) {
  snapgen::options opts;
  opts.blocks = blocks;
  opts.water_per_record = 30;
  opts.sediment_per_record = 10;
  return opts;
}

}  // namespace corvex::support
