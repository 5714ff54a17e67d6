// The programs of the build machine that check what corvex_export writes: the
// system Python with its XML and netCDF packages, the SVG renderer and the
// netCDF dump tool; and the ranges a chart of generated blocks must show.
#pragma once

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tools/snapgen/snapgen.h"

namespace corvex::support {

inline const std::string system_python = "/usr/bin/python3";

// Why a checking program cannot run here ("" when it can): `program` (an
// absolute path) is missing, or, with `python_modules`, the system Python
// lacks one of them. A Windows build never runs the build machine's programs.
std::string checker_missing(const std::string& program, const std::string& python_modules = "");

// Runs the checking script tests/scripts/NAME with the system Python in `dir`.
run_result run_check_script(const scratch_dir& dir, const std::string& name,
                            const std::vector<std::string>& args);

// The lowest and highest finite values, and the first and last days, of the
// given boxes (from 1) of one slot in the generated blocks.
struct value_span {
  double low = 0;
  double high = 0;
  double first_day = 0;
  double last_day = 0;
};
value_span span_of(const std::vector<snapgen::block_values>& blocks, bool sediment, int slot,
                   const std::vector<int>& boxes);

}  // namespace corvex::support
