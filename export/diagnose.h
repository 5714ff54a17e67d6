// A failure of the snapshot walk told in the terms of the user's file: where
// (FILE:LINE:COLUMN) and what was expected and found.
#pragma once

#include <string>

#include "export/report.h"
#include "extract/walk_fault.h"

namespace corvex {

struct walk_failure {
  export_status status;    // EXPORT_MALFORMED, or EXPORT_FILE for a failed read
  bool ends_inside_block;  // the file ended after the head of a block
  std::string message;     // without the program's name
};

// Describes the failure of the walk over the snapshot file `file_name`.
walk_failure describe_walk_failure(const walk_fault& fault, const std::string& file_name);

// Where a quoted text that ran to the end of the file opened, as
// "FILE:LINE:COLUMN"; "" when its closing quote came.
std::string unclosed_quote_place(const quote_place& quote, const std::string& file_name);

}  // namespace corvex
