// The run's side of the command interface, seen by a command of the test's
// own placed in the job: it is told the file, the first block's names and the
// chosen variables before the first block, gets every complete block in file
// order with the file's values, and is finished exactly when the run keeps
// its outputs. The values expected come from the snapshot generator.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "export/command.h"
#include "export/job.h"
#include "export/run.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tools/snapgen/snapgen.h"

namespace corvex {
namespace {

std::string hex(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", std::bit_cast<std::uint32_t>(value));
  return text;
}

std::string variable_text(group_kind kind, int slot) {
  return (kind == KIND_WATER ? "w" : "s") + std::to_string(slot);
}

// Writes a line for each call into a log file. Each line reaches the file at
// once: the run ends the process without flushing anything.
class recording_command final : public export_command {
 public:
  explicit recording_command(std::string log) : log_(std::move(log)) {}

  void define(CLI::App&, export_job&) override {}

  void begin(const export_start& start) override {
    chosen_ = start.chosen.variables();
    const run_info& run = start.runs.at(0);
    std::string line = "begin " + run.file_name + (run.any_block ? " named" : " unnamed");
    for (const variable_id& v : chosen_)
      line += " " + variable_text(v.kind, v.slot) + "=" + run.names.of(v.kind, v.slot);
    record(line);
  }

  void block(const block_view& block) override {
    std::string line = "block " + std::to_string(block.number()) + " run " +
                       std::to_string(block.run()) + " day " + hex(block.day());
    for (const variable_id& v : chosen_)
      for (int box = 1; box <= boxes_of(v.kind); ++box)
        line += " " + hex(block.value(v.kind, v.slot, box));
    record(line);
  }

  void finish() override { record("finish"); }

