/*
 * Builds the parser from the command table, parses the arguments and leaves the chosen command in
 * the job. Each command object is made first and binds its options to its own fields and to the
 * job's, so parsing writes straight into both. The add_ functions are called back from the
 * commands' define methods, which keeps shared options alike in every command that uses them.
 */
#include "export/command_line.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "export/command.h"
#include "export/report.h"

namespace corvex {

namespace {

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

std::string joined(int argc, char** argv) {
  std::string text;
  // The shell has already removed any quotes, so an argument with blanks in it appears here
  // without them.
  for (int i = 0; i < argc; ++i) text += (i == 0 ? "" : " ") + std::string(argv[i]);
  return text;
}

}  // namespace

int read_command_line(int argc, char** argv, export_job& job) {
  job.command_line = joined(argc, argv);
  CLI::App app{
      "corvex_export: the variables of a box-model snapshot file by name, at full precision."};
  app.name("corvex_export");
  app.footer(footer);
  app.set_version_flag("--version", "corvex_export " CORVEX_VERSION);
  app.require_subcommand(1);
  // Lets an option of the main program, such as -q, stand after the subcommand. Subcommands
  // inherit this setting when they are added, so it must come before the loop below.
  app.fallthrough();
  app.add_flag("-q,--quiet", job.quiet, "no progress line");

  // Every command is made, so that its options have their places; the one
  // the command line chooses is kept.
  std::vector<std::unique_ptr<export_command>> made;
  std::size_t chosen = 0;
  for (const command_entry* entry : export_commands()) {
    made.push_back(entry->make());
    CLI::App* command = app.add_subcommand(entry->name, entry->summary);
    made.back()->define(*command, job);
    // Runs when this subcommand is parsed. The index is captured by value because `made` is still
    // growing; exactly one subcommand is required, so the initial 0 never stands in for a choice.
    command->callback([&chosen, index = made.size() - 1] { chosen = index; });
  }

  // The help and version requests derive from ParseError, so they must be caught before it or they
  // would end as usage errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e, std::cout, std::cerr);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, std::cout, std::cerr);
  } catch (const CLI::ParseError& e) {
    fail_usage(e.what());
  }
  // The options were bound to fields inside this object, so their values move with it; the other
  // commands are destroyed on return.
  job.command = std::move(made[chosen]);
  return -1;
}

void add_snapshot(CLI::App& command, export_job& job) {
  command.add_option("SNAPSHOT", job.snapshot,
                     "the snapshot file (default kpr_snp.opt; - reads standard input)");
}

void add_lists(CLI::App& command, export_job& job) {
  // Each -w takes exactly one text, so a SNAPSHOT after it is not swallowed as another LIST;
  // repeated -w options add up.
  command.add_option("-w,--water", job.water_lists, "water-column variables: LIST")
      ->type_name("LIST")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command.add_option("-s,--sediment", job.sediment_lists, "sediment variables: LIST")
      ->type_name("LIST")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void add_one_slot(CLI::App& command, export_job& job) {
  // A second -w is an error here instead of adding to the list, and so is -w together with -s.
  // Giving neither passes the parser.
  CLI::Option* water = command
                           .add_option("-w,--water", job.water_lists,
                                       "the water-column variable: a slot number or name")
                           ->type_name("SLOT")
                           ->expected(1)
                           ->allow_extra_args(false)
                           ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  command
      .add_option("-s,--sediment", job.sediment_lists,
                  "the sediment variable: a slot number or name")
      ->type_name("SLOT")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->excludes(water);
}

void add_allow_truncated(CLI::App& command, export_job& job) {
  command.add_flag("--allow-truncated", job.allow_truncated,
                   "a file that ends inside a block gives its complete blocks, with a warning");
}

}  // namespace corvex
