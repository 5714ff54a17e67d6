// snapgen: writes a conforming snapshot file, deterministic for a seed.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/snapgen/snapgen.h"

namespace corvex::snapgen {
namespace {

const char usage[] =
    "usage: snapgen [options]\n"
    "  -o FILE                    output file (default kpr_snp.opt)\n"
    "  --seed N                   seed of the values (default 1)\n"
    "  --blocks N                 snapshot blocks (default 3)\n"
    "  --size N[k|M|G]            blocks until the file reaches about N bytes\n"
    "  --water-per-record N       values per record in water-column groups (1-30, default 10)\n"
    "  --sediment-per-record N    values per record in sediment groups (1-10, default 10)\n"
    "  --style S                  fixed, exponent, negative, long, mix or realistic\n"
    "                             (default fixed)\n"
    "  --blank-records            blank records where the reads pass over them\n"
    "  --quoted                   quoted head tokens that run over two records\n"
    "  --list-forms               repeat counts, null values and slashes in value reads\n"
    "  --lf                       LF line ends (default CR LF)\n"
    "  --tail N                   non-blank records after the last block (default 0)\n"
    "  --tail-blank N             blank records at the very end (default 0)\n"
    "  --first-day-tenths N       the first day in tenths (default 10: day 1.0)\n"
    "  --day-step-tenths N        day step in tenths (default 5)\n";

// Accepts decimal digits with at most one suffix letter after them: "64k" stops at 'k', takes
// scale 1000 and gives 64000. Signs and leading blanks fail, because from_chars takes neither for
// an unsigned value. Another letter leaves scale at 0, which both zeroes `value` and makes the
// result false.
bool parse_number(const char* text, std::uint64_t& value) {
  const char* end = text + std::strlen(text);
  auto [rest, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || rest == text) return false;
  if (rest == end) return true;
  if (rest + 1 != end) return false;
  const std::uint64_t scale = *rest == 'k'   ? 1000ull
                              : *rest == 'M' ? 1000000ull
                              : *rest == 'G' ? 1000000000ull
                                             : 0ull;
  value *= scale;
  return scale != 0;
}

// Matches the whole name, case included, and leaves `style` as it was when nothing matches. The
// option word "long" maps to long_digits, since `long` is a keyword and cannot name an enumerator.
bool parse_style(const char* text, value_style& style) {
  static const struct {
    const char* name;
    value_style style;
  } styles[] = {{"fixed", value_style::fixed},       {"exponent", value_style::exponent},
                {"negative", value_style::negative}, {"long", value_style::long_digits},
                {"mix", value_style::mix},           {"realistic", value_style::realistic}};
  for (const auto& s : styles)
    if (std::strcmp(text, s.name) == 0) {
      style = s.style;
      return true;
    }
  return false;
}

// Options without a value.
bool set_flag(const std::string& arg, options& opts) {
  if (arg == "--blank-records")
    opts.blank_records = true;
  else if (arg == "--quoted")
    opts.quoted_items = true;
  else if (arg == "--list-forms")
    opts.list_forms = true;
  else if (arg == "--lf")
    opts.crlf = false;
  else
    return false;
  return true;
}

// Options that take a number.
bool set_number(const std::string& arg, std::uint64_t v, options& opts) {
  const int n = static_cast<int>(v);
  if (arg == "--seed")
    opts.seed = v;
  else if (arg == "--blocks")
    opts.blocks = n;
  else if (arg == "--size")
    opts.target_bytes = v;
  else if (arg == "--water-per-record")
    opts.water_per_record = n;
  else if (arg == "--sediment-per-record")
    opts.sediment_per_record = n;
  else if (arg == "--tail")
    opts.tail_records = n;
  else if (arg == "--tail-blank")
    opts.tail_blank_records = n;
  else if (arg == "--first-day-tenths")
    opts.first_day_tenths = n;
  else if (arg == "--day-step-tenths")
    opts.day_step_tenths = n;
  else
    return false;
  return true;
}

// Walks the arguments left to right, so a repeated option keeps its last value. On failure `opts`
// and `path` may already hold the options read so far.
bool parse_arguments(int argc, char** argv, options& opts, std::string& path) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Flags go first because they take no value. Whatever is left consumes the next argument, so a
    // flag missing from set_flag would swallow its neighbour.
    if (set_flag(arg, opts)) continue;
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    std::uint64_t number = 0;
    // These two options take text and must be matched before parse_number, which would reject a
    // file name or a style name. An unknown option fails later, in set_number.
    if (arg == "-o")
      path = value;
    else if (arg == "--style") {
      if (!parse_style(value, opts.style)) return false;
    } else if (!parse_number(value, number) || !set_number(arg, number, opts)) {
      return false;
    }
  }
  // Checked once after the loop, so the order of the options does not matter. The upper limits
  // equal water_boxes and sediment_boxes, the number of values in a group.
  return opts.water_per_record >= 1 && opts.water_per_record <= 30 &&
         opts.sediment_per_record >= 1 && opts.sediment_per_record <= 10;
}

}  // namespace
}  // namespace corvex::snapgen

int main(int argc, char** argv) {
  using namespace corvex::snapgen;
  options opts;
  std::string path = "kpr_snp.opt";
  // Exit status 2 means that the arguments were rejected and nothing was written; 1 means that
  // generate_file failed.
  if (!parse_arguments(argc, argv, opts, path)) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::uint64_t bytes = 0;
  // No overrides and no sink: here only the file is wanted, not the values of its blocks.
  if (!generate_file(path, opts, {}, nullptr, &bytes)) {
    std::fprintf(stderr, "snapgen: cannot write %s\n", path.c_str());
    return 1;
  }
  // `bytes` counts everything generated, line ends included. The message goes to standard error,
  // which leaves standard output empty.
  std::fprintf(stderr, "snapgen: wrote %llu bytes to %s\n", static_cast<unsigned long long>(bytes),
               path.c_str());
  return 0;
}
