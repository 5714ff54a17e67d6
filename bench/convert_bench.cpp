// convert_real against std::from_chars<float> on the same tokens, in the same run.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numconv/convert.h"

namespace {

using token_list = std::vector<std::string>;

// Numbers as a snapshot file holds them: 5 to 9 significant digits, fixed
// point or with an exponent, some negative.
token_list snapshot_tokens() {
  // The fixed seed gives the same token set on every run of a build, so timings of separate runs
  // can be compared.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> scale(-8, 8);
  const char* const layouts[] = {"%.7f", "%.2E", "%.1f", "%.6E", "%.4f", "%.8E"};
  token_list tokens;
  char text[64];
  for (int i = 0; i < 4096; ++i) {
    // The layout follows i % 6, so these factors are tied to layouts: "%.7f" and "%.6E" get values
    // up to 1000, and only "%.2E" gets the extra power of ten from 1e-8 to 1e8. The sign follows i
    // % 4, so negative values are spread over several layouts.
    double value = unit(random) * (i % 3 == 0 ? 1000.0 : 1.0);
    if (i % 6 == 1) value *= std::pow(10.0, scale(random));
    if (i % 4 == 3) value = -value;
    std::snprintf(text, sizeof text, layouts[i % 6], value);
    tokens.emplace_back(text);
  }
  return tokens;
}

// Texts of hundreds of digits, and texts within a few digits of a binary32
// midpoint (the exact step decides those).
token_list long_tokens() {
  std::mt19937_64 random(7);
  token_list tokens;
  char text[512];
  for (int i = 0; i < 256; ++i) {
    std::string digits = "0.";
    for (int k = 0; k < 300; ++k) digits += static_cast<char>('0' + random() % 10);
    // The exponent runs from -30 to 29, which keeps these 300-digit values inside the binary32
    // range.
    tokens.push_back(digits + "e" + std::to_string(static_cast<int>(random() % 60) - 30));
    // The sum lies between 0x00800000 and 0x7F7FFFFF, the bit patterns of the positive normal
    // floats, so zero, subnormals, infinity and NaN never occur as the lower neighbour.
    const auto bits = static_cast<std::uint32_t>(random() % 0x7F000000u) + 0x00800000u;
    float low = 0;
    std::memcpy(&low, &bits, sizeof low);
    // The sum of two adjacent floats needs only 25 significant bits, so the double holds the
    // midpoint exactly.
    const double midpoint = (static_cast<double>(low) + std::nextafter(low, 2 * low)) / 2;
    // A midpoint here has fewer than 141 significant decimal digits, so this text is its exact
    // value, padded with zeros.
    std::snprintf(text, sizeof text, "%.140e", midpoint);
    std::string near(text);
    // For even i the digits added before the exponent put the text just above the midpoint, so it
    // must round up; for odd i it stays an exact tie.
    near.insert(near.find('e'), i % 2 == 0 ? "0000000000000000000001" : "");
    tokens.push_back(near);
  }
  return tokens;
}

// Built on the first call and then shared, so both converters get identical tokens. The call is
// evaluated as an argument, before the timed loop starts.
const token_list& snapshot_set() {
  static const token_list tokens = snapshot_tokens();
  return tokens;
}

const token_list& long_set() {
  static const token_list tokens = long_tokens();
  return tokens;
}

// One iteration converts the whole set, so a reported time covers all its tokens; the item count
// gives the rate per token.
void run_convert_real(benchmark::State& state, const token_list& tokens) {
  for (auto _ : state) {
    for (const std::string& token : tokens) {
      float value;
      corvex::convert_real(&value, token.c_str(), 4);
      // Without this the compiler could drop a conversion whose result nobody reads.
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tokens.size()));
}

void run_from_chars(benchmark::State& state, const token_list& tokens) {
  for (auto _ : state) {
    for (const std::string& token : tokens) {
      float value;
      // The end of the token is passed in, whereas convert_real gets only a pointer to
      // NUL-terminated text.
      std::from_chars(token.data(), token.data() + token.size(), value);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tokens.size()));
}

void snapshot_convert_real(benchmark::State& state) {
  run_convert_real(state, snapshot_set());
}
void snapshot_from_chars(benchmark::State& state) {
  run_from_chars(state, snapshot_set());
}
void long_convert_real(benchmark::State& state) {
  run_convert_real(state, long_set());
}
void long_from_chars(benchmark::State& state) {
  run_from_chars(state, long_set());
}

// Each converter stands next to its baseline on the same set, so the two results appear as
// neighbours.
BENCHMARK(snapshot_convert_real);
BENCHMARK(snapshot_from_chars);
BENCHMARK(long_convert_real);
BENCHMARK(long_from_chars);

}  // namespace
