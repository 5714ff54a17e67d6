// Driving READ and WRITE statements at the level of records, before (or
// without) the format and list-directed handlers: the tests install tiny item
// handlers that take and put characters through the record operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvex::support {

// The statement location that the record-level statements record.
inline constexpr const char* statement_source = "corvex_series";

// Runs the run-time start-up once per process.
void start_runtime_once();

// OPEN of unit `number` to `path` with `status` (nullptr: none), as statement
// `statement_line`.
void open_record_unit(std::int32_t number, const std::string& path, const char* status,
                      std::int32_t statement_line = 21);

// CLOSE of unit `number`, with `status` (nullptr: none).
void close_record_unit(std::int32_t number, const char* status = nullptr,
                       std::int32_t statement_line = 30);

// A READ of one CHARACTER item of `width` characters, taken by read_block and
// padded with blanks as a text edit does. `end_branch`: the statement has an
// end-of-file branch. Returns library_return.
int read_field(std::int32_t number, std::string* text, int width, bool end_branch = true,
               std::int32_t statement_line = 51);

// A READ of one item that takes characters by next_list_char up to the end
// mark of the record; a -1 before any character is the end of the file.
// Returns library_return.
int read_chars(std::int32_t number, std::string* text, bool end_branch = true,
               std::int32_t statement_line = 51);

// A READ with no items. Returns library_return.
int read_nothing(std::int32_t number, bool end_branch = true, std::int32_t statement_line = 51);

// A WRITE of `items`, each put into the record by write_block. `end_branch`:
// the statement (wrongly) has an end-of-file branch. Returns library_return.
int write_texts(std::int32_t number, const std::vector<std::string>& items,
                std::int32_t statement_line = 113, bool end_branch = false);

}  // namespace corvex::support
