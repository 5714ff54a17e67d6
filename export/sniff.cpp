#include "export/sniff.h"

#include "platform/platform.h"

namespace corvex {

namespace {

// A kind of file known by the bytes it starts with.
struct magic_entry {
  std::string_view magic;
  const char* what;        // "gzip-compressed data", "a PNG image"
  const char* decompress;  // the command that writes it decompressed, or nullptr
};

using namespace std::string_view_literals;

constexpr magic_entry magic_table[] = {
    {"\x1F\x8B"sv, "gzip-compressed data", "gzip -dc"},
    {"\x28\xB5\x2F\xFD"sv, "zstd-compressed data", "zstd -dc"},
    {"\xFD"
     "7zXZ\x00"sv,
     "xz-compressed data", "xz -dc"},
    {"BZh"sv, "bzip2-compressed data", "bzip2 -dc"},
    {"PK\x03\x04"sv, "a zip archive", "unzip -p"},
    {"PK\x05\x06"sv, "an empty zip archive", nullptr},
    {"\x89PNG\r\n\x1A\n"sv, "a PNG image", nullptr},
    {"\xFF\xD8\xFF"sv, "a JPEG image", nullptr},
    {"GIF8"sv, "a GIF image", nullptr},
    {"%PDF-"sv, "a PDF document", nullptr},
    {"CDF\x01"sv, "a netCDF file", nullptr},
    {"CDF\x02"sv, "a netCDF file", nullptr},
    {"CDF\x05"sv, "a netCDF file", nullptr},
    {"\x89HDF\r\n\x1A\n"sv, "a netCDF-4 (HDF5) file", nullptr},
    {"\xFF\xFE"sv, "UTF-16 text", nullptr},
    {"\xFE\xFF"sv, "UTF-16 text", nullptr},
};

// Texts that corvex_series and corvex_export write or read beside the
// snapshot file, known by their first line.
struct text_kind {
  std::string_view start;
  const char* what;
};

constexpr text_kind text_kinds[] = {
    {"day,box_1,"sv, "a CSV table such as corvex_export csv writes"},
    {"day,kind,slot,"sv, "a CSV table such as corvex_export csv --long writes"},
    {"kind,slot,name"sv, "a list of names such as corvex_export names --csv writes"},
    {"kind,slot,units,long_name"sv, "a side file of units and labels"},
    {"Day    box_1"sv, "a table such as corvex_series writes"},
    {"<?xml"sv, "an XML document"},
    {"<svg"sv, "an SVG image"},
    {"<!DOCTYPE"sv, "an HTML document"},
    {"<html"sv, "an HTML document"},
    {"netcdf "sv, "a netCDF text dump"},
};

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// bzip2 data goes on from "BZh" with its block size, a digit 1 to 9.
bool matches(std::string_view head, const magic_entry& m) {
  if (!starts_with(head, m.magic)) return false;
  if (m.magic != "BZh") return true;
  return head.size() > 3 && head[3] >= '1' && head[3] <= '9';
}

// A shell word for the path: as it is when that is safe, else quoted.
std::string shell_word(const std::string& path) {
  constexpr std::string_view plain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-/+:,@%";
  if (!path.empty() && path.find_first_not_of(plain) == std::string::npos) return path;
  return "\"" + path + "\"";
}

std::string compressed(const magic_entry& m, const std::string& path, const std::string& command) {
  const std::string pipe = std::string(m.decompress) + " " +
                           (path == "-" ? std::string("FILE") : shell_word(path)) +
                           " | corvex_export " + command + " ... -";
  if (std::string_view(m.decompress).substr(0, 5) == "unzip") {
    return std::string("It is ") + m.what + ": take the snapshot file out of it, for example " +
           pipe;
  }
  return std::string("It is ") + m.what + ": decompress it into corvex_export's standard input, " +
         "for example " + pipe;
}

// A byte that text does not hold: control bytes other than tab, line ends,
// form feed and the old end-of-file mark (0x1A).
bool binary_byte(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A;
}

// The first line without blanks before it or a byte-order mark.
std::string_view first_line(std::string_view head) {
  if (starts_with(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
  const std::size_t start = head.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  head.remove_prefix(start);
  return head.substr(0, head.find_first_of("\r\n"));
}

std::string sniff_text(std::string_view head) {
  const std::string_view line = first_line(head);
  for (const text_kind& kind : text_kinds) {
    if (starts_with(line, kind.start)) {
      return std::string("It is ") + kind.what + ", not a snapshot file.";
    }
  }
  if (head.size() == sniff_length && head.find_first_of("\r\n") == std::string_view::npos) {
    return "Its first " + std::to_string(sniff_length) +
           " bytes hold no line end: a snapshot file is text in lines.";
  }
  return "";
}

}  // namespace

std::string sniff_snapshot(std::string_view head, const std::string& path,
                           const std::string& command) {
  if (head.empty()) return "It is empty.";
  for (const magic_entry& m : magic_table) {
    if (!matches(head, m)) continue;
    if (m.decompress != nullptr) return compressed(m, path, command);
    return std::string("It is ") + m.what + ", not a snapshot file.";
  }
  for (std::size_t i = 0; i < head.size(); ++i) {
    const auto c = static_cast<unsigned char>(head[i]);
    if (c == 0) return "It is not a text file: byte " + std::to_string(i + 1) + " is a NUL byte.";
    if (binary_byte(c)) {
      return "It is not a text file: byte " + std::to_string(i + 1) + " is a control byte.";
    }
  }
  return sniff_text(head);
}

bool read_file_head(const std::string& path, std::string* head) {
  head->clear();
  if (path == "-") return false;
  const os_handle file = os_open(path.c_str(), OS_ACCESS_READ, OS_OPEN_EXISTING);
  if (file == invalid_os_handle) return false;
  char buffer[sniff_length];
  bool read = true;
  while (head->size() < sniff_length) {
    const std::int64_t count = os_read(file, buffer, sniff_length - head->size());
    if (count <= 0) {
      read = count == 0;
      break;
    }
    head->append(buffer, static_cast<std::size_t>(count));
  }
  os_close(file);
  return read;
}

}  // namespace corvex