 private:
  void record(const std::string& line) {
    std::FILE* file = std::fopen(log_.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
  }

  std::string log_;
  std::vector<variable_id> chosen_;
};

// How the generated file is spoilt.
enum damage { WHOLE, CUT_BEFORE_VALUES, BAD_FIRST_VALUE, PREAMBLE_ONLY };

struct protocol_case {
  const char* name;
  damage spoil;
  int at_block;  // the block (from 1) that the damage is in
  std::vector<std::string> water;
  std::vector<std::string> sediment;
  bool allow_truncated;
  int status;
  // What the command is told before the first block, after the file name; ""
  // when it is not told the run.
  std::string begin;
  std::vector<variable_id> chosen;  // in file order
  int blocks;                       // complete blocks the command gets
  bool finish;                      // the command is finished
};

void PrintTo(const protocol_case& c, std::ostream* os) {
  *os << c.name;
}

// The start of the line after the `n`th name record of water-column slot 5.
std::size_t after_name_of_slot_5(const std::string& text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = text.find("\nWC_VARIABLE_5 ", at + 1);
  return text.find('\n', at + 1) + 1;
}

std::string spoilt(const std::string& text, damage spoil, int block) {
  switch (spoil) {
    case CUT_BEFORE_VALUES:
      return text.substr(0, after_name_of_slot_5(text, block));
    case BAD_FIRST_VALUE: {
      std::string bad = text;
      return bad.insert(after_name_of_slot_5(text, block), "1.2.3 ");
    }
    case PREAMBLE_ONLY:
      return text.substr(0, text.find("\n block head record 1") + 1);
    case WHOLE:
      break;
  }
  return text;
}

std::string expected_log(const protocol_case& c, const std::string& file,
                         const snapgen::snapshot& snapshot) {
  std::string log;
  if (!c.begin.empty()) log += "begin " + file + " " + c.begin + "\n";
  for (int b = 0; b < c.blocks; ++b) {
    const snapgen::block_values& values = snapshot.blocks[static_cast<std::size_t>(b)];
    log += "block " + std::to_string(b + 1) + " run 0 day " + hex(values.day);
    for (const variable_id& v : c.chosen) {
      for (int box = 1; box <= boxes_of(v.kind); ++box)
        log += " " + hex(v.kind == KIND_WATER ? values.water[v.slot - 1][box - 1]
                                              : values.sediment[v.slot - 1][box - 1]);
    }
    log += "\n";
  }
  if (c.finish) log += "finish\n";
  return log;
}

class command_protocol : public ::testing::TestWithParam<protocol_case> {};

TEST_P(command_protocol, CommandIsToldTheRunItsBlocksAndItsEnd) {
  const protocol_case& c = GetParam();
  snapgen::options options;
  options.blocks = 3;
  options.style = snapgen::value_style::realistic;
  const snapgen::snapshot snapshot = snapgen::generate_snapshot(options);
  support::scratch_dir dir;
  const std::string file = dir.file("run.opt");
  ASSERT_TRUE(support::write_file(file, spoilt(snapshot.text, c.spoil, c.at_block)));
  const std::string log = dir.file("protocol.log");

  export_job job;
  job.command = std::make_unique<recording_command>(log);
  job.snapshot = file;
  job.water_lists = c.water;
  job.sediment_lists = c.sediment;
  job.allow_truncated = c.allow_truncated;
  job.quiet = true;
  EXPECT_EXIT(run_export(job), ::testing::ExitedWithCode(c.status), "");
  EXPECT_EQ(support::read_file(log), expected_log(c, file, snapshot));
}

constexpr variable_id water(int slot) {
  return {KIND_WATER, slot};
}
constexpr variable_id sediment(int slot) {
  return {KIND_SEDIMENT, slot};
}

INSTANTIATE_TEST_SUITE_P(
    Runs, command_protocol,
    ::testing::Values(
        protocol_case{"slots_by_number",
                      WHOLE,
                      0,
                      {"4"},
                      {"18"},
                      false,
                      0,
                      "named w4=WC_VARIABLE_4 s18=SED_VARIABLE_18",
                      {water(4), sediment(18)},
                      3,
                      true},
        protocol_case{"slots_by_name",
                      WHOLE,
                      0,
                      {"wc_variable_36", "wc_variable_1"},
                      {"SED_VARIABLE_2"},
                      false,
                      0,
                      "named w1=WC_VARIABLE_1 w36=WC_VARIABLE_36 s2=SED_VARIABLE_2",
                      {water(1), water(36), sediment(2)},
                      3,
                      true},
        protocol_case{"file_ends_inside_block_3_kept",
                      CUT_BEFORE_VALUES,
                      3,
                      {"4"},
                      {"18"},
                      true,
                      0,
                      "named w4=WC_VARIABLE_4 s18=SED_VARIABLE_18",
                      {water(4), sediment(18)},
                      2,
                      true},
        protocol_case{"file_ends_inside_block_3",
                      CUT_BEFORE_VALUES,
                      3,
                      {"4"},
                      {"18"},
                      false,
                      1,
                      "named w4=WC_VARIABLE_4 s18=SED_VARIABLE_18",
                      {water(4), sediment(18)},
                      2,
                      false},
        // The names read before the end are told, those after it are not.
        protocol_case{"file_ends_inside_block_1_kept",
                      CUT_BEFORE_VALUES,
                      1,
                      {"5", "9"},
                      {"18"},
                      true,
                      0,
                      "unnamed w5=WC_VARIABLE_5 w9= s18=",
                      {water(5), water(9), sediment(18)},
                      0,
                      true},
        protocol_case{"file_ends_inside_block_1",
                      CUT_BEFORE_VALUES,
                      1,
                      {"1"},
                      {},
                      false,
                      1,
                      "",
                      {water(1)},
                      0,
                      false},
        protocol_case{"bad_value_in_block_2_even_kept",
                      BAD_FIRST_VALUE,
                      2,
                      {"4"},
                      {"18"},
                      true,
                      1,
                      "named w4=WC_VARIABLE_4 s18=SED_VARIABLE_18",
                      {water(4), sediment(18)},
                      1,
                      false},
        protocol_case{
            "no_block", PREAMBLE_ONLY, 0, {"4"}, {}, false, 0, "unnamed w4=", {water(4)}, 0, true}),
    support::case_name{});

}  // namespace
}  // namespace corvex
