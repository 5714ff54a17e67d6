// The record model: reading a record into the unit's record buffer, taking
// fields and characters from it, building an output record and emitting it.
#include <cstdlib>
#include <cstring>

#include "diag/diag.h"
#include "recio/format.h"
#include "recio/statement.h"

namespace corvex {

namespace {

// The size of the line pieces asked of the stream; the inline stream buffer
// serves it, so a piece is at most one stream buffer long.
constexpr std::int32_t line_piece_request = 2000;
constexpr std::int32_t first_record_capacity = 2000;

bool in_write() {
  return ioparm != nullptr && ioparm->is_write;
}

std::int64_t grown_capacity(const unit* u, std::int64_t wanted) {
  std::int64_t capacity = first_record_capacity;
  if (u->record_buffer != nullptr) {
    capacity = u->record_capacity <= u->recl / 2 ? 2 * std::int64_t{u->record_capacity} : u->recl;
  }
  return capacity < wanted ? wanted : capacity;
}

// Grows the record buffer to hold at least n bytes, from 2000 bytes by
// doubling up to recl, and makes it the current record. False after raising
// the record length condition.
[[gnu::noinline]] bool grow_record(unit* u, std::int64_t n) {
  if (n < 1) n = 1;
  if (n > u->recl) {
    u->continue_record = 0;
    generate_error(in_write() ? ERROR_WRITE_RECL : ERROR_READ_RECL, nullptr);
    return false;
  }
  if (u->record_capacity >= n) return true;
  const std::int64_t capacity = grown_capacity(u, n);
  auto* grown =
      static_cast<char*>(std::calloc(static_cast<std::size_t>(capacity + record_tail_room), 1));
  if (grown == nullptr) os_error("Memory allocation failed");
  if (u->record_buffer != nullptr) {
    std::memcpy(grown, u->record_buffer, static_cast<std::size_t>(u->record_capacity));
  }
  std::free(u->record_buffer);
  u->record_buffer = grown;
  u->record = grown;
  u->record_capacity = static_cast<std::int32_t>(capacity);
  return true;
}

// Makes the record buffer, which must be the current record, hold at least n
// bytes; once the buffer has grown to the records in use, without a call.
inline bool size_record(unit* u, std::int64_t n) {
  if (u->record_buffer != nullptr && n <= u->record_capacity && n <= u->recl) return true;
  return grow_record(u, n);
}

// Appends a line piece to the record; false after a raised condition.
bool append_piece(unit* u, const char* piece, std::int32_t length) {
  if (!size_record(u, std::int64_t{u->record_length} + length)) return false;
  std::memcpy(u->record + u->record_length, piece, static_cast<std::size_t>(length));
  u->record_length += length;
  return true;
}

// Reads line pieces into the record buffer until one ends in LF or the file
// ends.
void read_pieces(unit* u) {
  u->record = u->record_buffer;
  for (;;) {
    std::int32_t n = line_piece_request;
    const char* piece = salloc_rline(u->stream, &n);
    if (piece == nullptr) {
      generate_error(ERROR_OS, nullptr);
      return;
    }
    if (n == 0) {
      u->eof_seen = 1;
      u->final_line_length = u->record_length;
      return;
    }
    const bool last = piece[n - 1] == '\n';
    if (!append_piece(u, piece, last ? n - 1 : n)) return;
    if (last) {
      if (u->record_length > 0 && u->record[u->record_length - 1] == '\r') --u->record_length;
      ++u->record_number;
      return;
    }
  }
}

// Hands the record's bytes to the unit's stream. The output request stays
// open: terminate_record ends it, so that an unbuffered stream passes the
// record and its CR LF to the operating system in one write.
bool put_record(unit* u) {
  const std::int32_t n = u->high_water;
  if (n == 0) return true;
  char* room = salloc_w(u->stream, n);
  if (room == nullptr) return false;
  std::memcpy(room, u->record, static_cast<std::size_t>(n));
  return true;
}

// Every case but the common one: the first record of a unit, the end of the
// file, and a line that the stream buffer does not yet hold whole.
[[gnu::noinline]] void read_record_slowly(unit* u) {
  if (u->record_buffer == nullptr && !size_record(u, 1)) return;
  if (u->eof_seen) {
    u->record = u->record_buffer;
    u->endfile = AT_ENDFILE;
    generate_error(ERROR_END, nullptr);
  } else if (!read_buffered_record(u)) {
    read_pieces(u);
  }
  // Also behind the empty record at the end, and behind what a failure left.
  u->record[u->record_length] = record_stop_byte;
}

}  // namespace

void read_next_record() {
  unit* u = current_unit;
  u->record_length = 0;
  u->record_pos = 0;
  if (u->record_buffer != nullptr && u->eof_seen == 0 && read_buffered_record(u)) return;
  read_record_slowly(u);
}

bool take_buffered_records(int count) {
  unit* const u = current_unit;
  struct stream* const s = u->stream;
  if (count < 1 || count > max_buffered_records || u->record_buffer == nullptr ||
      u->eof_seen != 0 || s->dirty_bytes != 0)
    return false;
  const std::int64_t first = s->logical_position - s->buffer_origin;
  if (first < 0) return false;
  // Every line is found before any is taken: taking one changes its bytes.
  std::int32_t lengths[max_buffered_records];
  const std::int64_t limit = u->recl + 1;
  std::int64_t start = first;
  for (int i = 0; i < count; ++i) {
    if (start >= s->valid_bytes) return false;
    const std::int64_t length = buffered_line_length(s, start, limit);
    if (length == 0) return false;
    lengths[i] = static_cast<std::int32_t>(length);
    start += length;
  }
  // Each line is taken in turn; what the unit keeps of all but the last (the
  // record, its length) the next one replaces, so those only get their stop
  // bytes, and the unit is set once.
  char* taken = s->buffer + first;
  for (int i = 0; i + 1 < count; ++i) {
    put_stop_byte(taken, lengths[i]);
    taken += lengths[i];
  }
  s->logical_position += start - first;
  u->record_pos = 0;
  u->record_number += count - 1;
  take_line_in_place(u, taken, lengths[count - 1]);
  return true;
}

const char* read_block(std::int32_t* n) {
  unit* u = current_unit;
  const std::int32_t available = u->record_length - u->record_pos;
  const char* start = u->record + u->record_pos;
  if (available >= *n) {
    u->record_pos += *n;
    return start;
  }
  if (u->eof_seen && u->record_length == 0) {
    // The empty record at the end of the file has no field to give.
    *n = 0;
    u->endfile = AFTER_ENDFILE;
    generate_error(ERROR_END, nullptr);
    return nullptr;
  }
  *n = available;
  u->record_pos = u->record_length;
  return start;
}

int next_list_char() {
  unit* u = current_unit;
  if (u == nullptr || u->endfile != NO_ENDFILE) return -1;
  if (u->record_pos > u->record_length) {
    read_next_record();
    if (u->endfile != NO_ENDFILE || ioparm->library_return != LIBRARY_OK) return -1;
  }
  if (u->record_pos == u->record_length) {
    ++u->record_pos;
    return u->eof_seen ? -1 : '\n';
  }
  return static_cast<unsigned char>(u->record[u->record_pos++]);
}

void next_record() {
  current_unit->pending_nonadvancing_write = 0;
  if (in_write()) {
    write_record();
    if (ioparm->library_return == LIBRARY_OK) init_write();
  } else {
    read_next_record();
  }
}

void init_write() {
  unit* u = current_unit;
  u->record = u->record_buffer;  // an input record may have been seen in place
  u->record_pos = 0;
  u->high_water = 0;
  u->record_length = static_cast<std::int32_t>(u->recl);
}

char* write_block(std::int32_t n) {
  unit* u = current_unit;
  const std::int64_t end = std::int64_t{u->record_pos} + n;
  if (!size_record(u, end)) return nullptr;
  char* room = u->record + u->record_pos;
  u->record_pos = static_cast<std::int32_t>(end);
  if (u->high_water < u->record_pos) u->high_water = u->record_pos;
  return room;
}

void move_character_position(std::int32_t n, bool absolute) {
  unit* u = current_unit;
  std::int64_t target = absolute ? std::int64_t{n} - 1 : std::int64_t{u->record_pos} + n;
  if (target < 0) target = 0;
  if (target > u->record_length) target = u->record_length;
  if (in_write() && !size_record(u, target)) return;
  if (in_write() && target > u->high_water) {
    // Blanks cover the gap, but only a later write makes them part of the record.
    std::memset(u->record + u->high_water, ' ', static_cast<std::size_t>(target - u->high_water));
  }
  u->record_pos = static_cast<std::int32_t>(target);
}

bool terminate_record(unit* u) {
  char* room = salloc_w(u->stream, 2);
  if (room == nullptr) return false;
  room[0] = '\r';
  room[1] = '\n';
  return sfree(u->stream);
}

void write_record() {
  unit* u = current_unit;
  struct stream* s = u->stream;
  if (!put_record(u) || !terminate_record(u)) {
    generate_error(ERROR_OS, nullptr);
    return;
  }
  if (s->truncate_pending) {
    // The first record written to a file cuts away what the file held after it.
    s->truncate_pending = 0;
    if (!truncate_file(s)) {
      generate_error(ERROR_OS, nullptr);
      return;
    }
  }
  ++u->record_number;
  u->pending_nonadvancing_write = 0;
}

const char* type_name(int type) {
  switch (type) {
    case TYPE_INTEGER:
      return "INTEGER";
    case TYPE_LOGICAL:
      return "LOGICAL";
    case TYPE_CHARACTER:
      return "CHARACTER";
    case TYPE_REAL:
      return "REAL";
    case TYPE_COMPLEX:
      return "COMPLEX";
    default:
      return "UNKNOWN";
  }
}

// A mismatch is a format error: its diagnostic shows the format text with a
// caret under the data edit.
int require_type(int expected, int actual, fnode* node) {
  if (expected == actual) return 0;
  char message[200];
  std::size_t length =
      st_sprintf(message, sizeof message, "Expected %s for item %d in formatted transfer, got %s",
                 type_name(expected), ioparm->item_count, type_name(actual));
  if (expected == TYPE_CHARACTER) {
    st_sprintf(message + length, sizeof message - length,
               ". The A edit descriptor takes only CHARACTER items.");
  }
  format_error(node, message);
  return 1;
}

}  // namespace corvex
