#include "export/netcdf_file.h"

#include <netcdf.h>

#include "export/report.h"

namespace corvex {

namespace {

constexpr int deflate_level = 4;
// The chunk cache of each variable: room for one chunk of the widest
// variable (1024 blocks of 30 boxes). Every chunk is written whole, once, so
// the library needs no more, and holds no more whatever the run.
constexpr std::size_t chunk_cache_bytes = 128 * 1024;
constexpr std::size_t chunk_cache_slots = 61;

int file_id = -1;
std::string file_name;

// A failure of the library ends the run with its text.
void check(int status) {
  if (status != NC_NOERR) {
    fail(EXPORT_FILE, "cannot write " + quoted(file_name) + ": " + nc_strerror(status));
  }
}

nc_type type_of(netcdf_type type) {
  return type == NETCDF_FLOAT ? NC_FLOAT : NC_INT;
}

}  // namespace

bool netcdf_supported() {
  return true;
}

void netcdf_create(const std::string& path, const std::string& shown_name) {
  // A file left open by an earlier run in this process that failed.
  if (file_id >= 0) nc_close(file_id);
  file_name = shown_name;
  check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &file_id));
}

int netcdf_dimension(const char* name, std::size_t length) {
  int id = -1;
  check(nc_def_dim(file_id, name, length == 0 ? NC_UNLIMITED : length, &id));
  return id;
}

int netcdf_variable(const std::string& name, netcdf_type type, int dim_count, const int* dims,
                    std::size_t time_chunk) {
  int id = -1;
  check(nc_def_var(file_id, name.c_str(), type_of(type), dim_count, dims, &id));
  if (time_chunk > 0) {
    std::size_t chunks[2] = {time_chunk, 1};
    if (dim_count == 2) check(nc_inq_dimlen(file_id, dims[1], &chunks[1]));
    check(nc_def_var_chunking(file_id, id, NC_CHUNKED, chunks));
    check(nc_def_var_deflate(file_id, id, 1, 1, deflate_level));
    check(nc_set_var_chunk_cache(file_id, id, chunk_cache_bytes, chunk_cache_slots, 1.0f));
  }
  return id;
}

void netcdf_text_attribute(int variable, const char* name, const std::string& value) {
  check(nc_put_att_text(file_id, variable == netcdf_global ? NC_GLOBAL : variable, name,
                        value.size(), value.data()));
}

void netcdf_int_attribute(int variable, const char* name, int value) {
  check(nc_put_att_int(file_id, variable == netcdf_global ? NC_GLOBAL : variable, name, NC_INT, 1,
                       &value));
}

void netcdf_float_attribute(int variable, const char* name, float value) {
  check(nc_put_att_float(file_id, variable == netcdf_global ? NC_GLOBAL : variable, name, NC_FLOAT,
                         1, &value));
}

void netcdf_end_definitions() {
  check(nc_enddef(file_id));
}

void netcdf_put_floats(int variable, std::size_t first_row, std::size_t rows, std::size_t width,
                       const float* values) {
  const std::size_t start[2] = {first_row, 0};
  const std::size_t count[2] = {rows, width};
  check(nc_put_vara_float(file_id, variable, start, count, values));
}

void netcdf_put_ints(int variable, std::size_t count, const int* values) {
  const std::size_t start[1] = {0};
  const std::size_t counts[1] = {count};
  check(nc_put_vara_int(file_id, variable, start, counts, values));
}

void netcdf_close() {
  const int id = file_id;
  file_id = -1;
  check(nc_close(id));
}

}  // namespace corvex
