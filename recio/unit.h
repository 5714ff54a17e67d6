// Units and file streams: the table of connected units, the console units,
// OPEN and CLOSE, and the buffered byte stream under every unit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"

namespace corvex {

inline constexpr std::int32_t stream_buffer_size = 16384;
inline constexpr std::int64_t default_recl = 1000000000;

// The standard unit numbers.
inline constexpr std::int64_t stdin_unit = 5;
inline constexpr std::int64_t stdout_unit = 6;
inline constexpr std::int64_t stderr_unit = 0;

// An input record is followed by this stop byte, which no record holds, and
// the bytes from record to record + record_length + record_tail_room may be
// read: a scanner may read words past the record end and finds the record end
// where it finds the stop byte, without a bound of its own. A record lies in
// the unit's record buffer, which reaches record_tail_room bytes beyond
// record_capacity, or in the stream's buffer, which reaches record_tail_room
// bytes beyond buffer_size; there the stop byte takes the place of the
// line's CR or LF.
inline constexpr char record_stop_byte = '\n';
inline constexpr std::int32_t record_tail_room = 64;

// A buffered byte stream over one operating-system handle.
struct stream {
  os_handle handle;
  std::int64_t os_position;       // where the file pointer is believed to be
  std::int64_t buffer_origin;     // file offset of byte 0 of the buffer
  std::int64_t dirty_origin;      // file offset of the first byte not yet written
  std::int64_t logical_position;  // the position as the stream's users see it
  std::int32_t valid_bytes;       // bytes of the buffer that hold file data
  std::int32_t buffer_size;       // stream_buffer_size, or a larger separate buffer
  std::int32_t dirty_bytes;       // bytes from dirty_origin waiting to be written
  std::int32_t unbuffered;        // write pending bytes at the end of every request
  std::int32_t truncate_pending;  // the first output record cuts the file behind it
  char* buffer;  // the inline buffer, or a larger separate one; record_tail_room bytes more
  char inline_buffer[stream_buffer_size + record_tail_room];
};

enum endfile_state : std::int32_t { NO_ENDFILE, AT_ENDFILE, AFTER_ENDFILE };

// Connection flag codes. Each flag's last value is "unspecified".
enum access_code : std::int32_t {
  ACCESS_SEQUENTIAL,
  ACCESS_DIRECT,
  ACCESS_STREAM,
  ACCESS_APPEND,
  ACCESS_UNSPECIFIED
};
enum action_code : std::int32_t { ACTION_READ, ACTION_WRITE, ACTION_READWRITE, ACTION_UNSPECIFIED };
enum blank_code : std::int32_t { BLANK_NULL, BLANK_ZERO, BLANK_UNSPECIFIED };
enum delim_code : std::int32_t { DELIM_NONE, DELIM_APOSTROPHE, DELIM_QUOTE, DELIM_UNSPECIFIED };
enum form_code : std::int32_t { FORM_FORMATTED, FORM_UNFORMATTED, FORM_UNSPECIFIED };
enum position_code : std::int32_t {
  POSITION_ASIS,
  POSITION_REWIND,
  POSITION_APPEND,
  POSITION_UNSPECIFIED
};
enum status_code : std::int32_t {
  STATUS_UNKNOWN,
  STATUS_OLD,
  STATUS_NEW,
  STATUS_SCRATCH,
  STATUS_REPLACE,
  STATUS_UNSPECIFIED
};
enum pad_code : std::int32_t { PAD_YES, PAD_NO, PAD_UNSPECIFIED };
enum decimal_code : std::int32_t { DECIMAL_POINT, DECIMAL_COMMA, DECIMAL_UNSPECIFIED };
enum convert_code : std::int32_t {
  CONVERT_NATIVE,
  CONVERT_BIG_ENDIAN,
  CONVERT_LITTLE_ENDIAN,
  CONVERT_SWAP,
  CONVERT_UNSPECIFIED
};
enum close_status_code : std::int32_t { CLOSE_DELETE, CLOSE_KEEP, CLOSE_UNSPECIFIED };

struct unit_flags {
  access_code access;
  action_code action;
  blank_code blank;
  delim_code delim;
  form_code form;
  position_code position;
  status_code status;
  pad_code pad;
  decimal_code decimal;
  convert_code convert;
};

// One connection. Allocated with room for its file name behind it.
struct unit {
  std::int64_t unit_number;
  struct stream* stream;
  unit* left;
  unit* right;
  std::int32_t priority;
  std::int32_t pending_nonadvancing_write;
  std::int32_t continue_record;
  endfile_state endfile;
  unit_flags flags;
  std::int64_t recl;
  // Input: 1 plus the records read that ended in LF, so the line number of
  // the current record (of the end of the file, once met) counted from 1 is
  // record_number - 1 (record_number after a last line without LF).
  std::int64_t record_number;

