// The digit generators against the C++ and C libraries on the same values, in
// the same run: format_free against std::to_chars(float) in exponent form (the
// shortest digits and their exponent), put_shortest_text (the shortest text of
// data files, written into the caller's buffer) against std::to_chars(float)
// (the same text), format_f against snprintf("%.*f") and format_fixed against
// snprintf("%.*e") of the widened value. Values as a snapshot holds them:
// magnitudes 1e-4 to 1e5, some negative.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "numconv/digits.h"
#include "numconv/shortest_text.h"

namespace {

// A power of two: the index wraps by a mask, not by a division, so that the
// loop around each call costs little beside it.
constexpr std::size_t value_count = 4096;

const std::vector<float>& snapshot_values() {
  static const std::vector<float> values = [] {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> exponent(-4.0, 5.0);
    std::vector<float> v;
    for (std::size_t i = 0; i < value_count; ++i) {
      const double magnitude = std::pow(10.0, exponent(random));
      v.push_back(static_cast<float>(i % 5 == 4 ? -magnitude : magnitude));
    }
    return v;
  }();
  return values;
}

template <typename Generate>
void run(benchmark::State& state, Generate generate) {
  const std::vector<float>& values = snapshot_values();
  char buffer[128];
  std::size_t i = 0;
  for (auto _ : state) {
    generate(buffer, values[i]);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
    i = (i + 1) & (value_count - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_format_free(benchmark::State& state) {
  run(state, [](char* b, float v) { benchmark::DoNotOptimize(corvex::format_free(b, &v, 4)); });
}
void BM_to_chars_shortest(benchmark::State& state) {
  run(state, [](char* b, float v) {
    benchmark::DoNotOptimize(std::to_chars(b, b + 64, v, std::chars_format::scientific));
  });
}

void BM_put_shortest_text(benchmark::State& state) {
  run(state, [](char* b, float v) { benchmark::DoNotOptimize(corvex::put_shortest_text(b, v)); });
}
void BM_to_chars_plain(benchmark::State& state) {
  run(state, [](char* b, float v) { benchmark::DoNotOptimize(std::to_chars(b, b + 64, v)); });
}

void BM_format_f(benchmark::State& state) {
  const int d = static_cast<int>(state.range(0));
  run(state,
      [d](char* b, float v) { benchmark::DoNotOptimize(corvex::format_f(b, &v, 4, d, 10)); });
}
void BM_snprintf_f(benchmark::State& state) {
  const int d = static_cast<int>(state.range(0));
  run(state, [d](char* b, float v) {
    benchmark::DoNotOptimize(std::snprintf(b, 128, "%.*f", d, static_cast<double>(v)));
  });
}

void BM_format_fixed(benchmark::State& state) {
  const int d = static_cast<int>(state.range(0));
  run(state, [d](char* b, float v) {
    int q = 0;
    benchmark::DoNotOptimize(corvex::format_fixed('E', b, &v, 4, d, &q));
  });
}
void BM_snprintf_e(benchmark::State& state) {
  const int d = static_cast<int>(state.range(0));
  run(state, [d](char* b, float v) {
    benchmark::DoNotOptimize(std::snprintf(b, 128, "%.*e", d - 1, static_cast<double>(v)));
  });
}

BENCHMARK(BM_format_free);
BENCHMARK(BM_to_chars_shortest);
BENCHMARK(BM_put_shortest_text);
BENCHMARK(BM_to_chars_plain);
BENCHMARK(BM_format_f)->Arg(2)->Arg(4);
BENCHMARK(BM_snprintf_f)->Arg(2)->Arg(4);
BENCHMARK(BM_format_fixed)->Arg(3);
BENCHMARK(BM_snprintf_e)->Arg(3);

}  // namespace
