// The format parser and walk, on arbitrary format texts and item lists.
//
// Input: the format text, a NUL byte, one byte per item (its type and size or
// value), a NUL byte, then the bytes of a file to read. Each input drives a
// formatted WRITE of the items to a file, a formatted READ of that file, and
// two formatted READs of the given bytes, all under the fuzzed format. A
// malformed format, a type mismatch or a bad field is a fatal stop, which
// ends that part of the input.
//
// Formats whose repeat counts and widths multiply past a million are skipped:
// they are valid, but walking them takes longer than a fuzzer waits.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "recio/statement.h"

namespace {

using corvex::fuzz::item;
using corvex::fuzz::statement_shape;

constexpr std::size_t max_format = 512;
constexpr std::size_t max_items = 32;
constexpr double max_work = 1e6;

constexpr std::int32_t write_unit = 20;
constexpr std::int32_t read_unit = 21;
constexpr char written_name[] = "format_written.dat";
constexpr char input_name[] = "format_input.dat";

// Values that reach every branch of the F and E edits.
const float interesting_reals[] = {
    0.0f,
    -0.0f,
    1.5f,
    -3.75f,
    0.125f,
    0.375f,
    9.996f,
    9.9996f,
    1e-20f,
    -1e-5f,
    12345.0f,
    1.2e6f,
    3.4028235e38f,
    -3.4028235e38f,
    1.4e-45f,
    0.5f,
    99999.99f,
    -12345.67f,
    1e10f,
    1.0f / 3.0f,
    __builtin_inff(),
    -__builtin_inff(),
    __builtin_nanf(""),
};
constexpr std::size_t real_count = sizeof interesting_reals / sizeof interesting_reals[0];

struct items_in_play {
  item items[max_items];
  float reals[max_items];
  std::int32_t integers[max_items];
  char texts[max_items][64];
  int count = 0;
};

// Items from their shape bytes: the low two bits choose the type.
void make_items(const std::uint8_t* shape, std::size_t n, items_in_play* play) {
  play->count = 0;
  for (std::size_t i = 0; i < n && i < max_items; ++i) {
    const int k = play->count++;
    const std::uint8_t b = shape[i];
    switch (b & 3) {
      case 0:
      case 3:
        play->reals[k] = interesting_reals[(b >> 2) % real_count];
        play->items[k] = {corvex::TYPE_REAL, &play->reals[k], 4};
        break;
      case 1: {
        const int length = 1 + (b >> 2) % 40;
        for (int c = 0; c < length; ++c) play->texts[k][c] = static_cast<char>('a' + (c + b) % 26);
        play->items[k] = {corvex::TYPE_CHARACTER, play->texts[k], length};
        break;
      }
      default:
        play->integers[k] = b;
        play->items[k] = {corvex::TYPE_INTEGER, &play->integers[k], 4};
        break;
    }
  }
}

// An upper bound of the work of walking the format: the product of all its
// numbers (blanks inside numbers are skipped, as the lexer does).
bool affordable(const std::string& format) {
  double work = 1;
  double number = 0;
  bool in_number = false;
  for (char c : format) {
    if (c == ' ' || c == '\t') continue;
    if (c >= '0' && c <= '9') {
      number = number * 10 + (c - '0');
      in_number = true;
      if (number > max_work) return false;
      continue;
    }
    if (in_number && number > 1) work *= number;
    if (work > max_work) return false;
    number = 0;
    in_number = false;
  }
  if (in_number && number > 1) work *= number;
  return work <= max_work;
}

struct format_case {
  std::string format;
  items_in_play play;
  const char* read_name = nullptr;
};

statement_shape shape_for(const format_case& c, int line, std::int32_t unit, bool write) {
  return {line, unit, write, c.format.data(), static_cast<std::int32_t>(c.format.size()), false};
}

void write_body(void* context) {
  auto* c = static_cast<format_case*>(context);
  corvex::fuzz::open_file(write_unit, written_name, "unknown", 10);
  corvex::fuzz::transfer_statement(shape_for(*c, 11, write_unit, true), c->play.items,
                                   c->play.count);
  corvex::fuzz::close_file(write_unit, 12);
}

void read_body(void* context) {
  auto* c = static_cast<format_case*>(context);
  corvex::fuzz::open_file(read_unit, c->read_name, "old", 20);
  corvex::fuzz::transfer_statement(shape_for(*c, 21, read_unit, false), c->play.items,
                                   c->play.count);
  corvex::fuzz::transfer_statement(shape_for(*c, 22, read_unit, false), c->play.items,
                                   c->play.count);
  corvex::fuzz::close_file(read_unit, 23);
}

void read_file(format_case* c, const char* name) {
  c->read_name = name;
  corvex::fuzz::fresh_runtime();
  corvex::fuzz::run_guarded(read_body, c);
}

// A completed WRITE leaves whole records, each ended by CR LF, when neither the
// items nor the format's quoted texts hold a CR or LF themselves.
void check_written(const std::string& format) {
  if (format.find_first_of("\r\n") != std::string::npos) return;
  std::FILE* f = std::fopen(written_name, "rb");
  if (f == nullptr) return;
  std::string bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool cr_ok = bytes[i] != '\r' || (i + 1 < bytes.size() && bytes[i + 1] == '\n');
    const bool lf_ok = bytes[i] != '\n' || (i > 0 && bytes[i - 1] == '\r');
    if (!cr_ok || !lf_ok) {
      std::fprintf(stderr, "fuzz_format: a written record is not ended by CR LF\n");
      std::abort();
    }
  }
  if (!bytes.empty() && bytes.back() != '\n') {
    std::fprintf(stderr, "fuzz_format: the written file ends inside a record\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvex::fuzz::work_dir();
  static format_case c;
  const auto* end = data + size;
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::uint8_t* format_end = nul != nullptr ? nul : end;
  c.format.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(format_end - data));
  if (c.format.size() > max_format || !affordable(c.format)) return -1;
  const std::uint8_t* shape = format_end < end ? format_end + 1 : end;
  const auto* shape_nul = static_cast<const std::uint8_t*>(
      std::memchr(shape, 0, static_cast<std::size_t>(end - shape)));
  const std::uint8_t* shape_end = shape_nul != nullptr ? shape_nul : end;
  const std::uint8_t* input = shape_end < end ? shape_end + 1 : end;
  static const std::uint8_t default_spec[] = {0x10, 0x05, 0x30};
  if (nul == nullptr) {
    make_items(default_spec, sizeof default_spec, &c.play);
  } else {
    make_items(shape, static_cast<std::size_t>(shape_end - shape), &c.play);
  }
  unlink(written_name);
  corvex::fuzz::fresh_runtime();
  if (corvex::fuzz::run_guarded(write_body, &c) == -1) check_written(c.format);
  read_file(&c, written_name);
  corvex::fuzz::put_file(input_name, input, static_cast<std::size_t>(end - input));
  read_file(&c, input_name);
  return 0;
}
