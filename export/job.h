// What one run of corvex_export is asked to do: the command with its options,
// the snapshot file and the variable lists as given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/command.h"
#include "extract/walk.h"

namespace corvex {

struct export_job {
  std::unique_ptr<export_command> command;  // the command chosen, its own options set
  std::string snapshot = "kpr_snp.opt";     // a path, or "-" for standard input
  std::vector<std::string> water_lists;     // the -w arguments, as given
  std::vector<std::string> sediment_lists;
  bool allow_truncated = false;
  bool quiet = false;
  std::string command_line;  // the whole command line, for the history of outputs
};

// The name that messages give the snapshot file: its path, or "<stdin>".
std::string snapshot_display_name(const export_job& job);

// "water-column" or "sediment"; "water" or "sediment" for data files.
const char* kind_phrase(group_kind kind);
const char* kind_word(group_kind kind);

// The stem of a variable's default file and netCDF name: "water_07",
// "sediment_10".
std::string slot_stem(group_kind kind, int slot);

}  // namespace corvex
