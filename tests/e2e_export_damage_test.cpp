// corvex_export on damaged snapshot files: each failure names the place in
// the file (FILE:LINE:COLUMN) and what was found, the file is accepted or
// refused exactly where corvex_series accepts or refuses it, and a failed or
// interrupted run leaves no output behind and no existing file changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

#include "tests/support/corvex_run.h"
#include "tests/support/export_run.h"
#include "tests/support/snapshot_cuts.h"

namespace corvex::support {
namespace {

// "LINE:COLUMN" of a byte offset in a text, both from 1.
std::string place_of(const std::string& text, std::size_t offset) {
  const std::string before = text.substr(0, offset);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start =
      before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
  return std::to_string(line) + ":" + std::to_string(offset - line_start + 1);
}

// A generated file of two blocks, every group's values on one record.
struct damaged_file {
  std::string text;
  std::size_t at;  // where the damage starts
};

// The offset of the `box`th value (from 1) of the group named `name` in the
// `block`th block (from 1).
std::size_t value_offset(const std::string& text, const std::string& name, int block, int box) {
  std::size_t at = 0;
  for (int b = 0; b < block; ++b) at = text.find("\n" + name + " ", at + 1);
  at = text.find('\n', at + 1) + 1;
  for (int i = 1; i < box; ++i) at = text.find(' ', at) + 1;
  return at;
}

// The file with the value at `box` of the group replaced by `token`.
damaged_file with_value(const std::string& name, int block, int box, const std::string& token) {
  std::string text = snapgen::generate(one_record_groups(2));
  const std::size_t at = value_offset(text, name, block, box);
  text.replace(at, text.find_first_of(" \r", at) - at, token);
  return {text, at};
}

struct value_damage {
  const char* group;
  int box;
  const char* token;
  const char* message;  // after "FILE:LINE:COLUMN: "
};

// Block 2's day is 1.5. Slot 5 is not chosen in the runs below (its values are
// only checked), slot 1 is.
const value_damage value_damages[] = {
    {"WC_VARIABLE_5", 3, "1.2.3",
     "bad real number \"1.2.3\" for box 3 of water-column slot 5 (block 2, day 1.5)"},
    {"WC_VARIABLE_1", 3, "1.2.3",
     "bad real number \"1.2.3\" for box 3 of water-column slot 1 (block 2, day 1.5)"},
    {"WC_VARIABLE_5", 1, "1.5e",
     "bad real number \"1.5e\" for box 1 of water-column slot 5 (block 2, day 1.5)"},
    {"WC_VARIABLE_5", 30, "7x",
     "bad real number \"7x\" for box 30 of water-column slot 5 (block 2, day 1.5)"},
    {"SED_VARIABLE_20", 10, "Inx",
     "bad infinity \"Inx\" for box 10 of sediment slot 20 (block 2, day 1.5)"},
    {"SED_VARIABLE_4", 2, "NaN(zz)",
     "bad not-a-number \"NaN(zz)\" for box 2 of sediment slot 4 (block 2, day 1.5)"},
    {"WC_VARIABLE_36", 4, "0*5",
     "zero repeat count \"0*5\" for box 4 of water-column slot 36 (block 2, day 1.5)"},
    {"WC_VARIABLE_1", 2, "\x1b[31m",
     "bad real number \"\\x1B[31m\" for box 2 of water-column slot 1 (block 2, day 1.5)"},
};

TEST(ExportDamage, BadValuesAreNamedWhereTheyStand) {
  for (const value_damage& d : value_damages) {
    const damaged_file f = with_value(d.group, 2, d.box, d.token);
    scratch_dir dir;
    const corvex_run series = run_corvex(dir, f.text, "1\n1\n");
    EXPECT_EQ(series.result.status, 2) << d.message;
    const run_result run = run_export(dir, {"csv", "-w", "1", "-s", "1", "-o", "."});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "corvex_export: kpr_snp.opt:" + place_of(f.text, f.at) + ": " + d.message + "\n");
  }
}

TEST(ExportDamage, BadDayIsNamedByItsColumns) {
  std::string text = snapgen::generate(one_record_groups(2));
  const std::size_t day_record = text.find("\n", text.find("    1.5") - 40) + 1;
  text.replace(text.find("    1.5", day_record), 7, "   1x.5");
  scratch_dir dir;
  write_file(dir.file(snapshot_name), text);
  const run_result run = run_export(dir, {"csv", "-w", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "corvex_export: kpr_snp.opt:" + place_of(text, day_record + 25) +
                         ": bad day \"    1x.5\" in columns 26 to 33 (block 2)\n");
}

// A quote that never closes swallows the rest of the file. In a middle record
// the next read meets the end of the file; in the first head record the next
// head read meets it, where a block may end, so the run ends normally, with a
// warning.
TEST(ExportDamage, UnclosedQuotesArePlacedWhereTheyOpen) {
  const std::string text = snapgen::generate(one_record_groups(2));
  for (const auto& [record, status] : {std::pair{"middle", 1}, std::pair{"head", 0}}) {
    std::string damaged = text;
    // The first head record of the second block, or the first record after its day.
    const std::size_t block2 = text.find(" block head record 1", text.find("  snapshot 1"));
    std::size_t at = block2;
    if (std::string(record) == "middle") at = text.find("\n", text.find("    1.5", block2)) + 1;
    damaged.insert(at + 1, "'");
    scratch_dir dir;
    const corvex_run series = run_corvex(dir, damaged, "1\n1\n");
    EXPECT_EQ(series.result.status, status == 0 ? 0 : 2) << record;
    const run_result run = run_export(dir, {"csv", "-w", "1"});
    EXPECT_EQ(run.status, status) << record;
    const std::string where = "kpr_snp.opt:" + place_of(damaged, at + 1);
    if (status == 0) {
      EXPECT_EQ(run.err, "corvex_export: warning: " + where +
                             ": the quoted text that opens here is not closed before the end of "
                             "the file; nothing after it was read\n");
      EXPECT_EQ(parse_csv(read_file(dir.file("water_01.csv"))).size(), 2u);
    } else {
      EXPECT_EQ(run.err, "corvex_export: " + where +
                             ": the quoted text that opens here is not closed before the end of "
                             "the file; the file ends inside block 2 (day 1.5), in the records "
                             "after the day\n");
    }
  }
}

// Cuts at every record boundary of the second block and inside its value
// records, and at a sample elsewhere: the export ends normally exactly where
// corvex_series does, places the end of the file where the cut is, and with
// --allow-truncated keeps the completed blocks.
TEST(ExportDamage, EveryEndOfFileIsPlacedAndAgreesWithCorvexSeries) {
  const cut_snapshot s = make_cut_snapshot(2, 36, 20);
  const std::string& text = s.generated.snapshot.text;
  std::set<std::size_t> cuts;
  for (std::size_t r = 0; r < s.records.size(); ++r) {
    if (r >= 326 + 206 || r % 9 == 0) cuts.insert(s.records[r].start);
    if (r >= 326 + 206 && s.records[r].role == record_role::values && r % 5 == 0) {
      cuts.insert(s.records[r].start + 3);
      cuts.insert(s.records[r].end - 2);
    }
  }
  cuts.insert(text.size());
  int failures = 0;
  for (std::size_t cut : cuts) {
    const cut_outcome want = expected_cut(s, cut);
    scratch_dir dir;
    write_file(dir.file(snapshot_name), text.substr(0, cut));
    const run_result run = run_export(dir, {"csv", "-w", "36", "-s", "20"});
    const run_result kept =
        run_export(dir, {"csv", "--allow-truncated", "-w", "36", "-s", "20", "-o", "."});
    const std::string where =
        "corvex_export: kpr_snp.opt:" + place_of(text, cut) + ": the file ends inside ";
    if (want.status == 0) {
      EXPECT_EQ(run.status, 0) << "cut " << cut << ": " << run.err;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, 1) << "cut " << cut;
      EXPECT_EQ(run.err.rfind(where, 0), 0u) << "cut " << cut << ": " << run.err;
      EXPECT_EQ(kept.status, want.statement == 33 ? 1 : 0) << "cut " << cut << ": " << kept.err;
    }
    if (kept.status == 0) {
      EXPECT_EQ(parse_csv(read_file(dir.file("water_36.csv"))).size(), want.completed + 1)
          << "cut " << cut;
    }
    if (::testing::Test::HasFailure() && ++failures == 5) break;
  }
}

TEST(ExportDamage, FailedRunLeavesExistingFilesAndNoTemporaryOnes) {
  const damaged_file f = with_value("SED_VARIABLE_9", 2, 5, "5..0");
  scratch_dir dir;
  write_file(dir.file(snapshot_name), f.text);
  write_file(dir.file("water_01.csv"), "earlier contents\n");
  const run_result run = run_export(dir, {"csv", "-w", "1", "-s", "9"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_file(dir.file("water_01.csv")), "earlier contents\n");
  EXPECT_EQ(directory_entries(dir.path()),
            std::vector<std::string>({"kpr_snp.opt", "water_01.csv"}));
}

// The output cannot take its name (a directory stands there): status 3 with
// the system's text, and nothing left behind.
TEST(ExportDamage, OutputThatCannotBeNamedIsAFileError) {
  scratch_dir dir;
  write_file(dir.file(snapshot_name), snapgen::generate(one_record_groups(1)));
  std::filesystem::create_directory(dir.file("sediment_02.csv"));
  const run_result run = run_export(dir, {"csv", "-w", "1", "-s", "2"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err.rfind("corvex_export: cannot write \"sediment_02.csv\": ", 0), 0u) << run.err;
  EXPECT_EQ(directory_entries(dir.path()),
            std::vector<std::string>({"kpr_snp.opt", "sediment_02.csv", "water_01.csv"}));
}

#ifndef _WIN32
// An interrupt while the snapshot still streams in: the outputs' temporary
// files are removed and the status is 130.
TEST(ExportDamage, InterruptedRunRemovesItsTemporaryFiles) {
  const std::string text = snapgen::generate(one_record_groups(3));
  const std::size_t second_block = text.find("  snapshot 2");
  scratch_dir dir;
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(input[0], 0);
    close(input[1]);
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    execl(CORVEX_EXPORT_BIN, "corvex_export", "csv", "-w", "1", "-", static_cast<char*>(nullptr));
    _exit(98);
  }
  close(input[0]);
  ASSERT_EQ(write(input[1], text.data(), second_block), static_cast<ssize_t>(second_block));
  // The outputs exist once the first block is read.
  for (int wait = 0; wait < 1000 && directory_entries(dir.path()).empty(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(directory_entries(dir.path()).size(), 1u);
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  close(input[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  EXPECT_TRUE(directory_entries(dir.path()).empty());
}
#endif

}  // namespace
}  // namespace corvex::support
