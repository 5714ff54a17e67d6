// What the run knows of each snapshot file it reads, beyond its blocks: its
// name for messages and outputs, and the names its first block gives the
// variable groups.
#pragma once

#include <string>

#include "extract/walk.h"

namespace corvex {

class variable_names {
 public:
  // The names the walk has taken so far (group_names): those of the first
  // block, or of the groups read before the file ended inside it.
  static variable_names taken_by_walk();

  // The name of a group as its first block gives it, trailing blanks
  // removed; "" when it was not read.
  const std::string& of(group_kind kind, int slot) const { return names_[kind][slot]; }

  // True when the first block's name of a group was read: not so for a file
  // without blocks, nor for the groups after where a file ends inside its
  // first block.
  bool read(group_kind kind, int slot) const { return read_[kind][slot]; }

 private:
  std::string names_[2][slot_count + 1];
  bool read_[2][slot_count + 1] = {};
};

// One snapshot file, a run.
struct run_info {
  std::string file_name;   // as messages and outputs name it: the path, or "<stdin>"
  bool any_block = false;  // its first block was read whole, names and all
  variable_names names;
};

}  // namespace corvex
