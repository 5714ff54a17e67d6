// The names command: every slot that the blocks fill, with the name its group
// carries in the first block.
#pragma once

#include "export/job.h"

namespace corvex {

// Writes the slots and names to standard output: an aligned table, or CSV
// with --csv. `any_block` is false when the file has no block, whose names
// are then empty.
void print_names(const export_job& job, bool any_block);

}  // namespace corvex
