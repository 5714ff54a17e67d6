// The platform module: the only code that talks to the operating system.
//
// Files, the three console streams, the error of the last failed call and its
// text, process exit and processor exceptions. One implementation per operating
// system lives in platform/ (POSIX calls on Linux, the Windows calls on
// Windows); everything above this header is the same on both.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvex {

// An operating-system handle: a file descriptor on POSIX, a HANDLE on Windows.
using os_handle = std::intptr_t;
inline constexpr os_handle invalid_os_handle = -1;

// Access rights of an open, by the action of the connection.
enum os_access : int { OS_ACCESS_READ = 1, OS_ACCESS_WRITE = 2, OS_ACCESS_READWRITE = 3 };

// Creation dispositions of an open, by the status of the connection.
enum os_disposition : int {
  OS_OPEN_EXISTING,  // "old": open without changing; fail when missing
  OS_OPEN_ALWAYS,    // "unknown": open without changing, or create empty
  OS_CREATE_NEW,     // "new": create; fail when it exists
  OS_CREATE_ALWAYS,  // "replace": create, or empty an existing file
};

// Origins of a move of the file pointer.
enum os_origin : int { OS_FROM_START, OS_FROM_CURRENT, OS_FROM_END };

// The three standard streams.
enum os_std_stream : int { OS_STDIN = 0, OS_STDOUT = 1, OS_STDERR = 2 };

// Opens `name` (NUL-terminated, passed on unchanged). Returns the handle, or
// invalid_os_handle with the error kept for os_last_error().
os_handle os_open(const char* name, os_access access, os_disposition disposition);

// Reads up to n bytes. Returns the count read (0 at the end of the file), or -1
// on failure.
std::int64_t os_read(os_handle handle, void* buffer, std::size_t n);

// Writes up to n bytes. Returns the count written, or -1 on failure. A write
// that reports success without writing anything (n > 0) is a failure, so that
// no caller repeats it forever.
std::int64_t os_write(os_handle handle, const void* buffer, std::size_t n);

// Moves the file pointer; returns the new offset from the start, or -1 on failure.
std::int64_t os_seek(os_handle handle, std::int64_t offset, os_origin origin);

// Ends the file at the file pointer. Returns false on failure. A handle that is
// not a disk file (a device, a pipe) has no end to set: success.
bool os_set_end(os_handle handle);

// Closes the handle. Returns false on failure. A successful close leaves
// os_last_error() as it was, so a failed write can be reported after it.
bool os_close(os_handle handle);

// The read-only attribute of a file: 1 read-only, 0 writable, -1 when the file
// does not exist or cannot be queried.
int os_read_only(const char* name);

// Deletes a file. Returns false on failure. A file made with OS_CREATE_NEW
// may be deleted while it is open (it goes when its last handle closes).
bool os_delete(const char* name);

// Gives the file `from` the name `to`, replacing a file of that name, in one
// step: a reader of `to` sees the old file or the new one, never a part.
// Both names lie in the same directory. Returns false on failure.
bool os_rename(const char* from, const char* to);

// Makes the directory `name`, whose parent exists. True when it was made or
// is already a directory; false on failure.
bool os_make_directory(const char* name);

// The size in bytes of the file behind the handle, or -1 when it is not a
// disk file (a pipe, a console) or cannot be queried.
std::int64_t os_file_size(os_handle handle);

// True when the handle is an interactive terminal (a console window).
bool os_is_terminal(os_handle handle);

// The number of this process, for names that no other process picks.
std::int64_t os_process_id();

// Calls `handler` when the user interrupts the program (Ctrl-C, Ctrl-Break,
// a termination request or a closed terminal). It runs at an arbitrary point,
// on POSIX inside a signal handler: it may only delete files (os_delete) and
// end the process (os_exit).
using os_interrupt_handler = void (*)();
void os_on_interrupt(os_interrupt_handler handler);

// Holds the interrupt handler off (true) and lets it run again (false),
// around a step that the handler must see whole, such as creating a file
// and noting its name for the handler to delete. An interrupt that comes
// during the hold is handled as the hold ends.
void os_hold_interrupts(bool hold);

// The handle of a standard stream, and whether a handle is one of the three.
os_handle os_std_handle(os_std_stream which);
bool os_is_std_handle(os_handle handle);

// Makes the next os_last_error() report "file not found" (a name too long to pass on).
void os_set_not_found_error();

// The error number of the last failed call, and its text in the user's
// language, unchanged (a trailing line break that the system's text carries is
// kept). The text is written NUL-terminated into `buffer`, cut to fit.
int os_last_error();
void os_error_text(int error, char* buffer, std::size_t size);

// Writes bytes to standard error at once, unbuffered, for diagnostics.
void os_write_stderr(const char* text, std::size_t n);

// Sets round-to-nearest with no floating-point exception trapped.
void os_set_fp_environment();

// Installs a handler for processor exceptions (invalid memory access, integer
// division by zero, stack overflow, ...) for the whole process. The handler gets
// the exception's name, such as "Access Violation", and must not return.
using os_exception_handler = void (*)(const char* name);
void os_install_exception_handler(os_exception_handler handler);

// Names and console text in UTF-8, for a program that asks (corvex_export at
// start-up; corvex_series never does, and keeps the system's ANSI calls on
// its fixed file names and its console bytes). From this call on, on
// Windows: the names given to os_open, os_read_only, os_delete, os_rename
// and os_make_directory are UTF-8, turned into UTF-16 for the system's wide
// calls, so that any name works (a name that is not UTF-8 fails with the
// system's "no mapping for the Unicode character" error); os_error_text
// gives UTF-8; and text written to a standard stream that is a console is
// shown through the console's wide call, while a pipe or a file still gets
// the UTF-8 bytes. POSIX systems take names and console text as bytes:
// nothing changes there.
void os_use_utf8();

// The program's arguments as UTF-8 texts, for a program that has asked for
// UTF-8 names: on Windows the command line the system holds in UTF-16, split
// by the system's rules, each argument converted; on POSIX systems `argv`
// itself. Returns an array of *argc texts and a null pointer, kept until the
// process ends; `argv` when the system's command line cannot be had.
char** os_utf8_arguments(int* argc, char** argv);

// Ends the process with `status`, without running further clean-up.
[[noreturn]] void os_exit(int status);

#ifdef CORVEX_FUZZ_HOOKS
// Fuzz builds only: when set, os_exit calls it instead of ending the process,
// so that a fuzz target can go on with its next input; it must not return.
// Processor exceptions are then left to the sanitizers, which report them.
extern void (*os_exit_hook)(int status);
#endif

}  // namespace corvex
