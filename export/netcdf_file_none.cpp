// The netCDF calls of a build without the netCDF library: the netcdf command
// checks netcdf_supported() and stops before any other call is made.
#include "export/netcdf_file.h"
#include "export/report.h"

namespace corvex {

namespace {

[[noreturn]] void unsupported() {
  fail(EXPORT_USAGE, "this build has no netCDF support");
}

}  // namespace

bool netcdf_supported() {
  return false;
}

void netcdf_create(const std::string&, const std::string&) {
  unsupported();
}

int netcdf_dimension(const char*, std::size_t) {
  unsupported();
}

int netcdf_variable(const std::string&, netcdf_type, int, const int*, std::size_t) {
  unsupported();
}

void netcdf_text_attribute(int, const char*, const std::string&) {
  unsupported();
}

void netcdf_int_attribute(int, const char*, int) {
  unsupported();
}

void netcdf_float_attribute(int, const char*, float) {
  unsupported();
}

void netcdf_end_definitions() {
  unsupported();
}

void netcdf_put_floats(int, std::size_t, std::size_t, std::size_t, const float*) {
  unsupported();
}

void netcdf_put_ints(int, std::size_t, const int*) {
  unsupported();
}

void netcdf_close() {
  unsupported();
}

}  // namespace corvex
