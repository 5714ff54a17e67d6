/*
 * Runs the export program and turns its output into values that tests can compare. parse_csv walks
 * the text with one position that csv_field_at moves past each field, and csv_number and bits_of
 * then take a field to a float and to its exact bits. Malformed text is reported as a test
 * failure, and parsing still returns what it has read.
 */
#include "tests/support/export_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace corvex::support {

run_result run_export(const scratch_dir& dir, const std::vector<std::string>& args,
                      const std::string& input) {
  return run_program(CORVEX_EXPORT_BIN, args, dir.path(), input);
}

namespace {

// One field from `at`: quoted or plain. Moves `at` past it.
std::string csv_field_at(const std::string& text, std::size_t& at) {
  std::string field;
  if (at < text.size() && text[at] == '"') {
    for (++at; at < text.size(); ++at) {
      if (text[at] != '"') {
        field += text[at];
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        // A doubled quote stands for one quote and does not close the field: "a""b" yields a"b.
        field += '"';
        ++at;
      } else {
        ++at;
        return field;
      }
    }
    ADD_FAILURE() << "a quoted field runs to the end of the text";
    return field;
  }
  while (at < text.size() && text[at] != ',' && text[at] != '\n') field += text[at++];
  return field;
}

}  // namespace

// An empty text has no rows, while an empty line is a row with one empty field.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::vector<std::string> row;
    for (;;) {
      row.push_back(csv_field_at(text, at));
      if (at >= text.size()) {
        ADD_FAILURE() << "the last record has no LF";
        break;
      }
      // Steps past the separator in either case; a comma goes on to the next field of the row and
      // only an LF ends it.
      if (text[at++] == '\n') break;
    }
    rows.push_back(row);
  }
  return rows;
}

// from_chars takes no leading blank or plus sign, so such a text fails here, as does anything left
// after the number.
float csv_number(const std::string& text) {
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size())
      << "not one number: \"" << text << "\"";
  // A NaN keeps the sign its text shows.
  if (value != value && !text.empty() && text[0] == '-') value = std::copysign(value, -1.0f);
  return value;
}

// Comparing bits tells 0 from -0 and lets a NaN equal itself, which comparing floats does not.
std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string shortest(float value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::vector<std::string> directory_entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // The iteration order of a directory is unspecified, so sorting makes the result comparable with
  // a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace corvex::support
