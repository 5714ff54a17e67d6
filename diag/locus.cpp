// The location line of the statement in progress and the traceback line.
#include <cstring>

#include "diag/diag.h"
#include "platform/platform.h"
#include "recio/statement.h"

namespace corvex {

namespace {

// The name of the file whose open failed last, for the location line of the
// failing OPEN.
char failed_open_name[4096];
std::size_t failed_open_length = 0;

void write_raw(const char* text, std::size_t n) {
  os_write_stderr(text, n);
}

// A unit number in decimal, into `text` (room for 21 bytes); returns it.
const char* unit_number_text(std::int64_t number, char* text) {
  char digits[21];
  std::size_t at = sizeof digits;
  std::uint64_t magnitude =
      number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) digits[--at] = '-';
  std::memcpy(text, digits + at, sizeof digits - at);
  text[sizeof digits - at] = '\0';
  return text;
}

void show_open_location() {
  st_printf("At line %d of file %s", line, filename);
  if (failed_open_length > 0) {
    write_raw(" file: \"", 8);
    write_raw(failed_open_name, failed_open_length);
    write_raw("\"", 1);
  }
  write_raw("\n", 1);
}

void show_unit_location(const unit* u) {
  char number[21];
  unit_number_text(u->unit_number, number);
  if (u->file_name_length == 0) {
    st_printf("At line %d of file %s (Unit %s)\n", line, filename, number);
    return;
  }
  st_printf("At line %d of file %s (Unit %s \"", line, filename, number);
  write_raw(u->file_name, static_cast<std::size_t>(u->file_name_length));
  write_raw("\")\n", 3);
}

}  // namespace

void set_failed_open_name(const char* name, std::size_t length) {
  if (name == nullptr) length = 0;
  if (length > sizeof failed_open_name) length = sizeof failed_open_name;
  if (length > 0) std::memcpy(failed_open_name, name, length);
  failed_open_length = length;
}

void show_locus() {
  if (ioparm != nullptr && filename != nullptr) {
    if (current_unit == nullptr) {
      show_open_location();
    } else {
      show_unit_location(current_unit);
    }
  }
  st_printf("Traceback: not available, build with call-trace recording to see one\n");
}

}  // namespace corvex
