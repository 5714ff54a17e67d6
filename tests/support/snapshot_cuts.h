// Snapshot files cut short: which statement a cut at a given byte stops, and
// what a run of the cut file must leave behind, worked out from the records
// that each read consumes (independently of the program).
//
// The file is a generated one with LF line ends, every group's values on one
// record and no blank or quoted records, so that every record has one known
// reader. The last value of each block is a single digit, so that no cut can
// change a value of a completed block.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/corvex_run.h"

namespace corvex::support {

// What a record is to the statement that consumes it.
enum class record_role {
  single_item,   // a list-directed read of one text: passes blank records, needs a token
  day_skipped,   // the first record of the day read
  day_field,     // the record that holds the day
  name_skipped,  // the first two records of a name read
  name_field,    // the record that holds the name
  values,        // the one record of a value read
};

struct cut_record {
  std::size_t start;  // offset of its first byte
  std::size_t end;    // offset after its LF
  record_role role;
  int statement;  // the statement number that consumes it
  int instance;   // which execution of a statement, counted over the run
  int values;     // values a value read needs
};

// A generated file of `blocks` blocks and the records' readers.
struct cut_snapshot {
  generated_case generated;
  std::vector<cut_record> records;
  std::vector<int> block_last_instance;  // the last statement execution of each block
  int water_slot;
  int sediment_slot;
};

cut_snapshot make_cut_snapshot(int blocks, int water_slot, int sediment_slot);

// What a run of the file's first `cut` bytes must give.
struct cut_outcome {
  int status;             // 0, or 2 for "End of file"
  int statement;          // the statement that met the end (status 2)
  std::size_t completed;  // blocks whose rows are in the tables
};

cut_outcome expected_cut(const cut_snapshot& s, std::size_t cut);

// Runs the program on the first `cut` bytes in a fresh directory and returns
// an empty string when the run matches expected_cut, or what differs.
std::string check_cut(const cut_snapshot& s, std::size_t cut);

}  // namespace corvex::support
