// Format strings: lexer, parser into a tree of format nodes, the walk with
// reversion, and the item handler of formatted statements.
#pragma once

#include <cstdint>

namespace corvex {

struct fnode;  // one element of a parsed format string (defined with the parser)

// Parses the format text of the current ioparm into a tree; raises the format
// error on a malformed format.
void parse_format();

// Releases the statement's format tree.
void free_fnodes();

// The item handler of a formatted statement; called once per item, and once
// with no item (type TYPE_NONE, item nullptr) by the statement begin.
void formatted_transfer(int type, void* item, int size);

}  // namespace corvex
