/*
 * Drives the run-time library's OPEN, CLOSE, READ and WRITE by filling its parameter block and
 * calling its st_ functions. Every statement starts with begin_statement. Where items are
 * transferred, st_read or st_write comes first, then a handler goes into ioparm->transfer,
 * transfer_character passes the items, and the matching done call ends the statement before
 * library_return is read. The unit number and the target of read_chars live in file-level
 * variables, so only one statement can be in progress at a time.
 */
#include "tests/support/record_statement.h"

#include <cstring>

#include "diag/diag.h"
#include "recio/statement.h"

namespace corvex::support {

namespace {

// The unit number of the statement in progress; it must outlive the statement.
std::int32_t statement_unit = 0;

ioparm_block* begin_statement(std::int32_t number, std::int32_t statement_line) {
  start_runtime_once();
  ioparm_block* p = get_ioparm();
  filename = statement_source;
  line = statement_line;
  statement_unit = number;
  p->unit = &statement_unit;
  p->unit_kind = 4;
  return p;
}

// A text edit of the item's width: the field's characters, blanks for the
// characters the record lacks.
void take_field(int, void* item, int size) {
  // Goes in as the width wanted and is then used as the count obtained: for width 5 and n = 3,
  // three characters are copied and two blanks added.
  std::int32_t n = size;
  const char* field = read_block(&n);
  if (field == nullptr) return;
  auto* text = static_cast<char*>(item);
  std::memcpy(text, field, static_cast<std::size_t>(n));
  std::memset(text + n, ' ', static_cast<std::size_t>(size - n));
}

// Where take_chars appends, since it ignores its item argument. read_chars sets it before the
// transfer, and the string must last until that call returns.
std::string* chars_taken = nullptr;

// Characters up to the end mark of the record. A -1 ends the characters of a
// record that ended with the file; met before any character, it is the end of
// the file.
void take_chars(int, void*, int) {
  for (;;) {
    const int c = next_list_char();
    if (c == '\n') return;
    if (c == -1) {
      if (!chars_taken->empty()) return;
      current_unit->endfile = AFTER_ENDFILE;
      generate_error(ERROR_END, nullptr);
      return;
    }
    chars_taken->push_back(static_cast<char>(c));
  }
}

void put_text(int, void* item, int size) {
  char* room = write_block(size);
  if (room != nullptr) std::memcpy(room, item, static_cast<std::size_t>(size));
}

}  // namespace

void start_runtime_once() {
  static bool started = false;
  // The flag is set before the start-up call, so later statements go straight on.
  if (started) return;
  started = true;
  runtime_start();
}

void open_record_unit(std::int32_t number, const std::string& path, const char* status,
                      std::int32_t statement_line) {
  ioparm_block* p = begin_statement(number, statement_line);
  p->file = path.c_str();
  p->file_len = static_cast<std::int32_t>(path.size());
  // Without a status the block's status fields stay as begin_statement left them.
  if (status != nullptr) {
    p->status = status;
    p->status_len = static_cast<std::int32_t>(std::strlen(status));
  }
  st_open();
}

void close_record_unit(std::int32_t number, const char* status, std::int32_t statement_line) {
  ioparm_block* p = begin_statement(number, statement_line);
  if (status != nullptr) {
    p->status = status;
    p->status_len = static_cast<std::int32_t>(std::strlen(status));
  }
  st_close();
}

int read_field(std::int32_t number, std::string* text, int width, bool end_branch,
               std::int32_t statement_line) {
  ioparm_block* p = begin_statement(number, statement_line);
  p->end_branch = end_branch ? 1 : 0;
  st_read();
  ioparm->transfer = take_field;
  // Filled with '?' so that a field take_field never stored can be told from one padded with
  // blanks.
  text->assign(static_cast<std::size_t>(width), '?');
  transfer_character(text->data(), width);
  st_read_done();
  return library_return;
}

int read_chars(std::int32_t number, std::string* text, bool end_branch,
               std::int32_t statement_line) {
  ioparm_block* p = begin_statement(number, statement_line);
  p->end_branch = end_branch ? 1 : 0;
  st_read();
  ioparm->transfer = take_chars;
  text->clear();
  chars_taken = text;
  // A single transfer without storage is enough, as take_chars reads up to the end of the record
  // by itself.
  transfer_character(nullptr, 0);
  st_read_done();
  return library_return;
}

int read_nothing(std::int32_t number, bool end_branch, std::int32_t statement_line) {
  ioparm_block* p = begin_statement(number, statement_line);
  p->end_branch = end_branch ? 1 : 0;
  st_read();
  st_read_done();
  return library_return;
}

int write_texts(std::int32_t number, const std::vector<std::string>& items,
                std::int32_t statement_line, bool end_branch) {
  begin_statement(number, statement_line)->end_branch = end_branch ? 1 : 0;
  st_write();
  ioparm->transfer = put_text;
  for (const std::string& item : items) {
    // The items are const, so the transfer gets a writable copy, which lives until the call
    // returns.
    std::string copy = item;
    transfer_character(copy.data(), static_cast<int>(copy.size()));
  }
  st_write_done();
  return library_return;
}

}  // namespace corvex::support
