// The peak memory of one run of the program, measured apart from every other
// process that the test has started.
#pragma once

#include <string>

#include "tests/support/corvex_run.h"

namespace corvex::support {

// Builds with the address sanitizer keep freed memory and shadow memory of
// their own, so the program's figures are measured without it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized_build = true;
#else
inline constexpr bool sanitized_build = false;
#endif

struct measured_run {
  run_result result;
  long long peak_rss = -1;  // bytes; -1 when it could not be measured
};

// Runs the program in `dir` with `answers` from a process of its own, whose
// only child is the program, and reads that child's peak resident memory.
measured_run run_measured(const scratch_dir& dir, const std::string& answers);

// Writes the snapshot file `name` in `dir` as `records`, with record `index`
// replaced by `length` copies of `fill`, without holding that record in memory.
bool write_with_long_record(const std::string& path, const std::vector<std::string>& records,
                            std::size_t index, std::size_t length, char fill);

}  // namespace corvex::support
