// `numconv parse`: each line of standard input is a decimal text handed to
// convert_real as it stands (without its LF, or CR LF); each result is written
// as the 8 upper-case hexadecimal digits of its binary32 pattern on a line.
// The bytes go through the platform module's standard handles, so that the
// output ends its lines with LF alone on every platform.
#include <cstdint>
#include <cstring>
#include <string>

#include "numconv/convert.h"
#include "platform/platform.h"
#include "tools/numconv_probe/probe.h"

namespace {

constexpr std::size_t chunk_size = 1 << 16;

struct output_buffer {
  char bytes[chunk_size];
  std::size_t used = 0;
};

// Writes the queued bytes to standard output; false on failure.
bool flush(output_buffer& out) {
  const corvex::os_handle handle = corvex::os_std_handle(corvex::OS_STDOUT);
  for (std::size_t done = 0; done < out.used;) {
    const std::int64_t n = corvex::os_write(handle, out.bytes + done, out.used - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  out.used = 0;
  return true;
}

// Converts one line (its LF already removed) and queues the result.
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

// Splits a block of input into lines, converting each completed one; the
// unfinished rest stays in `line`.
bool take_block(const char* p, const char* end, std::string& line, output_buffer& out) {
  while (p < end) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    line.append(p, lf != nullptr ? lf : end);
    if (lf == nullptr) return true;
    if (!emit(line, out)) return false;
    p = lf + 1;
  }
  return true;
}

}  // namespace

int probe_parse(int, char**) {
  static char input[chunk_size];
  static output_buffer out;
  const corvex::os_handle handle = corvex::os_std_handle(corvex::OS_STDIN);
  std::string line;
  std::int64_t got = 0;
  while ((got = corvex::os_read(handle, input, sizeof input)) > 0) {
    if (!take_block(input, input + got, line, out)) return 1;
  }
  if (got < 0) return 1;
  if (!line.empty() && !emit(line, out)) return 1;
  return flush(out) ? 0 : 1;
}
