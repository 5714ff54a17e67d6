// What the fuzz targets share: a private working directory, console input from
// bytes, fatal stops turned into a return, a fresh I/O layer for every input,
// and statements driven through the statement protocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvex::fuzz {

// Makes a private scratch directory the working directory (once per process;
// removed at exit) and returns its path. Paths given to the fuzzer (corpora,
// artifacts) must therefore be absolute.
const char* work_dir();

// Replaces the file `name` in the working directory with the bytes.
void put_file(const char* name, const std::uint8_t* data, std::size_t size);

// The bytes of the file `name`, or nothing, with `exists` (when given) false
// when there is no such file.
std::string file_bytes(const char* name, bool* exists = nullptr);

// Makes standard input deliver exactly the bytes, then end of input.
void set_console_input(const std::uint8_t* data, std::size_t size);

// Releases whatever a fatal stop left behind (the statement in progress, its
// format tree, the list-read state, connected units) and starts the run time
// afresh, as a new process would find it.
void fresh_runtime();

// Runs `body` the way the program runs its extraction: a fatal stop ends it
// early. Returns the exit status of the stop, or -1 when `body` returned. In
// fuzz builds a stop returns here; elsewhere it ends the process, so replays
// run every input in a process of its own. The statuses that no input may
// cause (internal error, a failure during a stop, a processor exception)
// abort, so that the fuzzer reports the input.
int run_guarded(void (*body)(void*), void* context);

// One item of a READ or WRITE: a transfer type and the item's storage.
struct item {
  int type;  // TYPE_INTEGER, TYPE_REAL or TYPE_CHARACTER
  void* address;
  int size;  // characters of a text, 4 for numbers
};

// A READ or WRITE statement: list-directed when `format` is null.
struct statement_shape {
  int line;
  std::int32_t unit;
  bool write;
  const char* format;
  std::int32_t format_len;
  bool end_branch;
};

// Carries out one statement with its items; returns library_return.
int transfer_statement(const statement_shape& shape, const item* items, int count);

// Carries out one list-directed READ of `count` REAL items whose values are
// not kept (transfer_unused_reals); returns library_return.
int check_reals_statement(const statement_shape& shape, int count);

// OPEN of `unit` to `name` with `status`, and CLOSE of `unit`.
void open_file(std::int32_t unit, const char* name, const char* status, int line);
void close_file(std::int32_t unit, int line);

}  // namespace corvex::fuzz
