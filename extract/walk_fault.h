// A failure of the walk, taken down while the failed statement's state is
// still in place: what the reader raised and where the walk stood, as plain
// values that outlive the statement. A program tells its user about the
// failure from these values alone, without the reader's state or its texts.
#pragma once

#include <cstdint>

#include "extract/walk.h"
#include "recio/list_read.h"

namespace corvex {

// A quoted text that the walk read, and whether the end of the file came
// before its closing quote.
struct quote_place {
  bool unclosed;
  std::int64_t line;    // where its opening quote stands, from 1
  std::int32_t column;  // from 1
};

// Bytes of a bad field kept: more than any message shows of it.
inline constexpr int fault_field_kept = 128;
// Bytes of the reader's text kept, the operating system's text included.
inline constexpr int fault_text_kept = 512;

struct walk_fault {
  std::int32_t code;       // the error code raised (diag/diag.h)
  list_fault value_fault;  // a bad list-directed value: which; LIST_FAULT_NONE otherwise
  walk_position at;        // the stage, block, read and group
  float day;               // the block's day, once read (a stage after STAGE_DAY)
  std::int32_t item;       // the failed statement's item number: items before it were read
  std::int64_t line;  // the line of the record where it failed (from 1), or where the file ended
  std::int32_t last_line_length;  // at the end of the file: bytes after its last LF
  // A bad day or value: the column where its field starts (from 1), its
  // length, and its first bytes. A length of 0 for other failures.
  std::int32_t field_column;
  std::int32_t field_length;
  char field[fault_field_kept];
  quote_place quote;           // the last quoted text read before the failure
  char text[fault_text_kept];  // the reader's text for the failure, NUL-terminated
};

// The failure that generate_error raised with `code` and `text` on the
// snapshot file, taken from the failed statement's state. For the failure
// hook, before anything else runs.
walk_fault capture_walk_fault(int code, const char* text);

// The last quoted text the walk read, for the end of a run: one whose closing
// quote never came swallowed the rest of the file.
quote_place last_quote();

}  // namespace corvex
