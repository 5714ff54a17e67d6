// Driving formatted READ and WRITE statements through the statement protocol,
// on files connected in the test process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvex::support {

// One item of a statement: a single-precision value or a text of fixed length.
struct statement_item {
  int type;  // TYPE_REAL or TYPE_CHARACTER
  float real;
  std::string text;
};

statement_item real_item(float value);
statement_item text_item(const std::string& text);

// Connects unit `number` to the file at `path` with an OPEN status ("old",
// "replace", ...). The run-time start-up is made on first use.
void open_unit(std::int32_t number, const std::string& path, const char* status);

// Disconnects unit `number` (its buffered bytes reach the file).
void close_unit_number(std::int32_t number);

// A formatted WRITE or READ of `items` on unit `number` under `format`. READ
// stores into the items. Returns the statement outcome (library_return).
int formatted_write(std::int32_t number, const std::string& format,
                    std::vector<statement_item>& items);
int formatted_read(std::int32_t number, const std::string& format,
                   std::vector<statement_item>& items);

// A formatted READ of one text item that first tries the short way of
// st_read_text_in_place, and runs the statement as usual when it declines;
// `taken` out: whether the short way took it. Returns library_return.
int text_read_in_place(std::int32_t number, const std::string& format, std::string& text,
                       bool* taken);

// Writes the items under `format` to a fresh file and returns its bytes.
std::string written_bytes(const std::string& format, std::vector<statement_item> items);

// The file of `path` written with `records` (each ended by LF), then connected
// as unit `number` for reading.
void open_input(std::int32_t number, const std::string& path,
                const std::vector<std::string>& records);

// `text` as a regular expression that matches exactly that text, for the
// diagnostics that death tests compare.
std::string literal_regex(const std::string& text);

// The error line of a run-time error with `message`.
std::string runtime_error_line(const std::string& message);

}  // namespace corvex::support
