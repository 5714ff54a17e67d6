// The files that corvex_export writes. Each is complete or absent: its bytes
// go to a temporary file beside it, which takes the file's name only when the
// whole run has succeeded. A failed or interrupted run removes them, and an
// existing file of that name is never replaced by a partial one.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace corvex {

inline constexpr std::size_t output_buffer_size = 64 * 1024;

// One output. Bytes are gathered in its buffer and written when it is full.
struct output_file {
  std::string path;       // the name it gets when the run succeeds
  std::string temp_path;  // where its bytes are until then
  os_handle handle;       // invalid_os_handle for a file a library writes by name
  char* buffer;
  std::size_t used;
};

// Makes a new output that will be named `path`: its temporary file is
// created beside it. A failure ends the run (status 3).
output_file* create_output(const std::string& path);

// The same for a file that a library writes itself, by name: the temporary
// file is created empty and closed; the library writes temp_path.
output_file* reserve_output(const std::string& path);

// Writes the output's buffered bytes; a failure ends the run.
void drain_output(output_file* out);

// Room for `n` more bytes (n at most output_buffer_size), at the buffer's end.
inline char* output_room(output_file* out, std::size_t n) {
  if (out->used + n > output_buffer_size) drain_output(out);
  return out->buffer + out->used;
}

inline void put_bytes(output_file* out, const char* bytes, std::size_t n) {
  std::memcpy(output_room(out, n), bytes, n);
  out->used += n;
}

inline void put_text(output_file* out, const std::string& text) {
  put_bytes(out, text.data(), text.size());
}

inline void put_char(output_file* out, char c) {
  *output_room(out, 1) = c;
  ++out->used;
}

// Starts the run's table of outputs afresh: outputs of an earlier run in the
// same process are forgotten, named or not.
void forget_outputs();

// Writes, closes and names every output, in the order they were made. A
// failure ends the run, removing the outputs not yet named.
void commit_outputs();

// Removes the temporary file of every output not yet named. An interrupt of
// the program removes them too.
void discard_outputs();

}  // namespace corvex
