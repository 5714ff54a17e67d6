// List-directed output: items in forms chosen by their types, one record per statement.
#pragma once

namespace corvex {

// Writes one item of a list-directed WRITE: INTEGER, CHARACTER or REAL.
void list_formatted_write(int type, void* item, int size);

}  // namespace corvex
