// What corvex_export tells its user: exit statuses, and the one-line messages
// on standard error, each starting with the program's name.
#pragma once

#include <string>

namespace corvex {

enum export_status : int {
  EXPORT_OK = 0,
  EXPORT_MALFORMED = 1,  // the snapshot file is malformed or ends inside a block
  EXPORT_USAGE = 2,      // the command line asks for something impossible
  EXPORT_FILE = 3,       // a file could not be opened, read or written
};

// Writes "corvex_export: MESSAGE" and a line end to standard error.
void report(const std::string& message);

// Writes "corvex_export: warning: MESSAGE".
void warn(const std::string& message);

// Reports the message, removes every output not yet in place, and ends the
// process with `status`.
[[noreturn]] void fail(export_status status, const std::string& message);

// A usage error: the message and a pointer to --help, then status 2.
[[noreturn]] void fail_usage(const std::string& message);

// The operating system's text of its last failed call.
std::string os_failure_text();

// `text` quoted for a message: between double quotes, with control bytes,
// quotes and backslashes escaped, and cut at 40 bytes with "...".
std::string quoted(const std::string& text);

}  // namespace corvex
