// The variables that a run reads and writes, resolved from the -w and -s
// lists: a value of its own, apart from the request that named them.
#pragma once

#include <vector>

#include "extract/walk.h"

namespace corvex {

// One variable of the snapshot file: its group's kind and slot.
struct variable_id {
  group_kind kind;
  int slot;
};

class selection {
 public:
  void choose(group_kind kind, int slot) { chosen_[kind][slot] = true; }
  bool has(group_kind kind, int slot) const { return chosen_[kind][slot]; }

  // True when some slot of `kind` is chosen.
  bool any(group_kind kind) const;

  // The chosen variables in file order: the water-column slots ascending,
  // then the sediment slots.
  std::vector<variable_id> variables() const;

  // The chosen slots of `kind`, ascending.
  std::vector<int> slots(group_kind kind) const;

 private:
  bool chosen_[2][slot_count + 1] = {};
};

}  // namespace corvex
