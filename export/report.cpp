/*
 * Turns messages into single lines on standard error and ends the process when a run fails. Each
 * line is built whole and written with one call. Both failing functions discard the outputs, then
 * print, then exit, so their callers need no code after them.
 */
#include "export/report.h"

#include <cstdio>

#include "diag/diag.h"
#include "export/output.h"
#include "platform/platform.h"

namespace corvex {

namespace {

constexpr char program[] = "corvex_export: ";
constexpr std::size_t quoted_limit = 40;

void put_line(const std::string& line) {
  const std::string text = line + "\n";
  os_write_stderr(text.data(), text.size());
}

// A byte as it stands in a message: printable ASCII as it is, the rest escaped,
// so that no byte of the user's file can steer the terminal.
void append_escaped(std::string& out, unsigned char c) {
  if (c == '"' || c == '\\') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
  } else {
    // Four characters and the end mark fit: byte 0x1B becomes \x1B.
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
  }
}

}  // namespace

void report(const std::string& message) {
  put_line(program + message);
}

void warn(const std::string& message) {
  put_line(std::string(program) + "warning: " + message);
}

void fail(export_status status, const std::string& message) {
  discard_outputs();
  report(message);
  os_exit(status);
}

void fail_usage(const std::string& message) {
  discard_outputs();
  report(message);
  put_line("Run 'corvex_export --help' for the commands and their options.");
  os_exit(EXPORT_USAGE);
}

// Reads the system's last error at the moment of the call, so call it straight after the failure,
// before another system call can replace that error. Trailing line ends go because put_line adds
// its own.
std::string os_failure_text() {
  char text[512];
  os_error_text(os_last_error(), text, sizeof text);
  std::string result = text;
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
    result.pop_back();
  }
  return result;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  // The limit counts bytes of the text before escaping, so 40 control bytes still print as 160
  // characters.
  const std::size_t shown = text.size() < quoted_limit ? text.size() : quoted_limit;
  for (std::size_t i = 0; i < shown; ++i) append_escaped(out, static_cast<unsigned char>(text[i]));
  if (shown < text.size()) out += "...";
  return out + "\"";
}

}  // namespace corvex
