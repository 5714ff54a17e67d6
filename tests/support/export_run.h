// Running the built corvex_export in a scratch directory and reading what it
// wrote: CSV files as rows of fields, numbers as binary32 values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace corvex::support {

// Runs corvex_export with `args` in `dir`, with `input` on standard input.
run_result run_export(const scratch_dir& dir, const std::vector<std::string>& args,
                      const std::string& input = "");

// The records of a CSV text (RFC 4180: quoted fields may hold commas, doubled
// quotes and line breaks), each as its fields. Fails the test on a record not
// ended by LF or a malformed quoted field.
std::vector<std::vector<std::string>> parse_csv(const std::string& text);

// The binary32 value of a number's text, read with std::from_chars ("inf",
// "-nan" included); fails the test unless the whole text is one number.
float csv_number(const std::string& text);

std::uint32_t bits_of(float value);

// The text std::to_chars gives a value by default: the shortest that reads back.
std::string shortest(float value);

// The names of the directory's entries, sorted.
std::vector<std::string> directory_entries(const std::string& path);

}  // namespace corvex::support
