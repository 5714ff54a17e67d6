/*
 * Reads the table of chosen slots back as a yes or no or as lists. The scans run upward from slot
 * 1, and variables() builds on slots(), which gives both lists their order.
 */
#include "export/selection.h"

namespace corvex {

bool selection::any(group_kind kind) const {
  for (int slot = 1; slot <= slot_count; ++slot)
    if (chosen_[kind][slot]) return true;
  return false;
}

std::vector<variable_id> selection::variables() const {
  std::vector<variable_id> chosen;
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT})
    for (int slot : slots(kind)) chosen.push_back({kind, slot});
  return chosen;
}

std::vector<int> selection::slots(group_kind kind) const {
  std::vector<int> chosen;
  for (int slot = 1; slot <= slot_count; ++slot)
    if (chosen_[kind][slot]) chosen.push_back(slot);
  return chosen;
}

}  // namespace corvex
