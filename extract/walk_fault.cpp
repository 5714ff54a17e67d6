#include "extract/walk_fault.h"

#include <cstring>

#include "diag/diag.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace corvex {

namespace {

// The unit of the failed statement, or the snapshot file's when no statement
// holds one.
const unit* failed_unit() {
  return current_unit != nullptr ? current_unit : find_unit(snapshot_unit, 4);
}

void keep_text(walk_fault& fault, const char* text) {
  std::strncpy(fault.text, text != nullptr ? text : "", fault_text_kept - 1);
  fault.text[fault_text_kept - 1] = '\0';
}

void keep_field(walk_fault& fault, const unit* u, std::int32_t start, std::int32_t end) {
  fault.field_column = start + 1;
  fault.field_length = end - start;
  const std::int32_t kept =
      fault.field_length < fault_field_kept ? fault.field_length : fault_field_kept;
  std::memcpy(fault.field, u->record + start, static_cast<std::size_t>(kept));
}

// The day's field as the day's read takes it: columns 26 to 33 of its
// record, or what the record holds of them.
void keep_day_field(walk_fault& fault, const unit* u) {
  std::int32_t start = day_first_column - 1;
  if (start > u->record_length) start = u->record_length;
  std::int32_t end = start + day_width;
  if (end > u->record_length) end = u->record_length;
  keep_field(fault, u, start, end);
  fault.field_column = day_first_column;
}

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '/';
}

// The bad value in the current record: the list reader stopped right behind
// the character that showed the fault, which may be the separator that ended
// the value.
void keep_value_field(walk_fault& fault, const unit* u) {
  const char* record = u->record;
  const std::int32_t length = u->record_length;
  std::int32_t at = u->record_pos < length ? u->record_pos : length;
  if (at > 0 && is_separator(record[at - 1])) --at;
  std::int32_t start = at;
  while (start > 0 && !is_separator(record[start - 1])) --start;
  std::int32_t end = at;
  while (end < length && !is_separator(record[end])) ++end;
  keep_field(fault, u, start, end);
}

}  // namespace

walk_fault capture_walk_fault(int code, const char* text) {
  walk_fault fault{};
  fault.code = code;
  fault.at = walk_at;
  fault.day = day;
  fault.quote = last_quote();
  keep_text(fault, text);
  const bool list_read = ioparm != nullptr && ioparm->list_format != 0;
  fault.item = ioparm != nullptr ? ioparm->item_count : 0;
  if (code == ERROR_READ_VALUE && list_read) fault.value_fault = list_state.value_fault;
  const unit* u = failed_unit();
  if (u == nullptr) return fault;
  fault.line = record_line(u);
  fault.last_line_length = u->final_line_length;
  if (code == ERROR_READ_VALUE && walk_at.stage == STAGE_DAY) keep_day_field(fault, u);
  if (fault.value_fault != LIST_FAULT_NONE) keep_value_field(fault, u);
  return fault;
}

quote_place last_quote() {
  return {list_state.quote_unclosed != 0, list_state.quote_line, list_state.quote_column};
}

}  // namespace corvex
