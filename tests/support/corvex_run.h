// Running the built program in a scratch directory, and editing snapshot texts
// record by record.
#pragma once

#include <string>
#include <vector>

#include "tests/support/expected.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace corvex::support {

inline constexpr const char* snapshot_name = "kpr_snp.opt";
inline constexpr const char* water_name = "corvex_series.wqopt";
inline constexpr const char* sediment_name = "corvex_series.sedopt";

// What one run left behind.
struct corvex_run {
  run_result result;
  std::string water;     // the water-column table; empty unless it is a regular file
  std::string sediment;  // the sediment table; empty unless it is a regular file
  bool water_exists = false;
  bool sediment_exists = false;
};

// Runs the program in `dir` with `answers` on standard input; the snapshot
// file and any result files are whatever the directory holds.
corvex_run run_corvex(const scratch_dir& dir, const std::string& answers);

// Writes `snapshot` as the directory's snapshot file, then runs the program.
corvex_run run_corvex(const scratch_dir& dir, const std::string& snapshot,
                      const std::string& answers);

// The records of a text (LF or CR LF terminated), without their terminators.
std::vector<std::string> split_records(const std::string& text);

// The records joined, each followed by CR LF.
std::string join_records(const std::vector<std::string>& records);

// The first `count` records of a text, each followed by CR LF.
std::string first_records(const std::string& text, std::size_t count);

// The standard error of a fatal stop: the location line (none when empty),
// the traceback line and the error line.
std::string fatal_stop(const std::string& location, const std::string& message);

// The location line of a statement on the snapshot file's unit.
std::string snapshot_location(int statement);

// Checks a run byte for byte: exit status, standard output, standard error and
// both tables.
void expect_run(const corvex_run& run, const expected_output& expected, const std::string& err,
                int status);

// A generated snapshot file with every block's values, and the output a run of
// it with the two answers must give.
struct generated_case {
  snapgen::snapshot snapshot;
  expected_output expected;
};
generated_case generated(const snapgen::options& opts, int water_slot, int sediment_slot,
                         const std::vector<snapgen::value_override>& overrides = {});

// Generator options for `blocks` blocks with every group's values on one
// record (30 water values, 10 sediment values).
snapgen::options one_record_groups(int blocks);

}  // namespace corvex::support
