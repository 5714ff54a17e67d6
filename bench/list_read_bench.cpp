// List-directed REAL input (scanner plus conversion) against std::from_chars<float>
// on the same snapshot-style tokens, in the same run. A third benchmark times
// convert_real alone on the same texts, so the scanner's share can be read off;
// the same READ of items whose values are not kept shows what the check alone
// costs, and that READ on each way of checking compares the ways.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "numconv/convert.h"
#include "recio/list_read.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace {

constexpr int token_count = 4096;
constexpr std::int32_t bench_unit = 10;

// Values as a snapshot file holds them: exponent forms and fixed-point forms,
// over many magnitudes, some negative, one blank before each.
std::vector<std::string> snapshot_tokens() {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> unit_value(0.0, 1.0);
  std::uniform_int_distribution<int> scale(-12, 12);
  const char* const layouts[] = {"%.4E", "%.4E", "%.6E", "%.3E", "%.4f", "%.2f"};
  std::vector<std::string> tokens;
  char text[64];
  for (int i = 0; i < token_count; ++i) {
    double value = unit_value(random) * std::pow(10.0, i % 6 < 4 ? scale(random) : 2);
    if (i % 4 == 3) value = -value;
    std::snprintf(text, sizeof text, layouts[i % 6], value);
    tokens.emplace_back(text);
  }
  return tokens;
}

const std::vector<std::string>& tokens() {
  static const std::vector<std::string> set = snapshot_tokens();
  return set;
}

// The tokens as one record, each preceded by a blank.
std::string token_record() {
  std::string record;
  for (const std::string& token : tokens()) record += " " + token;
  return record;
}

std::int32_t unit_number = bench_unit;

// Connects the bench unit to a file holding the token record, and begins a
// list-directed READ on it; the statement stays open for the benchmark.
void begin_list_read() {
  static bool started = false;
  if (!started) {
    corvex::runtime_start();
    started = true;
  }
  const std::string path = "/tmp/corvex_list_read_bench.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const std::string record = token_record() + "\n";
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);

  corvex::ioparm_block* p = corvex::get_ioparm();
  corvex::filename = "corvex_list_read_bench";
  p->unit = &unit_number;
  p->unit_kind = 4;
  p->file = path.c_str();
  p->file_len = static_cast<std::int32_t>(path.size());
  p->status = "old";
  p->status_len = 3;
  corvex::st_open();

  p = corvex::get_ioparm();
  corvex::filename = "corvex_list_read_bench";
  p->unit = &unit_number;
  p->unit_kind = 4;
  p->list_format = 1;
  corvex::st_read();
}

void end_list_read() {
  corvex::st_read_done();
  corvex::ioparm_block* p = corvex::get_ioparm();
  p->unit = &unit_number;
  p->unit_kind = 4;
  corvex::st_close();
}

void BM_list_read_real(benchmark::State& state) {
  begin_list_read();
  float value = 0;
  int left = token_count;
  for (auto _ : state) {
    if (left == 0) {
      // Back to the start of the record: the statement's first item again.
      corvex::current_unit->record_pos = 0;
      corvex::ioparm->first_item = 1;
      left = token_count;
    }
    corvex::transfer_real(&value, 4);
    benchmark::DoNotOptimize(value);
    --left;
  }
  end_list_read();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_list_read_real);

void BM_from_chars(benchmark::State& state) {
  const std::vector<std::string>& set = tokens();
  std::size_t i = 0;
  float value = 0;
  for (auto _ : state) {
    const std::string& token = set[i];
    std::from_chars(token.data(), token.data() + token.size(), value);
    benchmark::DoNotOptimize(value);
    i = i + 1 == set.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_from_chars);

void BM_convert_real(benchmark::State& state) {
  const std::vector<std::string>& set = tokens();
  std::size_t i = 0;
  float value = 0;
  for (auto _ : state) {
    corvex::convert_real(&value, set[i].c_str(), 4);
    benchmark::DoNotOptimize(value);
    i = i + 1 == set.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_convert_real);

// The four ways over the whole token set in alternation, each batch timed on
// its own, so that all meet the same load of the machine; the fastest batch of
// each way gives its cost per token, and `ratio` is list read over from_chars.
// `unused_ns` is the same READ of items whose values are not kept.
void BM_list_read_over_from_chars(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const std::vector<std::string>& set = tokens();
  begin_list_read();
  double best_list = 1e30;
  double best_from_chars = 1e30;
  double best_convert = 1e30;
  double best_unused = 1e30;
  float value = 0;
  for (auto _ : state) {
    corvex::current_unit->record_pos = 0;
    corvex::ioparm->first_item = 1;
    const auto start = clock::now();
    for (int i = 0; i < token_count; ++i) {
      corvex::transfer_real(&value, 4);
      benchmark::DoNotOptimize(value);
    }
    const auto middle = clock::now();
    for (const std::string& token : set) {
      std::from_chars(token.data(), token.data() + token.size(), value);
      benchmark::DoNotOptimize(value);
    }
    const auto after_from_chars = clock::now();
    for (const std::string& token : set) {
      corvex::convert_real(&value, token.c_str(), 4);
      benchmark::DoNotOptimize(value);
    }
    const auto stop = clock::now();
    corvex::current_unit->record_pos = 0;
    corvex::ioparm->first_item = 1;
    const auto unused_start = clock::now();
    corvex::transfer_unused_reals(token_count, 4);
    const auto unused_stop = clock::now();
    best_unused = std::min(
        best_unused, std::chrono::duration<double, std::nano>(unused_stop - unused_start).count());
    best_list =
        std::min(best_list, std::chrono::duration<double, std::nano>(middle - start).count());
    best_from_chars =
        std::min(best_from_chars,
                 std::chrono::duration<double, std::nano>(after_from_chars - middle).count());
    best_convert = std::min(
        best_convert, std::chrono::duration<double, std::nano>(stop - after_from_chars).count());
  }
  end_list_read();
  state.counters["list_ns"] = best_list / token_count;
  state.counters["from_chars_ns"] = best_from_chars / token_count;
  state.counters["convert_real_ns"] = best_convert / token_count;
  state.counters["unused_ns"] = best_unused / token_count;
  state.counters["ratio"] = best_list / best_from_chars;
}
BENCHMARK(BM_list_read_over_from_chars);

// The READ of items whose values are not kept on each way of checking them
// (item by item, SSE2, AVX2), the whole token record a batch; a way
// the processor does not offer is reported as skipped.
void BM_unused_reals_by_path(benchmark::State& state) {
  const corvex::unkept_check_path widest = corvex::unkept_path();
  const auto path = static_cast<corvex::unkept_check_path>(state.range(0));
  if (!corvex::use_unkept_path(path)) {
    state.SkipWithError("not offered by this processor");
    return;
  }
  begin_list_read();
  for (auto _ : state) {
    corvex::current_unit->record_pos = 0;
    corvex::ioparm->first_item = 1;
    corvex::transfer_unused_reals(token_count, 4);
  }
  end_list_read();
  corvex::use_unkept_path(widest);
  state.SetItemsProcessed(state.iterations() * token_count);
}
BENCHMARK(BM_unused_reals_by_path)
    ->Arg(corvex::UNKEPT_ITEMWISE)
    ->Arg(corvex::UNKEPT_SSE2)
    ->Arg(corvex::UNKEPT_AVX2);

}  // namespace
