// The lists of -w and -s: comma-separated slot numbers, ranges "a-b", "all",
// and variable names matched against the names of the first block.
#pragma once

#include <string>
#include <vector>

#include "export/job.h"
#include "export/run_info.h"
#include "export/selection.h"

namespace corvex {

// One item of a list as written.
struct slot_item {
  enum form_code { NUMBER, RANGE, ALL, NAME } form;
  int first;  // NUMBER and RANGE
  int last;
  std::string name;  // NAME, as written
};

// The items of the lists. Numbers and ranges are checked at once against the
// slots that the blocks fill; a bad item is a usage error.
std::vector<slot_item> parse_slot_lists(const std::vector<std::string>& lists, group_kind kind);

// True when an item names a variable, which only the first block can resolve.
bool needs_names(const std::vector<slot_item>& items);

// The variables that the items of both kinds choose, names matched
// case-insensitively against `names` (an exact name first, else the one name
// it begins); an unknown or ambiguous name is a usage error listing the
// candidates. `names` is nullptr when the file has no complete first block.
selection resolve_slot_items(const std::vector<slot_item>& water,
                             const std::vector<slot_item>& sediment, const variable_names* names);

// The slots of `kind` that the blocks fill, as "1-6, 9, 11-14".
std::string filled_slots_text(group_kind kind);

}  // namespace corvex
