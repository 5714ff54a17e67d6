// Formatted statements: parsing a format per statement, and the rows of the
// result tables written under "(f10.2,30f10.4)" and "(f10.2,10e10.3)",
// against snprintf of the same fields as the baseline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "recio/format.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace {

using namespace corvex;

std::int32_t bench_unit = 0;

ioparm_block* begin(std::int32_t number) {
  ioparm_block* p = get_ioparm();
  filename = "corvex_series";
  line = 1;
  bench_unit = number;
  p->unit = &bench_unit;
  p->unit_kind = 4;
  return p;
}

// Values like those of a snapshot block: a spread of magnitudes and signs.
std::vector<float> row_values(int n) {
  std::vector<float> values;
  std::uint32_t state = 7;
  for (int i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    const float v = static_cast<float>(state % 2000000) / 997.0f;
    values.push_back((state & 1) != 0 ? -v : v);
  }
  return values;
}

void parse_format_text(benchmark::State& state, const char* format) {
  for (auto _ : state) {
    ioparm_block* p = get_ioparm();
    p->is_write = 1;
    p->format = format;
    p->format_len = static_cast<std::int32_t>(std::strlen(format));
    parse_format();
    benchmark::DoNotOptimize(p->format_root);
    free_fnodes();
    library_end();
  }
}
BENCHMARK_CAPTURE(parse_format_text, water_row, "(f10.2,30f10.4)");
BENCHMARK_CAPTURE(parse_format_text, day_read, "(/25x,f8.1)");

// Formatted WRITEs of one row each to a scratch file.
void start_once() {
  static bool started = false;
  if (!started) runtime_start();
  started = true;
}

void write_rows(benchmark::State& state, const char* format, int values) {
  start_once();
  const std::string path =
      (std::filesystem::temp_directory_path() / "corvex_format_bench.txt").string();
  ioparm_block* p = begin(30);
  p->file = path.c_str();
  p->file_len = static_cast<std::int32_t>(path.size());
  p->status = "replace";
  p->status_len = 7;
  st_open();
  std::vector<float> row = row_values(values);
  for (auto _ : state) {
    p = begin(30);
    p->format = format;
    p->format_len = static_cast<std::int32_t>(std::strlen(format));
    st_write();
    for (float& v : row) transfer_real(&v, 4);
    st_write_done();
  }
  begin(30);
  st_close();
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * values);
}
BENCHMARK_CAPTURE(write_rows, water_f10_4, "(f10.2,30f10.4)", 31);
BENCHMARK_CAPTURE(write_rows, sediment_e10_3, "(f10.2,10e10.3)", 11);

// Baseline: the same fields from the C library into a row buffer.
void snprintf_rows(benchmark::State& state, const char* conversion, int values) {
  std::vector<float> row = row_values(values);
  char buffer[512];
  for (auto _ : state) {
    int at = std::snprintf(buffer, sizeof buffer, "%10.2f", static_cast<double>(row[0]));
    for (int i = 1; i < values; ++i) {
      at += std::snprintf(buffer + at, sizeof buffer - static_cast<std::size_t>(at), conversion,
                          static_cast<double>(row[static_cast<std::size_t>(i)]));
    }
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations() * values);
}
BENCHMARK_CAPTURE(snprintf_rows, water_f10_4, "%10.4f", 31);
BENCHMARK_CAPTURE(snprintf_rows, sediment_e10_3, "%10.2e", 11);

}  // namespace
