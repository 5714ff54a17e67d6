// List-directed input: free-form values separated by blanks, commas, slashes
// and record ends.
#pragma once

namespace corvex {

// Transfers one item of a list-directed READ: INTEGER, CHARACTER or REAL.
void list_formatted_read(int type, void* item, int size);

// Ends a list-directed READ: drops the rest of the current record.
void finish_list_read();

}  // namespace corvex