  // Record state (records and statements).
  char* record;         // the current record: in record_buffer, or (input) in the stream's buffer
  char* record_buffer;  // owned by the unit; see record_tail_room
  std::int32_t record_length;      // input: bytes in the record; output: the limit (recl)
  std::int32_t record_capacity;    // size of record_buffer, not counting record_tail_room
  std::int32_t record_pos;         // current character position, 0-based
  std::int32_t high_water;         // output: length of the record built so far
  std::int32_t eof_seen;           // input: the last record read met the end of the file
  std::int32_t final_line_length;  // input, once eof_seen: bytes after the file's last LF

  std::int32_t file_name_length;  // 0 for the console units
  char file_name[1];              // the name as opened, trailing blanks removed; more bytes follow
};

// The line number, counted from 1, of the unit's current input record, or of
// the end of the file once a read has met it.
inline std::int64_t record_line(const unit* u) {
  return u->eof_seen ? u->record_number : u->record_number - 1;
}

// Connects the console units: 5 standard input, 6 standard output, 0 standard error.
void init_units();

// The connected unit of `number`, or nullptr. A number below -1 raises
// "Unattached unit". `kind` is the byte width of the caller's integer (unused
// beyond the statement's unit_kind).
unit* find_unit(std::int64_t number, int kind);

// The unit of the statement in progress (its unit number, -1 already replaced by
// the default unit), or nullptr when that number is not connected.
unit* get_unit();

// Finishes and disconnects one unit. Returns nonzero when writing its pending
// bytes or closing its handle failed.
int close_unit(unit* u);

// Closes every connected unit (end of run, fatal stop). Returns nonzero when
// any close failed.
int close_units();

// Connects `number` for reading to a handle that is already open (a file, a
// pipe, standard input): buffered like a file opened by OPEN with the action
// read, its name `name` (`length` bytes) kept for messages. The unit takes
// over the handle. The number must not be connected.
void connect_input(std::int64_t number, os_handle handle, const char* name, std::int32_t length);

// OPEN and CLOSE statements, driven by the current ioparm.
void st_open();
void st_close();

// Stream operations. Each returns true on success; on failure the operating
// system's error is left for the diagnostics to turn into text.

// The next input line piece, up to and including its LF, or up to the end of
// the file; `n` is the wanted size in and the delivered length out (0 at the
// end of the file). nullptr on failure. The piece stays valid until the next
// operation on the stream.
char* salloc_rline(struct stream* s, std::int32_t* n);
// The length, LF included, of the line that starts `start` bytes into the
// buffer (0 <= start < valid_bytes), when the valid bytes hold all of it
// within `limit` bytes; 0 otherwise. Inline: every input record of a file
// passes here.
inline std::int64_t buffered_line_length(const struct stream* s, std::int64_t start,
                                         std::int64_t limit) {
  const char* const line = s->buffer + start;
  std::int64_t available = s->valid_bytes - start;
  if (available > limit) available = limit;
  std::int64_t length = 0;
#if defined(__SSE2__)
  // 64 bytes a step, so that most lines take one step and a data line two,
  // and the loop's end is foreseen more often than a step of 16 bytes
  // allows. The buffer reaches record_tail_room (64) bytes beyond its valid
  // bytes; an LF found past `available` is no LF of this line.
  static_assert(record_tail_room >= 64);
  for (std::int64_t k = 0;; k += 64) {
    if (k >= available) return 0;
    const auto lanes = [p = line + k](int at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      return std::uint64_t{static_cast<std::uint32_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))))}
             << at;
    };
    const std::uint64_t lf = lanes(0) | lanes(16) | lanes(32) | lanes(48);
    if (lf != 0) {
      length = k + std::countr_zero(lf) + 1;
      break;
    }
  }
