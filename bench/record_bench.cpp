// The record layer against plain byte handling of the same files, in the same
// run: reading records through READ statements against read(2) and memchr
// splitting, and writing 310-character rows through WRITE statements against
// stdio's fwrite.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "diag/diag.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace {

constexpr int record_count = 20000;
constexpr std::int32_t bench_unit = 10;
const char* const input_path = "/tmp/corvex_record_bench_in.txt";
const char* const output_path = "/tmp/corvex_record_bench_out.txt";

std::int32_t unit_number = bench_unit;

// Snapshot-style records: ten values of ten characters, CR LF terminated.
std::int64_t make_input() {
  std::string bytes;
  for (int i = 0; i < record_count; ++i) {
    for (int v = 0; v < 10; ++v) bytes += "  1.2345E-" + std::to_string(v % 10);
    bytes += "\r\n";
  }
  std::FILE* file = std::fopen(input_path, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return static_cast<std::int64_t>(bytes.size());
}

corvex::ioparm_block* begin(const char* source) {
  corvex::ioparm_block* p = corvex::get_ioparm();
  corvex::filename = source;
  p->unit = &unit_number;
  p->unit_kind = 4;
  return p;
}

void open_unit(const char* path, const char* status) {
  static bool started = false;
  if (!started) {
    corvex::runtime_start();
    started = true;
  }
  corvex::ioparm_block* p = begin("corvex_record_bench");
  p->file = path;
  p->file_len = static_cast<std::int32_t>(std::strlen(path));
  p->status = status;
  p->status_len = static_cast<std::int32_t>(std::strlen(status));
  corvex::st_open();
}

void close_unit() {
  begin("corvex_record_bench");
  corvex::st_close();
}

// Every record of the file, each by one READ without items.
void BM_read_records(benchmark::State& state) {
  const std::int64_t size = make_input();
  for (auto _ : state) {
    open_unit(input_path, "old");
    std::int64_t bytes = 0;
    for (int i = 0; i < record_count; ++i) {
      corvex::ioparm_block* p = begin("corvex_record_bench");
      p->end_branch = 1;
      corvex::st_read();
      bytes += corvex::current_unit->record_length;
      corvex::st_read_done();
    }
    benchmark::DoNotOptimize(bytes);
    close_unit();
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_read_records);

// Baseline: the same file read in 16,384-byte blocks and split at each LF.
void BM_split_lines_baseline(benchmark::State& state) {
  const std::int64_t size = make_input();
  static char buffer[16384];
  for (auto _ : state) {
    const int fd = open(input_path, O_RDONLY);
    std::int64_t lines = 0;
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
      const char* at = buffer;
      const char* end = buffer + count;
      while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr) {
        ++lines;
        ++at;
      }
    }
    close(fd);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_split_lines_baseline);

const std::string row(310, '7');

// 310-character rows, each by one WRITE that fills the record with write_block.
void BM_write_records(benchmark::State& state) {
  for (auto _ : state) {
    open_unit(output_path, "unknown");
    for (int i = 0; i < record_count; ++i) {
      begin("corvex_record_bench");
      corvex::st_write();
      std::memcpy(corvex::write_block(static_cast<std::int32_t>(row.size())), row.data(),
                  row.size());
      corvex::st_write_done();
    }
    close_unit();
  }
  state.SetBytesProcessed(state.iterations() * record_count * (row.size() + 2));
}
BENCHMARK(BM_write_records);

// Baseline: the same rows with their CR LF through stdio.
void BM_fwrite_baseline(benchmark::State& state) {
  const std::string line = row + "\r\n";
  for (auto _ : state) {
    std::FILE* file = std::fopen(output_path, "wb");
    for (int i = 0; i < record_count; ++i) std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * record_count *
                          static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_fwrite_baseline);

}  // namespace
