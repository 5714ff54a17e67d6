// The netcdf command: the chosen variables in one netCDF-4 file following the
// CF conventions, for the field's own tools. Values are stored as the
// snapshot file gives them, binary32 unchanged; the time axis holds the days.
#pragma once

#include "export/job.h"

namespace corvex {

// Checks before the file is read that this build can write netCDF (status 2
// when it cannot) and that a --reference-date is a real date YYYY-MM-DD.
void netcdf_check(const export_job& job);

// Creates the file and defines its dimensions, variables and attributes.
void netcdf_begin(const export_job& job);

// Adds the block just read: its day and the chosen variables' values.
void netcdf_block();

// Writes what is still buffered and closes the file; it takes its name with
// the other outputs.
void netcdf_finish();

// The variable name that `name` gives: letters and digits kept, every other
// run of characters one underscore, none at either end, "v_" before a leading
// digit; "" when nothing is left.
std::string netcdf_variable_name(const std::string& name);

}  // namespace corvex
