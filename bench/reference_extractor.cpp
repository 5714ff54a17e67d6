// A hand-written extractor used only as a speed yardstick for whole runs: it
// walks the ordinary layout of a snapshot file with none of the record I/O
// layer's rules (no statements, no list-directed scanning, no error
// diagnostics), parses every value with std::from_chars<float> and writes the
// same two tables with the C library's formatting (not byte for byte the
// system's). Any file that leaves the ordinary layout ends it with status 1.
//
// Usage (in a directory holding kpr_snp.opt): reference_extractor WATER SEDIMENT
// where WATER (1 to 28) and SEDIMENT (1 to 20) count the variable groups of a
// block in file order.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int preamble_records = 326;
constexpr int head_records = 9;
constexpr int middle_records = 3;
constexpr int water_groups = 28;
constexpr int sediment_groups = 20;
constexpr int water_boxes = 30;
constexpr int sediment_boxes = 10;

// Lines of the snapshot file, read in large blocks.
struct line_reader {
  std::FILE* file = nullptr;
  char buffer[1 << 18];
  std::size_t length = 0;
  std::size_t position = 0;
  bool at_end = false;
};

line_reader input;

// The next line without its LF (and CR); false at the end of the file.
bool next_line(const char*& text, std::size_t& n) {
  for (;;) {
    const char* start = input.buffer + input.position;
    const std::size_t available = input.length - input.position;
    if (const void* lf = std::memchr(start, '\n', available)) {
      n = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
      input.position += n + 1;
      if (n > 0 && start[n - 1] == '\r') --n;
      text = start;
      return true;
    }
    if (input.at_end) {
      if (available == 0) return false;
      n = available;
      input.position = input.length;
      text = start;
      return true;
    }
    if (available == sizeof input.buffer) return false;  // a line longer than the buffer
    std::memmove(input.buffer, start, available);
    input.length = available;
    input.position = 0;
    const std::size_t got =
        std::fread(input.buffer + input.length, 1, sizeof input.buffer - available, input.file);
    if (got == 0) input.at_end = true;
    input.length += got;
  }
}

[[noreturn]] void layout_error() {
  std::fputs("reference_extractor: not the ordinary snapshot layout\n", stderr);
  std::exit(1);
}

void skip_lines(int count) {
  const char* text;
  std::size_t n;
  for (int i = 0; i < count; ++i) {
    if (!next_line(text, n)) layout_error();
  }
}

// Reads `count` blank-separated values, over as many lines as they take.
void read_values(float* values, int count) {
  int k = 0;
  while (k < count) {
    const char* text;
    std::size_t n;
    if (!next_line(text, n)) layout_error();
    const char* p = text;
    const char* const end = text + n;
    while (k < count) {
      while (p < end && (*p == ' ' || *p == ',')) ++p;
      if (p == end) break;
      if (*p == '+') ++p;
      const std::from_chars_result r = std::from_chars(p, end, values[k]);
      if (r.ec != std::errc{}) layout_error();
      p = r.ptr;
      ++k;
    }
  }
}

float read_day() {
  skip_lines(1);
  const char* text;
  std::size_t n;
  if (!next_line(text, n) || n < 26) layout_error();
  const char* p = text + 25;
  const char* const end = text + (n < 33 ? n : 33);
  while (p < end && *p == ' ') ++p;
  float day = 0;
  if (std::from_chars(p, end, day).ec != std::errc{}) layout_error();
  return day;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: reference_extractor WATER SEDIMENT\n", stderr);
    return 2;
  }
  const int water_group = std::atoi(argv[1]);
  const int sediment_group = std::atoi(argv[2]);
  if (water_group < 1 || water_group > water_groups || sediment_group < 1 ||
      sediment_group > sediment_groups) {
    std::fputs("reference_extractor: group out of range\n", stderr);
    return 2;
  }
  input.file = std::fopen("kpr_snp.opt", "rb");
  std::FILE* water = std::fopen("reference.wqopt", "wb");
  std::FILE* sediment = std::fopen("reference.sedopt", "wb");
  if (input.file == nullptr || water == nullptr || sediment == nullptr) {
    std::perror("reference_extractor");
    return 2;
  }
  static float water_values[water_groups][water_boxes];
  static float sediment_values[sediment_groups][sediment_boxes];
  skip_lines(preamble_records);
  for (;;) {
    const char* text;
    std::size_t n;
    if (!next_line(text, n)) break;  // the file ends at the head of a block
    skip_lines(head_records - 1);
    const float day = read_day();
    std::printf(" %g\r\n", static_cast<double>(day));
    skip_lines(middle_records);
    for (auto& group : water_values) {
      skip_lines(3);
      read_values(group, water_boxes);
    }
    for (auto& group : sediment_values) {
      skip_lines(3);
      read_values(group, sediment_boxes);
    }
    std::fprintf(water, "%10.2f", static_cast<double>(day));
    for (float v : water_values[water_group - 1])
      std::fprintf(water, "%10.4f", static_cast<double>(v));
    std::fputs("\r\n", water);
    std::fprintf(sediment, "%10.2f", static_cast<double>(day));
    for (float v : sediment_values[sediment_group - 1]) {
      std::fprintf(sediment, "%10.3E", static_cast<double>(v));
    }
    std::fputs("\r\n", sediment);
  }
  return std::fclose(water) == 0 && std::fclose(sediment) == 0 ? 0 : 2;
}
