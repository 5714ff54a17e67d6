/*
 * Supports tests that hand exported files to outside checking programs. checker_missing tells
 * whether such a program can run here, run_check_script runs one of the Python scripts from the
 * source tree, and span_of works out the ranges a chart has to cover.
 */
#include "tests/support/export_checkers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace corvex::support {

std::string checker_missing(const std::string& program, const std::string& python_modules) {
#ifdef _WIN32
  (void)python_modules;
  return program + " is a program of the build machine, not run by the Windows build's tests";
#else
  std::error_code ec;
  if (!std::filesystem::exists(program, ec)) return program + " is not installed";
  if (python_modules.empty()) return "";
  scratch_dir dir;
  // Only a real import shows that the modules load; their names may be a comma-separated list, as
  // Python's import accepts.
  const run_result r = run_program(program, {"-c", "import " + python_modules}, dir.path(), "");
  if (r.status != 0) return program + " cannot import " + python_modules + ": " + r.err;
  return "";
#endif
}

run_result run_check_script(const scratch_dir& dir, const std::string& name,
                            const std::vector<std::string>& args) {
  std::vector<std::string> all = {std::string(CORVEX_SOURCE_DIR) + "/tests/scripts/" + name};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(system_python, all, dir.path(), "", 600);
}

// The slot and the boxes count from 1 and are not checked, so they must lie within the tables.
value_span span_of(const std::vector<snapgen::block_values>& blocks, bool sediment, int slot,
                   const std::vector<int>& boxes) {
  value_span span;
  bool any = false;
  for (const snapgen::block_values& b : blocks) {
    for (int box : boxes) {
      const float v = sediment ? b.sediment[slot - 1][box - 1] : b.water[slot - 1][box - 1];
      if (!std::isfinite(v)) continue;
      // The first finite value sets both limits; otherwise values 5 and 7 would give a low of 0,
      // the initial value.
      span.low = any ? std::min<double>(span.low, v) : v;
      span.high = any ? std::max<double>(span.high, v) : v;
      any = true;
    }
  }
  if (!blocks.empty()) {
    span.first_day = blocks.front().day;
    span.last_day = blocks.back().day;
  }
  return span;
}

}  // namespace corvex::support
