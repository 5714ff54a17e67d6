// corvex_export's command line: the subcommands of the command table, each
// with its options, and the options that commands share.
#pragma once

#include "export/job.h"

namespace CLI {
class App;
}

namespace corvex {

// Reads the command line into `job`, with the command it chooses made and
// its options set. Returns -1 when the job is to be run, or the exit status
// of a request already answered on standard output (--help, --version). A
// usage error ends the process with status 2.
int read_command_line(int argc, char** argv, export_job& job);

// The options that several commands share, bound to the job.

// SNAPSHOT, the file to read.
void add_snapshot(CLI::App& command, export_job& job);

// -w and -s with a LIST each, as often as wanted.
void add_lists(CLI::App& command, export_job& job);

// -w or -s with one slot number or name, once.
void add_one_slot(CLI::App& command, export_job& job);

// --allow-truncated.
void add_allow_truncated(CLI::App& command, export_job& job);

}  // namespace corvex
