/*
 * Drives the statement protocol inside one process, so that a fuzz target can run many inputs in
 * turn. A statement starts by filling the parameter block, goes on with a start call, its item
 * transfers and a done call, and reports through library_return. Block, unit, file name and line
 * are globals that a fatal stop leaves as they were, which is why fresh_runtime comes before each
 * guarded run. With the fuzz hooks, run_guarded turns a stop into an exception and catches it.
 * File names are relative, so work_dir has to be called first.
 */
#include "fuzz/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "diag/diag.h"
#include "recio/format.h"
#include "recio/list_read.h"
#include "platform/platform.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace corvex::fuzz {

namespace {

const char source_name[] = "corvex_series";

// Empty until work_dir has made the directory, so it also serves as the once-per-process flag.
std::string scratch;

// Runs from atexit, where an exception would terminate the process; the error_code overload
// reports a failed removal without throwing.
void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::abort();
}

#ifdef CORVEX_FUZZ_HOOKS
// What os_exit throws instead of ending the process.
struct stop_signal {
  int status;
};

// The exception unwinds through the run time's own frames up to run_guarded, so it may only be
// thrown while that function's try block is active.
[[noreturn]] void exit_by_throwing(int status) {
  throw stop_signal{status};
}
#endif

// The unit number of the statement in progress; the block refers to it.
std::int32_t statement_unit;

ioparm_block* begin_statement(int number, std::int32_t unit) {
  statement_unit = unit;
  ioparm_block* block = get_ioparm();
  filename = source_name;
  line = number;
  // The block keeps an address that is read after this function returns; pointing it at the
  // parameter would leave it dangling.
  block->unit = &statement_unit;
  block->unit_kind = 4;
  return block;
}

void transfer(const item& it) {
  switch (it.type) {
    case TYPE_INTEGER:
      return transfer_integer(static_cast<std::int32_t*>(it.address), 4);
    case TYPE_REAL:
      return transfer_real(static_cast<float*>(it.address), 4);
    default:
      return transfer_character(static_cast<char*>(it.address), it.size);
  }
}

}  // namespace

const char* work_dir() {
  if (scratch.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp");
    pattern += "/corvex_fuzz_XXXXXX";
    // mkdtemp replaces the six X characters in place, so from here on the pattern holds the real
    // path.
    if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    scratch = pattern;
    if (chdir(scratch.c_str()) != 0) fail("chdir");
    // Registered after the static string was constructed, so at exit the handler runs before that
    // string is destroyed.
    std::atexit(remove_scratch);
  }
  return scratch.c_str();
}

void put_file(const char* name, const std::uint8_t* data, std::size_t size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail(name);
  while (size > 0) {
    // A write may take only part of the bytes, so the loop moves on by the count returned and
    // treats zero as a failure.
    const ssize_t n = write(fd, data, size);
    if (n <= 0) fail(name);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  close(fd);
}

std::string file_bytes(const char* name, bool* exists) {
  std::string bytes;
  std::FILE* f = std::fopen(name, "rb");
  if (exists != nullptr) *exists = f != nullptr;
  if (f == nullptr) return bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

void set_console_input(const std::uint8_t* data, std::size_t size) {
  put_file("console.txt", data, size);
  // A new descriptor starts at offset zero, so standard input begins at the first byte again
  // however far the previous input was read.
  const int fd = open("console.txt", O_RDONLY | O_CLOEXEC);
  if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) fail("console.txt");
  close(fd);
}

void fresh_runtime() {
  // A stop inside a statement leaves the statement in progress: its format
  // tree, the list-read state (saved value, pushed-back characters) and the
  // statement globals. With no current unit the list reader reads nothing.
  if (ioparm != nullptr) free_fnodes();
  current_unit = nullptr;
  finish_list_read();
  // Cleared only after the test above has used it to decide whether a format tree needs freeing.
  ioparm = nullptr;
  filename = nullptr;
  line = 0;
  library_return = 0;
  close_units();
  runtime_stop();
#ifdef CORVEX_FUZZ_HOOKS
  reset_stop_guard();
#endif
  runtime_start();
}

int run_guarded(void (*body)(void*), void* context) {
#ifdef CORVEX_FUZZ_HOOKS
  int status = -1;
  os_exit_hook = exit_by_throwing;
  try {
    body(context);
  } catch (const stop_signal& stop) {
    status = stop.status;
  }
  // Removed before the status is judged, so that an exit outside a guarded run is not turned into
  // an exception nobody catches.
  os_exit_hook = nullptr;
  if (status == EXIT_INTERNAL || status == EXIT_REENTERED || status == EXIT_EXCEPTION) {
    std::fprintf(stderr, "fuzz: the run ended with exit status %d\n", status);
    std::abort();
  }
  return status;
#else
  body(context);
  return -1;
#endif
}

int transfer_statement(const statement_shape& shape, const item* items, int count) {
  ioparm_block* block = begin_statement(shape.line, shape.unit);
  if (shape.format != nullptr) {
    block->format = shape.format;
    block->format_len = shape.format_len;
  } else {
    block->list_format = 1;
  }
  block->end_branch = shape.end_branch ? 1 : 0;
  if (shape.write) {
    st_write();
  } else {
    st_read();
  }
  // The items and the done call follow whatever the start call left in library_return; only a stop
  // cuts the sequence short.
  for (int i = 0; i < count; ++i) transfer(items[i]);
  if (shape.write) {
    st_write_done();
  } else {
    st_read_done();
  }
  return library_return;
}

int check_reals_statement(const statement_shape& shape, int count) {
  ioparm_block* block = begin_statement(shape.line, shape.unit);
  block->list_format = 1;
  block->end_branch = shape.end_branch ? 1 : 0;
  st_read();
  // One call stands for all the items, where transfer_statement makes one call per item; the
  // set-up is otherwise that of a list-directed READ.
  transfer_unused_reals(count, 4);
  st_read_done();
  return library_return;
}

void open_file(std::int32_t unit, const char* name, const char* status, int line_number) {
  ioparm_block* block = begin_statement(line_number, unit);
  block->file = name;
  // The block takes texts as pointer and length, and the length leaves out the closing NUL.
  block->file_len = static_cast<std::int32_t>(std::strlen(name));
  block->status = status;
  block->status_len = static_cast<std::int32_t>(std::strlen(status));
  st_open();
}

void close_file(std::int32_t unit, int line_number) {
  begin_statement(line_number, unit);
  st_close();
}

}  // namespace corvex::fuzz
