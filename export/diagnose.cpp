/*
 * Turns the record of a failed walk into an exit status, a flag and a one-line message that starts
 * with the place in the file where one is known. describe_walk_failure chooses by error code and
 * by the stage the walk had reached, and the small phrase functions word the block, day, slot and
 * box. The flag is true only when the file ended after its preamble, which tells a truncated file
 * from a damaged one.
 */
#include "export/diagnose.h"

#include "diag/diag.h"
#include "export/job.h"
#include "recio/list_write.h"

namespace corvex {

namespace {

// Serves only the wording of the message below; it has to agree with the number of records the
// walk reads.
constexpr int preamble_records = 326;

// What we call each kind of bad value that the list reader raises.
struct value_fault {
  list_fault fault;
  const char* phrase;
};

constexpr value_fault value_faults[] = {
    {LIST_BAD_REAL, "bad real number"},      {LIST_BAD_INFINITY, "bad infinity"},
    {LIST_BAD_NAN, "bad not-a-number"},      {LIST_REPEAT_OVERFLOW, "repeat count too large"},
    {LIST_ZERO_REPEAT, "zero repeat count"},
};

// Null for a fault that the table does not hold; describe_walk_failure then falls back to its
// general message.
const char* fault_phrase(list_fault fault) {
  for (const value_fault& entry : value_faults)
    if (entry.fault == fault) return entry.phrase;
  return nullptr;
}

std::string place(const std::string& file_name, std::int64_t line, std::int64_t column) {
  // unclosed_quote_place cuts the last two characters off again, so a change to the ending must be
  // made there too.
  return file_name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

std::string day_text(const walk_fault& fault) {
  char text[real_text_size];
  real_text(&fault.day, 4, text);
  return text;
}

// "block 3" and, once its day has been read, " (day 367.)".
std::string block_phrase(const walk_fault& fault) {
  std::string text = "block " + std::to_string(fault.at.block);
  // The day is quoted only once it has been read. The comparison relies on the stages being
  // numbered in reading order.
  if (fault.at.stage > STAGE_DAY) text += " (day " + day_text(fault) + ")";
  return text;
}

// "block 3, day 367.", or "preamble", to follow a message in parentheses.
std::string block_context(const walk_fault& fault) {
  if (fault.at.stage == STAGE_PREAMBLE) return "preamble";
  std::string text = "block " + std::to_string(fault.at.block);
  if (fault.at.stage > STAGE_DAY) text += ", day " + day_text(fault);
  return text;
}

std::string group_phrase(const walk_fault& fault) {
  return std::string(kind_phrase(fault.at.kind)) + " slot " + std::to_string(fault.at.slot);
}

std::string field_text(const walk_fault& fault) {
  // The field may be longer than the part that was kept, so the length is cut to what the buffer
  // holds.
  const int kept = fault.field_length < fault_field_kept ? fault.field_length : fault_field_kept;
  return std::string(fault.field, static_cast<std::size_t>(kept));
}

// What the walk was reading when the file ended.
std::string expected_at_end(const walk_fault& fault) {
  switch (fault.at.stage) {
    case STAGE_PREAMBLE:
      // `read` counts the record being attempted, which was not found: with read 5, 4 records are
      // there.
      return "the file ends inside its preamble: " + std::to_string(fault.at.read - 1) +
             " of its " + std::to_string(preamble_records) + " records found";
    case STAGE_HEAD:
    case STAGE_DAY:
      return "the file ends inside " + block_phrase(fault) + ", before its day";
    case STAGE_MIDDLE:
      return "the file ends inside " + block_phrase(fault) + ", in the records after the day";
    case STAGE_NAME:
      return "the file ends inside " + block_phrase(fault) + " where the name of " +
             group_phrase(fault) + " was expected";
    case STAGE_VALUES:
      break;
  }
  // `item` is the value being looked for, so one fewer was read: item 3 means "after 2 of the"
  // values.
  return "the file ends inside " + block_phrase(fault) + " after " +
         std::to_string(fault.item - 1) + " of the " + std::to_string(boxes_of(fault.at.kind)) +
         " values of " + group_phrase(fault);
}

walk_failure end_of_file(const walk_fault& fault, const std::string& file_name) {
  const bool in_block = fault.at.stage != STAGE_PREAMBLE;
  // An open quote takes in everything up to the end of the file, so the place where it opens tells
  // the user more than the last line does.
  const std::string quote = unclosed_quote_place(fault.quote, file_name);
  if (!quote.empty()) {
    return {EXPORT_MALFORMED, in_block,
            quote + ": the quoted text that opens here is not closed before the end of the file; " +
                expected_at_end(fault)};
  }
  // Points just past the last character: a last line of 80 characters gives column 81.
  return {EXPORT_MALFORMED, in_block,
          place(file_name, fault.line, fault.last_line_length + 1) + expected_at_end(fault)};
}

walk_failure bad_day(const walk_fault& fault, const std::string& file_name) {
  return {EXPORT_MALFORMED, false,
          place(file_name, fault.line, fault.field_column) + "bad day " +
              quoted(field_text(fault)) + " in columns 26 to 33 (block " +
              std::to_string(fault.at.block) + ")"};
}

// Here `item` is the box itself, with no 1 taken off, because its value was found but could not be
// read.
walk_failure bad_value(const walk_fault& fault, const std::string& file_name, const char* phrase) {
  return {EXPORT_MALFORMED, false,
          place(file_name, fault.line, fault.field_column) + phrase + " " +
              quoted(field_text(fault)) + " for box " + std::to_string(fault.item) + " of " +
              group_phrase(fault) + " (" + block_context(fault) + ")"};
}

}  // namespace

walk_failure describe_walk_failure(const walk_fault& fault, const std::string& file_name) {
  // The end of the file is handled first, whatever the stage. Value errors get their own wording
  // only in the day and value stages; the rest reach the general message at the end.
  if (fault.code == ERROR_END || fault.code == ERROR_ENDFILE) return end_of_file(fault, file_name);
  if (fault.code == ERROR_OS)
    return {EXPORT_FILE, false, "cannot read " + quoted(file_name) + ": " + fault.text};
  if (fault.code == ERROR_READ_VALUE && fault.at.stage == STAGE_DAY)
    return bad_day(fault, file_name);
  if (fault.code == ERROR_READ_VALUE && fault.at.stage == STAGE_VALUES) {
    if (const char* phrase = fault_phrase(fault.value_fault))
      return bad_value(fault, file_name, phrase);
  }
  // No field is known in this case, so the message points to column 1 of the line.
  const std::string message =
      fault.code == ERROR_READ_RECL ? "a record longer than 1000000000 bytes" : fault.text;
  return {EXPORT_MALFORMED, false,
          place(file_name, fault.line, 1) + message + " (" + block_context(fault) + ")"};
}

std::string unclosed_quote_place(const quote_place& quote, const std::string& file_name) {
  if (!quote.unclosed) return std::string();
  std::string text = place(file_name, quote.line, quote.column);
  return text.substr(0, text.size() - 2);  // without the ": " that a message follows with
}

}  // namespace corvex
