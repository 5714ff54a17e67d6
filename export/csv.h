// The CSV files: one per chosen variable (day and one column per box), or one
// tidy file with a row per value. Numbers, days included, in their shortest
// text that reads back to the same binary32 value; fields quoted where RFC
// 4180 asks; LF line ends.
#pragma once

#include "export/job.h"

namespace corvex {

// Creates the files of the chosen variables in the output directory and
// writes their header rows.
void csv_begin(const export_job& job);

// Writes the rows of the block just read, from the value tables and the day.
void csv_block();

}  // namespace corvex
