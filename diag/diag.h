// Run-time diagnostics and termination: raising failures, the fatal stops,
// the diagnostic lines and exit statuses, start-up and orderly shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvex {

// Error codes shared by the whole I/O layer.
enum error_code : std::int32_t {
  ERROR_END = -1,  // "End of file"
  ERROR_EOR = -2,  // "End of record"
  ERROR_OK = 0,
  ERROR_OS = 1,  // the operating system's own text
  ERROR_OPTION_CONFLICT = 200,
  ERROR_BAD_OPTION = 201,
  ERROR_MISSING_OPTION = 202,
  ERROR_ALREADY_OPEN = 203,
  ERROR_BAD_UNIT = 204,
  ERROR_FORMAT = 205,
  ERROR_BAD_ACTION = 206,
  ERROR_ENDFILE = 207,
  ERROR_READ_VALUE = 208,
  ERROR_READ_OVERFLOW = 209,
  ERROR_NOMEM = 210,
  ERROR_ALLOCATION = 211,
  ERROR_BAD_POINTER = 212,
  ERROR_BAD_RECORD_NUMBER = 213,
  ERROR_CORRUPT_FILE = 214,
  ERROR_READ_RECL = 215,
  ERROR_WRITE_RECL = 216,
};

// Exit statuses.
enum exit_status : int {
  EXIT_NORMAL = 0,
  EXIT_MEMORY = 1,
  EXIT_RUNTIME = 2,
  EXIT_INTERNAL = 3,
  EXIT_REENTERED = 4,
  EXIT_EXCEPTION = 95,
};

// Raises a failure of the statement in progress. Returns only when the
// statement absorbs it (end of file in a READ with an end-of-file branch).
// Every other failure goes to the failure hook when one is set, else to the
// fatal stop of runtime_error.
void generate_error(int code, const char* text);

// A program's own handling of the failures that generate_error does not
// absorb, in place of the fatal stop: it gets the error code and the message
// (the code's fixed text, or the operating system's text for ERROR_OS) while
// the failed statement's state (ioparm, current_unit, line) is still in
// place, and must end the process. nullptr restores the fatal stop.
using failure_hook = void (*)(int code, const char* text);
void set_failure_hook(failure_hook hook);

[[noreturn]] void runtime_error(const char* text);
[[noreturn]] void os_error(const char* text);
[[noreturn]] void internal_error(const char* text);
// The stop for a processor exception named `name` ("Access Violation", ...),
// installed by runtime_start as the platform's exception handler.
[[noreturn]] void processor_exception(const char* name);

// The fixed text of an error code.
const char* translate_error(int code);

// The operating system's text for the last failed call.
const char* get_oserror();

// Records the name of a file whose open failed, for the location line; nullptr clears it.
void set_failed_open_name(const char* name, std::size_t length);

// Writes the location line (while a statement is in progress) and the traceback line.
void show_locus();

// Formats "%d", "%s" and "%c"; every other character is copied unchanged.
void st_printf(const char* format, ...);
// The same into a caller's buffer of `size` bytes, NUL-terminated; returns the length.
std::size_t st_sprintf(char* buffer, std::size_t size, const char* format, ...);

[[noreturn]] void sys_exit(int status);

#ifdef CORVEX_FUZZ_HOOKS
// Fuzz builds only: clears the re-entry guard of the fatal stops, for a fuzz
// target that goes on with its next input after a stop.
void reset_stop_guard();
#endif

// Start-up, end-of-run check and shutdown, in this order around the extraction run.
void runtime_start();
void memory_done();
void runtime_stop();

// Temporary storage of the I/O layer, counted so that memory_done can check
// that none is left; a failed request is the "Memory allocation failed" stop.
void* get_mem(std::size_t size);
void free_mem(void* p);

}  // namespace corvex
