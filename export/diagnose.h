// A failure of the snapshot walk told in the terms of the user's file: where
// (FILE:LINE:COLUMN) and what was expected and found.
#pragma once

#include <string>

#include "export/report.h"

namespace corvex {

struct walk_failure {
  export_status status;    // EXPORT_MALFORMED, or EXPORT_FILE for a failed read
  bool ends_inside_block;  // the file ended after the head of a block
  std::string message;     // without the program's name
};

// Describes the failure that generate_error raised (its code and text) on
// the snapshot file `file_name`, from the walk's position and the state of
// the statement in progress.
walk_failure describe_walk_failure(int code, const char* text, const std::string& file_name);

// When a quoted text ran to the end of the file, where it opened as
// "FILE:LINE:COLUMN"; "" otherwise.
std::string unclosed_quote_place(const std::string& file_name);

}  // namespace corvex
