// What one run of corvex_export is asked to do: the command, its options and
// the variables chosen.
#pragma once

#include <string>
#include <vector>

#include "extract/tables.h"
#include "extract/walk.h"

namespace corvex {

enum export_command : int { COMMAND_NAMES, COMMAND_CSV, COMMAND_PLOT, COMMAND_NETCDF };

struct export_job {
  export_command command = COMMAND_NAMES;
  std::string snapshot = "kpr_snp.opt";  // a path, or "-" for standard input
  std::vector<std::string> water_lists;  // the -w arguments, as given
  std::vector<std::string> sediment_lists;
  std::string output;  // -o: the directory (csv) or the file (plot, netcdf); "" for the default
  bool names_csv = false;
  bool long_form = false;
  bool allow_truncated = false;
  bool quiet = false;
  std::vector<std::string> boxes;  // plot: --boxes lists
  std::string title;               // plot: --title
  std::string reference_date;      // netcdf: --reference-date
  std::string command_line;        // the whole command line, for the netCDF history

  // By kind and slot: the variables chosen, once the lists are resolved.
  bool chosen[2][slot_count + 1] = {};
};

// The name that messages give the snapshot file: its path, or "<stdin>".
std::string snapshot_display_name(const export_job& job);

// The name of a group as its first block gives it, trailing blanks removed.
std::string group_name(group_kind kind, int slot);

// True when the first block's name of a group was read: not so for a file
// without blocks, nor for the groups after where a file ends inside its first.
bool group_name_read(group_kind kind, int slot);

// "water-column" or "sediment"; "water" or "sediment" for data files.
const char* kind_phrase(group_kind kind);
const char* kind_word(group_kind kind);

// The stem of a variable's default file and netCDF name: "water_07",
// "sediment_10".
std::string slot_stem(group_kind kind, int slot);

}  // namespace corvex
