// The commands of corvex_export, behind one interface. The run reads the
// snapshot file once, through the same walk as corvex_series, and hands the
// command what it knows before the first block (begin), every complete block
// in file order (block), and the end (finish); the run then names the
// command's outputs. A command that ends the run for a bad option does so
// before the file is read (check). A failure of the walk never reaches the
// command: its outputs are dropped. When the user keeps the complete blocks
// of a file that ends inside a block, the command is finished as at the end
// of the file.
//
// A new command is one file, which defines its class and its entry, and the
// entry's line in the table of export/commands.cpp.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "export/block.h"
#include "export/run_info.h"
#include "export/selection.h"

namespace CLI {
class App;
}

namespace corvex {

struct export_job;

// What a command is told before the first block.
struct export_start {
  std::vector<run_info> runs;  // the snapshot files read, in the order given
  selection chosen;            // the variables chosen, for every run
  std::string command_line;    // the whole command line, as the history of outputs
};

class export_command {
 public:
  virtual ~export_command() = default;

  // The command's options and arguments on its subcommand: its own fields,
  // and the job's shared ones (the snapshot file, the variable lists).
  virtual void define(CLI::App& command, export_job& job) = 0;

  // True when the command chooses variables (-w, -s) and takes every block;
  // false when it needs only the names of the first block.
  virtual bool reads_blocks() const { return true; }

  // Before the file is read: the options checked together; a bad one ends
  // the run as a usage error.
  virtual void check(const export_job& job) { static_cast<void>(job); }

  virtual void begin(const export_start& start) = 0;
  virtual void block(const block_view& block) = 0;
  // After the last complete block: what is still gathered is written.
  virtual void finish() = 0;
};

// A subcommand of the command line.
struct command_entry {
  const char* name;     // the word that chooses it
  const char* summary;  // its line in --help
  std::unique_ptr<export_command> (*make)();
};

// Every command, in the order that --help lists them.
std::span<const command_entry* const> export_commands();

}  // namespace corvex
