// File streams: buffered byte access to one operating-system handle.
//
// The buffer holds file bytes from buffer_origin on; valid_bytes of them are
// file data. Pending output is one contiguous run from dirty_origin. A write
// that fails drops its pending bytes after reporting: the bytes cannot reach the
// file, and trying again at close would only fail a second time.
#include <cstdlib>
#include <cstring>

#include "diag/diag.h"
#include "recio/unit.h"

namespace corvex {

namespace {

// A separate buffer of `size` bytes, and record_tail_room more for the
// records that are seen in place.
char* allocate_buffer(std::int32_t size) {
  void* p = std::calloc(static_cast<std::size_t>(size) + record_tail_room, 1);
  if (p == nullptr) os_error("Memory allocation failed");
  return static_cast<char*>(p);
}

void release_separate_buffer(struct stream* s) {
  if (s->buffer != s->inline_buffer) std::free(s->buffer);
  s->buffer = s->inline_buffer;
  s->buffer_size = stream_buffer_size;
}

// Moves byte 0 of the buffer to `origin`, keeping the valid bytes from there on,
// in a buffer of at least `wanted` bytes (the inline one when it is enough).
void rebase(struct stream* s, std::int64_t origin, std::int32_t wanted) {
  std::int64_t kept = 0;
  const std::int64_t offset = origin - s->buffer_origin;
  if (offset >= 0 && offset < s->valid_bytes) kept = s->valid_bytes - offset;
  char* from = s->buffer + (kept > 0 ? offset : 0);
  if (wanted > stream_buffer_size && wanted > s->buffer_size) {
    char* larger = allocate_buffer(wanted);
    std::memcpy(larger, from, static_cast<std::size_t>(kept));
    release_separate_buffer(s);
    s->buffer = larger;
    s->buffer_size = wanted;
  } else if (wanted <= stream_buffer_size && s->buffer != s->inline_buffer) {
    if (kept > stream_buffer_size) kept = stream_buffer_size;
    std::memcpy(s->inline_buffer, from, static_cast<std::size_t>(kept));
    release_separate_buffer(s);
  } else if (kept > 0 && offset > 0) {
    std::memmove(s->buffer, from, static_cast<std::size_t>(kept));
  }
  s->buffer_origin = origin;
  s->valid_bytes = static_cast<std::int32_t>(kept);
}

// Puts the operating system's file pointer at `offset`.
bool place_os_pointer(struct stream* s, std::int64_t offset) {
  if (s->os_position == offset) return true;
  if (os_seek(s->handle, offset, OS_FROM_START) < 0) return false;
  s->os_position = offset;
  return true;
}

// The length of the piece from logical_position up to and including the first
// LF among the valid bytes, or 0 when none of them is an LF.
std::int32_t line_in_buffer(const struct stream* s) {
  const std::int64_t start = s->logical_position - s->buffer_origin;
  const std::int64_t available = s->valid_bytes - start;
  if (available <= 0) return 0;
  const void* lf = std::memchr(s->buffer + start, '\n', static_cast<std::size_t>(available));
  if (lf == nullptr) return 0;
  return static_cast<std::int32_t>(static_cast<const char*>(lf) - (s->buffer + start) + 1);
}

// Reads into the free part of the buffer until an LF arrives, the file ends or
// the buffer is full. False when a read fails.
bool fill_until_line(struct stream* s) {
  if (!place_os_pointer(s, s->buffer_origin + s->valid_bytes)) return false;
  while (s->valid_bytes < s->buffer_size) {
    char* free_part = s->buffer + s->valid_bytes;
    const std::int64_t count =
        os_read(s->handle, free_part, static_cast<std::size_t>(s->buffer_size - s->valid_bytes));
    if (count < 0) {
      s->os_position = -1;  // unknown after a failure
      return false;
    }
    if (count == 0) break;
    s->valid_bytes += static_cast<std::int32_t>(count);
    s->os_position += count;
    if (std::memchr(free_part, '\n', static_cast<std::size_t>(count)) != nullptr) break;
  }
  return true;
}

// The piece from logical_position: the `line` bytes up to and including the
// first LF, or every valid byte when `line` is 0 (no LF among them), but at
// most `limit` bytes. Advances logical_position past it.
char* take_piece(struct stream* s, std::int32_t line, std::int32_t limit, std::int32_t* n) {
  std::int32_t length = line;
  const std::int64_t start = s->logical_position - s->buffer_origin;
  if (length == 0) length = static_cast<std::int32_t>(s->valid_bytes - start);
  if (length > limit) length = limit;
  s->logical_position += length;
  *n = length;
  return s->buffer + start;
}

bool buffer_takes(const struct stream* s, std::int32_t n) {
  return s->buffer_origin <= s->logical_position &&
         s->logical_position + n <= s->buffer_origin + s->buffer_size &&
         s->logical_position <= s->buffer_origin + s->valid_bytes &&
         (s->dirty_bytes == 0 || s->dirty_origin + s->dirty_bytes == s->logical_position);
}

}  // namespace

// A file is read in chunks of this size, into a separate buffer that the
// stream keeps: the operating system is asked once per chunk rather than once
// per 16,384 bytes. The pieces stay those of a 16,384-byte buffer: up to and
// including an LF, or 16,384 bytes of a longer line. The console is read into
// the inline buffer, a line at a time as it delivers them.
constexpr std::int32_t file_read_chunk = 1 << 18;

char* salloc_rline(struct stream* s, std::int32_t* n) {
  if (s->dirty_bytes != 0 && !flush_stream(s)) return nullptr;
  const std::int32_t limit = *n > stream_buffer_size ? *n : stream_buffer_size;
  const std::int32_t wanted = s->unbuffered || limit > file_read_chunk ? limit : file_read_chunk;
  const std::int64_t start = s->logical_position - s->buffer_origin;
  if (start < 0 || start > s->valid_bytes) rebase(s, s->logical_position, wanted);
  std::int32_t line = line_in_buffer(s);
  if (line == 0) {
    rebase(s, s->logical_position, wanted);
    if (!fill_until_line(s)) return nullptr;
    line = line_in_buffer(s);
  }
  return take_piece(s, line, limit, n);
}

char* salloc_w(struct stream* s, std::int32_t n) {
  if (!buffer_takes(s, n)) {
    if (!flush_stream(s)) return nullptr;
    rebase(s, s->logical_position, n);
  }
  if (s->dirty_bytes == 0) s->dirty_origin = s->logical_position;
  char* room = s->buffer + (s->logical_position - s->buffer_origin);
  s->dirty_bytes += n;
  s->logical_position += n;
  const std::int64_t end = s->logical_position - s->buffer_origin;
  if (end > s->valid_bytes) s->valid_bytes = static_cast<std::int32_t>(end);
  return room;
}

bool sfree(struct stream* s) {
  if (s->unbuffered || s->buffer != s->inline_buffer) return flush_stream(s);
  return true;
}

bool flush_stream(struct stream* s) {
  if (s->dirty_bytes == 0) return true;
  const char* next = s->buffer + (s->dirty_origin - s->buffer_origin);
  std::int64_t left = s->dirty_bytes;
  bool ok = place_os_pointer(s, s->dirty_origin);
  while (ok && left > 0) {
    const std::int64_t count = os_write(s->handle, next, static_cast<std::size_t>(left));
    if (count <= 0) {
      ok = false;
      break;
    }
    next += count;
    left -= count;
    s->os_position += count;
  }
  if (!ok) s->os_position = -1;  // unknown after a failure
  s->dirty_bytes = 0;
  return ok;
}

bool sseek(struct stream* s, std::int64_t offset) {
  if (s->logical_position == offset) return true;
  if (!flush_stream(s)) return false;
  s->logical_position = offset;
  s->buffer_origin = offset;
  s->valid_bytes = 0;
  s->os_position = -1;
  return place_os_pointer(s, offset);
}

bool truncate_file(struct stream* s) {
  if (!flush_stream(s)) return false;
  // The console streams are never cut, even when they are redirected to a file.
  if (os_is_std_handle(s->handle)) return true;
  if (!place_os_pointer(s, s->logical_position)) return false;
  if (!os_set_end(s->handle)) return false;
  const std::int64_t kept = s->logical_position - s->buffer_origin;
  if (kept < 0) {
    s->buffer_origin = s->logical_position;
    s->valid_bytes = 0;
  } else if (kept < s->valid_bytes) {
    s->valid_bytes = static_cast<std::int32_t>(kept);
  }
  return true;
}

bool sclose(struct stream* s) {
  bool ok = flush_stream(s);
  release_separate_buffer(s);
  if (!os_is_std_handle(s->handle) && !os_close(s->handle)) ok = false;
  std::free(s);
  return ok;
}

std::int64_t file_length(struct stream* s) {
  const std::int64_t position = os_seek(s->handle, 0, OS_FROM_CURRENT);
  if (position < 0) return -1;
  const std::int64_t length = os_seek(s->handle, 0, OS_FROM_END);
  if (os_seek(s->handle, position, OS_FROM_START) < 0) s->os_position = -1;
  return length;
}

std::int64_t file_position(struct stream* s) {
  return s->logical_position;
}

// Makes the stream of a handle: buffered for files, unbuffered for the console.
struct stream* open_stream(os_handle handle, bool console) {
  auto* s = static_cast<struct stream*>(std::calloc(1, sizeof(struct stream)));
  if (s == nullptr) os_error("Memory allocation failed");
  s->handle = handle;
  s->buffer = s->inline_buffer;
  s->buffer_size = stream_buffer_size;
  s->unbuffered = console ? 1 : 0;
  s->truncate_pending = console ? 0 : 1;
  return s;
}

}  // namespace corvex
