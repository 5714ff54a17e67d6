// The extraction run: the snapshot file in, the console dialogue, the two result tables out.
#pragma once

namespace corvex {

// Connects the three files, writes the header rows, skips the preamble, asks
// for the two slots, then reads the snapshot file block by block, echoing each
// day and appending one row to each result table, and closes the tables when
// the file ends at the head of a block.
void extraction_run();

}  // namespace corvex
