// corvex_export: the variables of a box-model snapshot file by name, as CSV
// at full precision, for scripts and analysis. Reads the file exactly as
// corvex_series reads it.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "export/job.h"
#include "export/report.h"
#include "export/run.h"

namespace {

using corvex::export_job;

constexpr char footer[] = R"(Exit status:
  0  success
  1  the snapshot file is malformed or ends inside a block
  2  usage error, or netcdf in a build without netCDF support
  3  a file could not be opened, read or written

SNAPSHOT is kpr_snp.opt in the working directory unless given; - reads
standard input. LIST items are slot numbers, ranges a-b, all, or variable
names as `corvex_export names` lists them (case does not matter).

Examples:
  corvex_export names
  corvex_export csv -w 1,4-6 -s all run1/kpr_snp.opt
  corvex_export csv -w "dissolved oxygen" -s 3 -o out
  corvex_export csv -w all --long -o out
  corvex_export plot -w "dissolved oxygen" --boxes 1-5,12
  corvex_export netcdf -w all -s all --reference-date 2001-01-01 -o run1.nc
  gunzip -c kpr_snp.opt.gz | corvex_export csv -s 3 -)";

void add_snapshot(CLI::App* command, export_job& job) {
  command->add_option("SNAPSHOT", job.snapshot,
                      "the snapshot file (default kpr_snp.opt; - reads standard input)");
}

void add_lists(CLI::App* command, export_job& job) {
  command->add_option("-w,--water", job.water_lists, "water-column variables: LIST")
      ->type_name("LIST")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("-s,--sediment", job.sediment_lists, "sediment variables: LIST")
      ->type_name("LIST")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void add_allow_truncated(CLI::App* command, export_job& job) {
  command->add_flag("--allow-truncated", job.allow_truncated,
                    "a file that ends inside a block gives its complete blocks, with a warning");
}

// plot: -w or -s names one slot, once.
void add_one_slot(CLI::App* command, export_job& job) {
  CLI::Option* water = command
                           ->add_option("-w,--water", job.water_lists,
                                        "the water-column variable: a slot number or name")
                           ->type_name("SLOT")
                           ->expected(1)
                           ->allow_extra_args(false)
                           ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  command
      ->add_option("-s,--sediment", job.sediment_lists,
                   "the sediment variable: a slot number or name")
      ->type_name("SLOT")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->excludes(water);
}

std::string joined(int argc, char** argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) text += (i == 0 ? "" : " ") + std::string(argv[i]);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  export_job job;
  job.command_line = joined(argc, argv);
  CLI::App app{
      "corvex_export: the variables of a box-model snapshot file by name, at full precision."};
  app.name("corvex_export");
  app.footer(footer);
  app.set_version_flag("--version", "corvex_export " CORVEX_VERSION);
  app.require_subcommand(1);
  app.fallthrough();
  app.add_flag("-q,--quiet", job.quiet, "no progress line");

  CLI::App* names =
      app.add_subcommand("names", "list every variable of the file: kind, slot and name");
  names->add_flag("--csv", job.names_csv, "write CSV (kind,slot,name) instead of a table");
  add_snapshot(names, job);
  names->callback([&job] { job.command = corvex::COMMAND_NAMES; });

  CLI::App* csv = app.add_subcommand("csv", "write the chosen variables as CSV files, in one pass");
  add_lists(csv, job);
  csv->add_option("-o,--output", job.output,
                  "directory of the CSV files (default .; made when missing)")
      ->type_name("DIR");
  csv->add_flag("--long", job.long_form, "one tidy file series.csv: day,kind,slot,name,box,value");
  add_allow_truncated(csv, job);
  add_snapshot(csv, job);
  csv->callback([&job] { job.command = corvex::COMMAND_CSV; });

  CLI::App* plot = app.add_subcommand(
      "plot", "draw one variable as an SVG line chart: day across, a line per box");
  add_one_slot(plot, job);
  plot->add_option("-o,--output", job.output,
                   "the SVG file (default water_NN.svg or sediment_NN.svg)")
      ->type_name("FILE");
  plot->add_option("--boxes", job.boxes, "the boxes to draw: numbers and ranges a-b (default all)")
      ->type_name("LIST")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  plot->add_option("--title", job.title, "the chart's title (default the variable's name)")
      ->type_name("TEXT");
  add_allow_truncated(plot, job);
  add_snapshot(plot, job);
  plot->callback([&job] { job.command = corvex::COMMAND_PLOT; });

  CLI::App* netcdf = app.add_subcommand(
      "netcdf", "write the chosen variables to one netCDF-4 file (CF conventions), in one pass");
  add_lists(netcdf, job);
  netcdf->add_option("-o,--output", job.output, "the netCDF file (default series.nc)")
      ->type_name("FILE");
  netcdf
      ->add_option("--reference-date", job.reference_date,
                   "the time axis counts days since this date (default: plain days)")
      ->type_name("YYYY-MM-DD");
  add_allow_truncated(netcdf, job);
  add_snapshot(netcdf, job);
  netcdf->callback([&job] { job.command = corvex::COMMAND_NETCDF; });

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e, std::cout, std::cerr);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, std::cout, std::cerr);
  } catch (const CLI::ParseError& e) {
    corvex::fail_usage(e.what());
  }
  corvex::run_export(job);
}
