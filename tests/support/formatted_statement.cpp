/*
 * Runs OPEN, CLOSE, READ and WRITE statements inside the test process by filling the run-time's
 * parameter block and calling its st_ functions. A read or write goes through begin_formatted, the
 * start call, one transfer per item and the done call, in that order, and then returns
 * library_return. The block holds plain pointers to the unit number, format, path and status, so
 * the caller's strings must live until the statement is over.
 */
#include "tests/support/formatted_statement.h"

#include <cstring>

#include "diag/diag.h"
#include "recio/statement.h"
#include "tests/support/files.h"

namespace corvex::support {

namespace {

// The unit number a statement refers to; it must outlive the statement.
std::int32_t statement_unit = 0;

// Every statement passes through here, so a test needs no set-up of its own and runtime_start is
// called once per process.
void start_once() {
  static bool started = false;
  if (started) return;
  started = true;
  runtime_start();
}

ioparm_block* begin_statement(std::int32_t number) {
  start_once();
  ioparm_block* p = get_ioparm();
  filename = "corvex_series";
  line = 1;
  statement_unit = number;
  p->unit = &statement_unit;
  p->unit_kind = 4;
  return p;
}

// Passes the address of the item's own storage, so a read stores into it. A text is transferred at
// its present size and must have the wanted length beforehand.
void transfer(statement_item& item) {
  if (item.type == TYPE_REAL) {
    transfer_real(&item.real, 4);
  } else {
    transfer_character(item.text.data(), static_cast<int>(item.text.size()));
  }
}

ioparm_block* begin_formatted(std::int32_t number, const std::string& format) {
  ioparm_block* p = begin_statement(number);
  p->format = format.c_str();
  p->format_len = static_cast<std::int32_t>(format.size());
  return p;
}

}  // namespace

statement_item real_item(float value) {
  return {TYPE_REAL, value, {}};
}

statement_item text_item(const std::string& text) {
  return {TYPE_CHARACTER, 0.0f, text};
}

void open_unit(std::int32_t number, const std::string& path, const char* status) {
  ioparm_block* p = begin_statement(number);
  p->file = path.c_str();
  p->file_len = static_cast<std::int32_t>(path.size());
  p->status = status;
  p->status_len = static_cast<std::int32_t>(std::strlen(status));
  st_open();
}

void close_unit_number(std::int32_t number) {
  begin_statement(number);
  st_close();
}

int formatted_write(std::int32_t number, const std::string& format,
                    std::vector<statement_item>& items) {
  begin_formatted(number, format);
  st_write();
  for (statement_item& item : items) transfer(item);
  st_write_done();
  return library_return;
}

int formatted_read(std::int32_t number, const std::string& format,
                   std::vector<statement_item>& items) {
  begin_formatted(number, format);
  st_read();
  for (statement_item& item : items) transfer(item);
  st_read_done();
  return library_return;
}

int text_read_in_place(std::int32_t number, const std::string& format, std::string& text,
                       bool* taken) {
  begin_formatted(number, format);
  *taken = st_read_text_in_place(text.data(), static_cast<int>(text.size()));
  // When the short way declines, the usual start and transfer run on the same parameter block;
  // st_read_done ends the statement either way.
  if (!*taken) {
    st_read();
    transfer_character(text.data(), static_cast<int>(text.size()));
  }
  st_read_done();
  return library_return;
}

// The items are taken by value because formatted_write needs items it may modify.
std::string written_bytes(const std::string& format, std::vector<statement_item> items) {
  const scratch_dir dir;
  const std::string path = dir.file("written.txt");
  open_unit(20, path, "replace");
  formatted_write(20, format, items);
  // Closing comes before reading the file back, since bytes may still be buffered until then.
  close_unit_number(20);
  return read_file(path);
}

void open_input(std::int32_t number, const std::string& path,
                const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record + "\n";
  write_file(path, bytes);
  // The file has just been written, so it is opened as an existing one.
  open_unit(number, path, "old");
}

std::string literal_regex(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    // A death test on Windows reads the captured standard error as text, which
    // drops the CR of a CR LF (an operating-system text ends with one there).
    if (c == '\r') {
      pattern += "\r?";
      continue;
    }
    // Characters with a meaning in regular expressions get a backslash: a.b becomes a\.b, which no
    // longer matches axb.
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// The $ is added after the escaping, so it stays an anchor and nothing may follow the line.
std::string runtime_error_line(const std::string& message) {
  return literal_regex("Corvex runtime error: " + message + "\n") + "$";
}

}  // namespace corvex::support
