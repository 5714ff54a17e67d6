// `numconv parse`: each line of standard input is a decimal text handed to
// convert_real as it stands (without its LF, or CR LF); each result is written
// as the 8 upper-case hexadecimal digits of its binary32 pattern on a line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "numconv/convert.h"
#include "tools/numconv_probe/probe.h"

namespace {

constexpr std::size_t chunk_size = 1 << 16;

struct output_buffer {
  char bytes[chunk_size];
  std::size_t used = 0;
};

bool flush(output_buffer& out) {
  const bool ok = std::fwrite(out.bytes, 1, out.used, stdout) == out.used;
  out.used = 0;
  return ok;
}

// Converts one line (its terminator already removed) and queues the result.
bool emit(std::string& line, output_buffer& out) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::uint32_t bits = 0;
  corvex::convert_real(&bits, line.c_str(), 4);
  if (out.used + 9 > chunk_size && !flush(out)) return false;
  static constexpr char hex[] = "0123456789ABCDEF";
  for (int i = 0; i < 8; ++i) out.bytes[out.used++] = hex[(bits >> (28 - 4 * i)) & 15];
  out.bytes[out.used++] = '\n';
  line.clear();
  return true;
}

}  // namespace

int probe_parse(int, char**) {
  static char input[chunk_size];
  static output_buffer out;
  std::string line;
  std::size_t got = 0;
  while ((got = std::fread(input, 1, sizeof input, stdin)) > 0) {
    const char* p = input;
    const char* end = input + got;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
      line.append(p, lf != nullptr ? lf : end);
      if (lf == nullptr) break;
      if (!emit(line, out)) return 1;
      p = lf + 1;
    }
  }
  if (!line.empty() && !emit(line, out)) return 1;
  if (!flush(out) || std::ferror(stdin) != 0 || std::fflush(stdout) != 0) return 1;
  return 0;
}
