// corvex_export netcdf, checked with the format's own clients: ncdump shows the
// dimensions, variables and attributes; netCDF4-python finds every value equal
// to the CSV export's, bit for bit; xarray decodes the time axis to dates.
// A Windows build has no netCDF library and says so.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>

#include "tests/support/case_name.h"
#include "tests/support/export_checkers.h"
#include "tests/support/export_run.h"

namespace corvex::support {
namespace {

const std::string python_modules = "netCDF4, xarray";

snapgen::options mixed_blocks(int blocks) {
  snapgen::options opts;
  opts.blocks = blocks;
  opts.seed = 23;
  opts.style = snapgen::value_style::mix;
  return opts;
}

#ifdef _WIN32

TEST(NetcdfWindows, SaysThisBuildHasNoNetcdfSupport) {
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), snapgen::generate(mixed_blocks(2))));
  const run_result run = run_export(dir, {"netcdf", "-w", "1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "corvex_export: this build has no netCDF support\n");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"kpr_snp.opt"});
}

#else

// A name field of the snapshot file: 22 characters, blank-padded.
std::string name_field(const std::string& name) {
  return name + std::string(22 - name.size(), ' ');
}

// The text with every name field `from` replaced by `to`.
std::string renamed(std::string text, const std::string& from, const std::string& to) {
  const std::string a = name_field(from);
  const std::string b = name_field(to);
  for (std::size_t at = text.find(a); at != std::string::npos; at = text.find(a, at + b.size()))
    text.replace(at, a.size(), b);
  return text;
}

// The header as ncdump prints it: names made valid and unique, the name as
// the file gives it in long_name, and the CF attributes.
TEST(NetcdfHeader, NcdumpShowsDimensionsVariablesAndAttributes) {
  const std::string ncdump = checker_missing("/usr/bin/ncdump");
  if (!ncdump.empty()) GTEST_SKIP() << ncdump;
  std::string text = snapgen::generate(mixed_blocks(5));
  text = renamed(text, "WC_VARIABLE_1", "Dissolved O2 (mg/l)");
  text = renamed(text, "SED_VARIABLE_1", "Dissolved O2 (mg/l)");
  text = renamed(text, "WC_VARIABLE_2", "2nd & time");
  text = renamed(text, "WC_VARIABLE_3", "time");
  text = renamed(text, "WC_VARIABLE_4", "***");
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), text));
  const run_result run =
      run_export(dir, {"netcdf", "-w", "1-4", "-s", "1,20", "--reference-date", "1999-12-31"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const run_result dump = run_program("/usr/bin/ncdump", {"-h", "series.nc"}, dir.path(), "");
  ASSERT_EQ(dump.status, 0) << dump.err;
  for (const char* line : {
           "time = UNLIMITED ; // (5 currently)",
           "water_box = 30 ;",
           "sediment_box = 10 ;",
           "float time(time) ;",
           "time:units = \"days since 1999-12-31\" ;",
           "time:axis = \"T\" ;",
           "int water_box(water_box) ;",
           "float Dissolved_O2_mg_l(time, water_box) ;",
           "Dissolved_O2_mg_l:long_name = \"Dissolved O2 (mg/l)\" ;",
           "Dissolved_O2_mg_l:slot = 1 ;",
           "Dissolved_O2_mg_l:kind = \"water\" ;",
           "float v_2nd_time(time, water_box) ;",
           "v_2nd_time:long_name = \"2nd & time\" ;",
           "float time_water_3(time, water_box) ;",
           "float water_04(time, water_box) ;",
           "water_04:long_name = \"***\" ;",
           "float Dissolved_O2_mg_l_sediment_1(time, sediment_box) ;",
           "Dissolved_O2_mg_l_sediment_1:kind = \"sediment\" ;",
           "float SED_VARIABLE_20(time, sediment_box) ;",
           "SED_VARIABLE_20:slot = 20 ;",
           ":Conventions = \"CF-1.8\" ;",
           ":source = \"kpr_snp.opt\" ;",
           "corvex_export netcdf -w 1-4 -s 1,20 --reference-date 1999-12-31\" ;",
       }) {
    EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
  }
  EXPECT_NE(dump.out.find(":history = \"20"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find(":title = "), std::string::npos) << dump.out;
}

// Values of every style the generator writes, with non-finite ones, against
// the CSV files of the same run; with more blocks than one chunk holds.
TEST(NetcdfValues, EveryValueEqualsTheCsvExportBitForBit) {
  const std::string missing = checker_missing(system_python, python_modules);
  if (!missing.empty()) GTEST_SKIP() << missing;
  const std::vector<snapgen::value_override> overrides = {{3, false, 1, 1, "NaN"},
                                                          {4, false, 1, 2, "-Inf"},
                                                          {5, true, 2, 10, "Inf"},
                                                          {6, true, 20, 1, "-0.0"},
                                                          {7, false, 36, 30, "3.4028235E+38"},
                                                          {8, false, 9, 3, "1E-45"}};
  scratch_dir dir;
  ASSERT_TRUE(
      write_file(dir.file("kpr_snp.opt"), snapgen::generate(mixed_blocks(1030), overrides)));
  std::filesystem::create_directory(dir.file("csv"));
  const run_result csv = run_export(dir, {"csv", "-w", "1,9,36", "-s", "2,20", "-o", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const run_result nc = run_export(dir, {"netcdf", "-w", "1,9,36", "-s", "2,20", "--reference-date",
                                         "2001-01-01", "-o", "s.nc"});
  ASSERT_EQ(nc.status, 0) << nc.err;
  const run_result checked =
      run_check_script(dir, "check_netcdf.py", {"s.nc", "csv", "--reference-date", "2001-01-01"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out, "ok\n");
}

// The check itself tells a value one unit in the last place away.
TEST(NetcdfValues, CheckFindsAValueOneUlpAway) {
  const std::string missing = checker_missing(system_python, python_modules);
  if (!missing.empty()) GTEST_SKIP() << missing;
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), snapgen::generate(mixed_blocks(3))));
  std::filesystem::create_directory(dir.file("csv"));
  ASSERT_EQ(run_export(dir, {"csv", "-w", "1", "-o", "csv"}).status, 0);
  ASSERT_EQ(run_export(dir, {"netcdf", "-w", "1"}).status, 0);
  // The last value of the file, moved up by one unit in the last place.
  std::string table = read_file(dir.file("csv/water_01.csv"));
  const std::size_t comma = table.rfind(',');
  float value = 0;
  std::from_chars(table.data() + comma + 1, table.data() + table.size() - 1, value);
  char moved[32];
  const auto end = std::to_chars(moved, moved + sizeof moved,
                                 std::nextafter(value, std::numeric_limits<float>::infinity()));
  table = table.substr(0, comma + 1) + std::string(moved, end.ptr) + "\n";
  ASSERT_TRUE(write_file(dir.file("csv/water_01.csv"), table));
  const run_result checked = run_check_script(dir, "check_netcdf.py", {"series.nc", "csv"});
  EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
  EXPECT_NE(checked.out.find("FAULT: WC_VARIABLE_1[2, 29]"), std::string::npos) << checked.out;
}

#endif

struct date_case {
  const char* name;
  const char* date;
};

const date_case bad_dates[] = {
    {"NoSuchDay", "2001-02-29"},     {"ShortMonth", "2001-1-01"},          {"Words", "yesterday"},
    {"MonthThirteen", "2001-13-01"}, {"TimeAttached", "2001-01-01T00:00"},
};

class NetcdfBadDate : public ::testing::TestWithParam<date_case> {};

TEST_P(NetcdfBadDate, IsAUsageError) {
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), snapgen::generate(mixed_blocks(2))));
  const run_result run =
      run_export(dir, {"netcdf", "-w", "1", "--reference-date", GetParam().date});
  EXPECT_EQ(run.status, 2);
