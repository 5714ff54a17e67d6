// `numconv fixed D`, `numconv exp D`, `numconv free`: each line of standard
// input is a binary32 bit pattern as 8 hexadecimal digits; each result is one
// line: the digits of format_f with d = D and no width limit; the digits of
// format_fixed 'E' with d = D, a blank and q; the digits of format_free, a
// blank and k. Infinities and NaNs give "+Inf", "-Inf" and "NaN", as printed.
#include "numconv/digits.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "tools/numconv_probe/probe.h"

namespace {

constexpr int max_digits = 1000;  // bounds the text of format_f: 40 + D digits

// Results collect here and go to standard output through the platform
// module's standard handle, so that lines end with LF alone on every platform.
struct output_buffer {
  char bytes[1 << 16];
  std::size_t used = 0;
};

output_buffer out;

// Writes the queued bytes; false on failure.
bool flush_out() {
  const corvex::os_handle handle = corvex::os_std_handle(corvex::OS_STDOUT);
  for (std::size_t done = 0; done < out.used;) {
    const std::int64_t n = corvex::os_write(handle, out.bytes + done, out.used - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  out.used = 0;
  return true;
}

// Queues one line: `text` and its LF (texts are far shorter than the buffer).
void put_line(const char* text) {
  const std::size_t n = std::strlen(text);
  if (out.used + n + 1 > sizeof out.bytes) flush_out();
  std::memcpy(out.bytes + out.used, text, n);
  out.used += n;
  out.bytes[out.used++] = '\n';
}

enum probe_kind { PROBE_FIXED, PROBE_EXP, PROBE_FREE };

// The count D from the command line: digits only, within min..max_digits.
bool parse_count(int argc, char** argv, int min, int& d) {
  if (argc != 1 || argv[0][0] == '\0' || std::strspn(argv[0], "0123456789") != std::strlen(argv[0]))
    return false;
  d = std::atoi(argv[0]);
  return std::strlen(argv[0]) <= 4 && d >= min && d <= max_digits;
}

// The pattern of a line of exactly 8 hexadecimal digits (CR LF or LF removed).
bool parse_pattern(char* line, std::uint32_t& bits) {
  std::size_t n = std::strcspn(line, "\r\n");
  line[n] = '\0';
  if (n != 8 || std::strspn(line, "0123456789abcdefABCDEF") != 8) return false;
  bits = static_cast<std::uint32_t>(std::strtoul(line, nullptr, 16));
  return true;
}

const char* non_finite_text(std::uint32_t bits) {
  if (((bits >> 23) & 0xFF) != 0xFF) return nullptr;
  if ((bits & 0x7FFFFF) != 0) return "NaN";
  return (bits >> 31) != 0 ? "-Inf" : "+Inf";
}

void write_result(probe_kind kind, int d, std::uint32_t bits) {
  static char digits[max_digits + 64];
  if (const char* text = non_finite_text(bits)) {
    put_line(text);
    return;
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  if (kind == PROBE_FIXED) {
    corvex::format_f(digits, &value, 4, d, 0);
    put_line(digits);
    return;
  }
  int exponent = 0;
  if (kind == PROBE_EXP) {
    corvex::format_fixed('E', digits, &value, 4, d, &exponent);
  } else {
    exponent = corvex::format_free(digits, &value, 4);
  }
  static char line[max_digits + 80];
  std::snprintf(line, sizeof line, "%s %d", digits, exponent);
  put_line(line);
}

int run(probe_kind kind, int d) {
  char line[256];
  long number = 0;
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    ++number;
    std::uint32_t bits = 0;
    if (!parse_pattern(line, bits)) {
      flush_out();
      std::fprintf(stderr, "numconv: line %ld: not 8 hexadecimal digits\n", number);
      return 2;
    }
    write_result(kind, d, bits);
  }
  return std::ferror(stdin) != 0 || !flush_out() ? 1 : 0;
}

int usage(const char* mode, const char* range) {
  std::fprintf(stderr, "usage: numconv %s  (D from %s; bit patterns on standard input)\n", mode,
               range);
  return 2;
}

}  // namespace

int probe_fixed(int argc, char** argv) {
  int d = 0;
  if (!parse_count(argc, argv, 0, d)) return usage("fixed D", "0 to 1000");
  return run(PROBE_FIXED, d);
}

int probe_exp(int argc, char** argv) {
  int d = 0;
  if (!parse_count(argc, argv, 1, d)) return usage("exp D", "1 to 1000");
  return run(PROBE_EXP, d);
}

int probe_free(int argc, char**) {
  if (argc != 0) return usage("free", "none");
  return run(PROBE_FREE, 0);
}
