// The netCDF-4 file that the netcdf command writes, through the netCDF-C
// library: the few calls it needs, each ending the run (status 3, with the
// library's text) when the library fails. A build without the library has
// the same calls; there netcdf_supported() is false and the command stops
// before it reads anything.
#pragma once

#include <cstddef>
#include <string>

namespace corvex {

inline constexpr int netcdf_global = -1;  // the variable id of the file's own attributes

enum netcdf_type : int { NETCDF_FLOAT, NETCDF_INT };

// True when this build can write netCDF files.
bool netcdf_supported();

// Creates the file at `path`, replacing what is there; messages call it
// `shown_name`. One file at a time.
void netcdf_create(const std::string& path, const std::string& shown_name);

// A dimension of `length` entries, or unlimited for length 0; returns its id.
int netcdf_dimension(const char* name, std::size_t length);

// A variable over `dim_count` dimensions (the first may be the unlimited
// one). With `time_chunk` > 0 its data are stored in chunks of that many
// entries along the first dimension, shuffled and deflated; returns its id.
int netcdf_variable(const std::string& name, netcdf_type type, int dim_count, const int* dims,
                    std::size_t time_chunk);

void netcdf_text_attribute(int variable, const char* name, const std::string& value);
void netcdf_int_attribute(int variable, const char* name, int value);
void netcdf_float_attribute(int variable, const char* name, float value);

// Ends the definitions; data may be written from here on.
void netcdf_end_definitions();

// Writes `rows` rows of `width` values from row `first_row` of a variable
// over (time) or (time, box); `width` is 1 for the former.
void netcdf_put_floats(int variable, std::size_t first_row, std::size_t rows, std::size_t width,
                       const float* values);

// Writes the whole of a one-dimensional integer variable.
void netcdf_put_ints(int variable, std::size_t count, const int* values);

// Closes the file, writing what the library still holds.
void netcdf_close();

}  // namespace corvex