#ifndef _WIN32
  EXPECT_NE(run.err.find("bad --reference-date"), std::string::npos) << run.err;
#endif
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"kpr_snp.opt"});
}

INSTANTIATE_TEST_SUITE_P(Dates, NetcdfBadDate, ::testing::ValuesIn(bad_dates), case_name{});

#ifndef _WIN32

// A run that fails leaves an earlier file of the name as it was and no
// temporary file; --allow-truncated keeps the complete blocks.
TEST(NetcdfTruncated, FileIsCompleteOrAbsent) {
  const std::string ncdump = checker_missing("/usr/bin/ncdump");
  if (!ncdump.empty()) GTEST_SKIP() << ncdump;
  const std::string text = snapgen::generate(mixed_blocks(3));
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), text.substr(0, text.size() - 2000)));
  ASSERT_TRUE(write_file(dir.file("series.nc"), "an earlier file"));
  const run_result refused = run_export(dir, {"netcdf", "-w", "1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(read_file(dir.file("series.nc")), "an earlier file");
  EXPECT_EQ(directory_entries(dir.path()).size(), 2u);
  const run_result allowed = run_export(dir, {"netcdf", "-w", "1", "--allow-truncated"});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  const run_result dump = run_program("/usr/bin/ncdump", {"-h", "series.nc"}, dir.path(), "");
  EXPECT_NE(dump.out.find("time = UNLIMITED ; // (2 currently)"), std::string::npos) << dump.out;
}

// An output that cannot be created is a file failure (status 3).
TEST(NetcdfOutput, UncreatableFileIsStatusThree) {
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), snapgen::generate(mixed_blocks(2))));
  // A name longer than any file system takes (missing directories would be made).
  const std::string name = std::string(300, 'n') + ".nc";
  const run_result run = run_export(dir, {"netcdf", "-w", "1", "-o", name});
  EXPECT_EQ(run.status, 3);
  // Messages shorten a long name.
  EXPECT_NE(run.err.find("cannot create \"" + name.substr(0, 20)), std::string::npos) << run.err;
}

#endif

}  // namespace
}  // namespace corvex::support
