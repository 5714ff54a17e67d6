#include "export/output.h"

#include <cstdlib>

#include "export/report.h"

namespace corvex {

namespace {

// Outputs live in a fixed table, so that the interrupt handler can walk
// their temporary names without taking a lock or allocating.
constexpr int max_outputs = 64;
output_file outputs[max_outputs];
int output_count = 0;
// How many outputs, from the first, have their final names.
int committed_count = 0;

// Only deletes: an interrupt may come at any point, where nothing else is safe.
void on_interrupt() {
  for (int i = committed_count; i < output_count; ++i) os_delete(outputs[i].temp_path.c_str());
}

// Closes an output's handle and frees its buffer, without writing.
void release_output(output_file* out) {
  if (out->handle != invalid_os_handle) os_close(out->handle);
  out->handle = invalid_os_handle;
  std::free(out->buffer);
  out->buffer = nullptr;
  out->used = 0;
}

// The directory part of `path`, with its separator, or "" for a bare name.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the directory part of `path` where it is missing, level by level, as
// `-o results/run1` asks for a place that may not exist yet.
void make_directories(const std::string& path) {
  const std::string directory = directory_of(path);
  for (std::size_t end = directory.find_first_of("/\\", 1); end != std::string::npos;
       end = directory.find_first_of("/\\", end + 1)) {
    const std::string level = directory.substr(0, end);
    // A drive ("C:") or the same separator twice names no directory to make.
    if (level.back() == ':' || level.back() == '/' || level.back() == '\\') continue;
    if (!os_make_directory(level.c_str())) {
      fail(EXPORT_FILE, "cannot create the directory " + quoted(level) + ": " + os_failure_text());
    }
  }
}

// Creates a temporary file beside `path` that no other run uses: its name
// carries this process's number, and an existing file is never opened.
os_handle create_temporary(const std::string& path, std::string& temp_path) {
  const std::string stem =
      directory_of(path) + "." + base_name_of(path) + "." + std::to_string(os_process_id());
  std::string failure;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".tmp";
    const os_handle handle = os_open(temp_path.c_str(), OS_ACCESS_WRITE, OS_CREATE_NEW);
    if (handle != invalid_os_handle) return handle;
    failure = os_failure_text();
    if (os_read_only(temp_path.c_str()) < 0) break;  // no name clash: a real failure
  }
  fail(EXPORT_FILE, "cannot create " + quoted(path) + ": " + failure);
}

output_file* new_output(const std::string& path) {
  if (output_count == max_outputs) fail(EXPORT_USAGE, "too many output files");
  if (output_count == 0) os_on_interrupt(on_interrupt);
  output_file* out = &outputs[output_count];
  out->path = path;
  make_directories(path);
  // The file and its place among the outputs come into being together for
  // the interrupt handler: an interrupt just after the file is made, before
  // it is counted, would leave it behind.
  os_hold_interrupts(true);
  out->handle = create_temporary(path, out->temp_path);
  out->buffer = nullptr;
  out->used = 0;
  ++output_count;
  os_hold_interrupts(false);
  return out;
}

void write_failure(const output_file* out) {
  fail(EXPORT_FILE, "cannot write " + quoted(out->path) + ": " + os_failure_text());
}

void close_output(output_file* out) {
  drain_output(out);
  if (out->handle != invalid_os_handle && !os_close(out->handle)) write_failure(out);
  out->handle = invalid_os_handle;
  release_output(out);
}

}  // namespace

output_file* create_output(const std::string& path) {
  output_file* out = new_output(path);
  out->buffer = static_cast<char*>(std::malloc(output_buffer_size));
  if (out->buffer == nullptr) fail(EXPORT_FILE, "out of memory for " + quoted(path));
  return out;
}

output_file* reserve_output(const std::string& path) {
  output_file* out = new_output(path);
  if (!os_close(out->handle)) write_failure(out);
  out->handle = invalid_os_handle;
  return out;
}

void drain_output(output_file* out) {
  const char* next = out->buffer;
  std::size_t left = out->used;
  while (left > 0) {
    const std::int64_t count = os_write(out->handle, next, left);
    if (count <= 0) write_failure(out);
    next += count;
    left -= static_cast<std::size_t>(count);
  }
  out->used = 0;
}

void forget_outputs() {
  for (int i = 0; i < output_count; ++i) release_output(&outputs[i]);
  output_count = 0;
  committed_count = 0;
}

void commit_outputs() {
  for (int i = committed_count; i < output_count; ++i) close_output(&outputs[i]);
  for (; committed_count < output_count; ++committed_count) {
    const output_file& out = outputs[committed_count];
    if (!os_rename(out.temp_path.c_str(), out.path.c_str())) {
      fail(EXPORT_FILE, "cannot write " + quoted(out.path) + ": " + os_failure_text());
    }
  }
}

void discard_outputs() {
  for (int i = committed_count; i < output_count; ++i) {
    release_output(&outputs[i]);
    os_delete(outputs[i].temp_path.c_str());
  }
}

}  // namespace corvex
