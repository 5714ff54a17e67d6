#include "export/diagnose.h"

#include <cstring>

#include "diag/diag.h"
#include "export/job.h"
#include "extract/tables.h"
#include "extract/walk.h"
#include "recio/list_read.h"
#include "recio/list_write.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace corvex {

namespace {

constexpr int preamble_records = 326;
constexpr int day_first_column = 26;
constexpr int day_width = 8;

// The list reader's message for each kind of bad value, and what we call it.
struct value_fault {
  const char* reader_text;
  const char* phrase;
};

constexpr value_fault value_faults[] = {
    {"Bad real number", "bad real number"},     {"Bad infinity", "bad infinity"},
    {"Bad not-a-number", "bad not-a-number"},   {"Repeat count overflow", "repeat count too large"},
    {"Zero repeat count", "zero repeat count"},
};

const char* fault_phrase(const char* text) {
  for (const value_fault& fault : value_faults)
    if (std::strncmp(text, fault.reader_text, std::strlen(fault.reader_text)) == 0)
      return fault.phrase;
  return nullptr;
}

const unit* snapshot_unit_in_use() {
  return current_unit != nullptr ? current_unit : find_unit(snapshot_unit, 4);
}

std::string place(const std::string& file_name, std::int64_t line, std::int64_t column) {
  return file_name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

std::string day_text() {
  char text[real_text_size];
  real_text(&day, 4, text);
  return text;
}

// "block 3" and, once its day has been read, " (day 367.)".
std::string block_phrase() {
  std::string text = "block " + std::to_string(walk_at.block);
  if (walk_at.stage > STAGE_DAY) text += " (day " + day_text() + ")";
  return text;
}

// "block 3, day 367.", or "preamble", to follow a message in parentheses.
std::string block_context() {
  if (walk_at.stage == STAGE_PREAMBLE) return "preamble";
  std::string text = "block " + std::to_string(walk_at.block);
  if (walk_at.stage > STAGE_DAY) text += ", day " + day_text();
  return text;
}

std::string group_phrase() {
  return std::string(kind_phrase(walk_at.kind)) + " slot " + std::to_string(walk_at.slot);
}

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '/';
}

// The bad value in the current record: the reader stopped right behind the
// character that showed the fault, which may be the separator that ended it.
struct span {
  std::int32_t start;
  std::int32_t end;
};

span bad_value_span(const unit* u) {
  const char* record = u->record;
  const std::int32_t length = u->record_length;
  std::int32_t at = u->record_pos < length ? u->record_pos : length;
  if (at > 0 && is_separator(record[at - 1])) --at;
  std::int32_t start = at;
  while (start > 0 && !is_separator(record[start - 1])) --start;
  std::int32_t end = at;
  while (end < length && !is_separator(record[end])) ++end;
  return {start, end};
}

// What the walk was reading when the file ended.
std::string expected_at_end() {
  switch (walk_at.stage) {
    case STAGE_PREAMBLE:
      return "the file ends inside its preamble: " + std::to_string(walk_at.read - 1) + " of its " +
             std::to_string(preamble_records) + " records found";
    case STAGE_HEAD:
    case STAGE_DAY:
      return "the file ends inside " + block_phrase() + ", before its day";
    case STAGE_MIDDLE:
      return "the file ends inside " + block_phrase() + ", in the records after the day";
    case STAGE_NAME:
      return "the file ends inside " + block_phrase() + " where the name of " + group_phrase() +
             " was expected";
    case STAGE_VALUES:
      break;
  }
  return "the file ends inside " + block_phrase() + " after " +
         std::to_string(ioparm->item_count - 1) + " of the " +
         std::to_string(boxes_of(walk_at.kind)) + " values of " + group_phrase();
}

walk_failure end_of_file(const std::string& file_name) {
  const bool in_block = walk_at.stage != STAGE_PREAMBLE;
  const std::string quote = unclosed_quote_place(file_name);
  if (!quote.empty()) {
    return {EXPORT_MALFORMED, in_block,
            quote + ": the quoted text that opens here is not closed before the end of the file; " +
                expected_at_end()};
  }
  const unit* u = snapshot_unit_in_use();
  return {EXPORT_MALFORMED, in_block,
          place(file_name, record_line(u), u->final_line_length + 1) + expected_at_end()};
}

walk_failure bad_day(const std::string& file_name) {
  const unit* u = snapshot_unit_in_use();
  std::int32_t start = day_first_column - 1;
  if (start > u->record_length) start = u->record_length;
  std::int32_t end = start + day_width;
  if (end > u->record_length) end = u->record_length;
  return {EXPORT_MALFORMED, false,
          place(file_name, record_line(u), day_first_column) + "bad day " +
              quoted(std::string(u->record + start, static_cast<std::size_t>(end - start))) +
              " in columns 26 to 33 (block " + std::to_string(walk_at.block) + ")"};
}

walk_failure bad_value(const std::string& file_name, const char* phrase) {
  const unit* u = snapshot_unit_in_use();
  const span value = bad_value_span(u);
  return {EXPORT_MALFORMED, false,
          place(file_name, record_line(u), value.start + 1) + phrase + " " +
              quoted(std::string(u->record + value.start,
                                 static_cast<std::size_t>(value.end - value.start))) +
              " for box " + std::to_string(ioparm->item_count) + " of " + group_phrase() + " (" +
              block_context() + ")"};
}

}  // namespace

walk_failure describe_walk_failure(int code, const char* text, const std::string& file_name) {
  if (code == ERROR_END || code == ERROR_ENDFILE) return end_of_file(file_name);
  if (code == ERROR_OS)
    return {EXPORT_FILE, false, "cannot read " + quoted(file_name) + ": " + text};
  if (code == ERROR_READ_VALUE && walk_at.stage == STAGE_DAY) return bad_day(file_name);
  if (code == ERROR_READ_VALUE && walk_at.stage == STAGE_VALUES) {
    if (const char* phrase = fault_phrase(text)) return bad_value(file_name, phrase);
  }
  const unit* u = snapshot_unit_in_use();
  std::string message = code == ERROR_READ_RECL ? "a record longer than 1000000000 bytes" : text;
  return {EXPORT_MALFORMED, false,
          place(file_name, record_line(u), 1) + message + " (" + block_context() + ")"};
}

std::string unclosed_quote_place(const std::string& file_name) {
  if (!list_state.quote_unclosed) return std::string();
  std::string text = place(file_name, list_state.quote_line, list_state.quote_column);
  return text.substr(0, text.size() - 2);  // without the ": " that a message follows with
}

}  // namespace corvex
