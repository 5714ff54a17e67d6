// Raising failures: the outcome of the statement in progress, the end-of-file
// branch, and the message of each error code.
#include "diag/diag.h"
#include "platform/platform.h"
#include "recio/statement.h"

namespace corvex {

namespace {

struct error_text {
  int code;
  const char* text;
};

// Looked up by code, not by position, so the order of entries is free. A code added to the
// enumeration needs an entry here, or it is reported as "Unknown error code".
constexpr error_text error_texts[] = {
    {ERROR_END, "End of file"},
    {ERROR_EOR, "End of record"},
    {ERROR_OK, "Successful return"},
    {ERROR_OS, "Operating system error"},
    {ERROR_OPTION_CONFLICT, "Conflicting statement options"},
    {ERROR_BAD_OPTION, "Bad statement option"},
    {ERROR_MISSING_OPTION, "Missing statement option"},
    {ERROR_ALREADY_OPEN, "File already opened in another unit"},
    {ERROR_BAD_UNIT, "Unattached unit"},
    {ERROR_FORMAT, "FORMAT error"},
    {ERROR_BAD_ACTION, "Incorrect ACTION specified"},
    {ERROR_ENDFILE, "Read past ENDFILE record"},
    {ERROR_READ_VALUE, "Bad value during read"},
    {ERROR_READ_OVERFLOW, "Numeric overflow on read"},
    {ERROR_NOMEM, "Out of memory"},
    {ERROR_ALLOCATION, "Array already allocated"},
    {ERROR_BAD_POINTER, "Deallocated a bad pointer"},
    {ERROR_BAD_RECORD_NUMBER, "Bad record number in direct-access file"},
    {ERROR_CORRUPT_FILE, "Corrupt record in unformatted sequential-access file"},
    {ERROR_READ_RECL, "Reading more data than the record size (RECL)"},
    {ERROR_WRITE_RECL, "Writing more data than the record size (RECL)"},
};

failure_hook program_failure_hook = nullptr;

// End of file and end of record keep outcomes of their own; every other code becomes
// LIBRARY_ERROR.
std::int32_t outcome_of(int code) {
  if (code == ERROR_END) return LIBRARY_END;
  if (code == ERROR_EOR) return LIBRARY_EOR;
  return LIBRARY_ERROR;
}

}  // namespace

// Returns a string literal in every case, so the pointer stays valid for the whole run and is
// never null.
const char* translate_error(int code) {
  for (const error_text& entry : error_texts) {
    if (entry.code == code) return entry.text;
  }
  return "Unknown error code";
}

const char* get_oserror() {
  // One buffer serves all calls: the next call overwrites the text an earlier one returned.
  static char text[512];
  os_error_text(os_last_error(), text, sizeof text);
  return text;
}

void generate_error(int code, const char* text) {
  if (ioparm != nullptr) {
    // Set before the early return below, so that an absorbed end of file still leaves LIBRARY_END
    // in the statement's block.
    ioparm->library_return = outcome_of(code);
    // The one failure a statement absorbs: the end of the file in a READ
    // with an end-of-file branch.
    if (code == ERROR_END && ioparm->end_branch) return;
  }
  // A caller's own text takes precedence. With a null text, ERROR_READ_VALUE gives "Bad value
  // during read", while ERROR_OS asks the system for its last error.
  if (text == nullptr) text = code == ERROR_OS ? get_oserror() : translate_error(code);
  // The hook is expected to end the process; should it return, the fatal stop below still keeps
  // the failed statement from going on.
  if (program_failure_hook != nullptr) program_failure_hook(code, text);
  runtime_error(text);
}

// Only one hook is held: a new one replaces the last, and nullptr leaves just the fatal stop.
void set_failure_hook(failure_hook hook) {
  program_failure_hook = hook;
}

}  // namespace corvex