#else
  const void* lf = std::memchr(line, '\n', static_cast<std::size_t>(available));
  if (lf == nullptr) return 0;
  length = static_cast<const char*>(lf) - line + 1;
#endif
  // Past `available`: beyond `limit`, or beyond the valid bytes.
  return length > available ? 0 : length;
}

// The line at logical_position, up to and including its LF, when the buffer
// already holds all of it within `limit` bytes: its place in the buffer, and
// `n` out: its length. Nothing is taken. nullptr when the line is not there
// whole or output is pending.
inline char* buffered_line_at(const struct stream* s, std::int64_t limit, std::int32_t* n) {
  if (s->dirty_bytes != 0) return nullptr;
  const std::int64_t start = s->logical_position - s->buffer_origin;
  if (start < 0 || start >= s->valid_bytes) return nullptr;
  const std::int64_t length = buffered_line_length(s, start, limit);
  if (length == 0) return nullptr;
  *n = static_cast<std::int32_t>(length);
  return s->buffer + start;
}

// As buffered_line_at, and advances past the line. The line stays in place
// until the next operation on the stream, and may be changed there (a
// record's stop byte). When it returns nullptr, salloc_rline reads the line.
inline char* sview_buffered_line(struct stream* s, std::int64_t limit, std::int32_t* n) {
  char* const line = buffered_line_at(s, limit, n);
  if (line != nullptr) s->logical_position += *n;
  return line;
}

// Ends the record of the `n` bytes at `line` in the stream buffer, an LF at
// their end: the line's CR or LF gives way to the stop byte. Returns the
// record's length.
[[gnu::always_inline]] inline std::int32_t put_stop_byte(char* line, std::int32_t n) {
  std::int32_t length = n - 1;
  if (length > 0 && line[length - 1] == '\r') --length;
  line[length] = record_stop_byte;
  return length;
}

// Makes the `n` bytes at `line` in the stream buffer, an LF at their end, the
// unit's record, read in place.
[[gnu::always_inline]] inline void take_line_in_place(unit* u, char* line, std::int32_t n) {
  const std::int32_t length = put_stop_byte(line, n);
  u->record = line;
  u->record_length = length;
  ++u->record_number;
}

// Takes the next record where the stream buffer holds it, when the buffer
// holds the whole line within recl: no copy, no growth. False, with nothing
// of the stream taken, otherwise. Inline: every record of a file comes this
// way, and the call would cost a tenth of its work.
[[gnu::always_inline]] inline bool read_buffered_record(unit* u) {
  std::int32_t n = 0;
  // A line of more than recl bytes (its CR counted) goes the way of pieces,
  // which raises the record length condition.
  char* const line = sview_buffered_line(u->stream, u->recl + 1, &n);
  if (line == nullptr) return false;
  take_line_in_place(u, line, n);
  return true;
}

// Takes the next record as read_next_record takes it, when the stream buffer
// holds it whole and it is not empty: the unit then stands at its first
// byte. False, with nothing taken, in every other case (no record read yet,
// the end of the file seen, an empty record, a line the buffer does not hold
// whole), which read_next_record handles.
[[gnu::always_inline]] inline bool read_filled_record_in_place(unit* u) {
  if (u->record_buffer == nullptr || u->eof_seen != 0) return false;
  std::int32_t n = 0;
  char* const line = buffered_line_at(u->stream, u->recl + 1, &n);
  if (line == nullptr || n == 1 || (n == 2 && line[0] == '\r')) return false;
  u->stream->logical_position += n;
  u->record_pos = 0;
  take_line_in_place(u, line, n);
  return true;
}

// Room for n output bytes at logical_position; nullptr on failure.
char* salloc_w(struct stream* s, std::int32_t n);
// End of an output request: writes pending bytes of an unbuffered stream.
bool sfree(struct stream* s);
bool flush_stream(struct stream* s);
bool sseek(struct stream* s, std::int64_t offset);
bool truncate_file(struct stream* s);
bool sclose(struct stream* s);
std::int64_t file_length(struct stream* s);
std::int64_t file_position(struct stream* s);
// Makes the stream of an open handle: unbuffered and never cut for a console
// handle, buffered with the first record cutting the file otherwise.
struct stream* open_stream(os_handle handle, bool console);

}  // namespace corvex
