// The whole extraction run on arbitrary console input and snapshot files.
//
// Input: the console text, a NUL byte, a flag byte, then the snapshot file's
// bytes. Flag bit 0 puts a preamble of 326 one-letter records in front of the
// file, so that short inputs reach the snapshot blocks; bit 1 leaves the
// snapshot file missing. An input without a NUL byte is a snapshot file read
// with the answers 1 and 1.
//
// Every run must end like the program: status 0 or a fatal stop with status 2
// (never an internal error, a failure during a stop or a processor
// exception), and the result tables that exist must hold their header row and
// then whole rows, CR LF ended, the same number in both.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/diag.h"
#include "extract/run.h"
#include "fuzz/harness.h"

namespace {

using namespace corvex;

constexpr char snapshot_name[] = "kpr_snp.opt";
constexpr char water_name[] = "corvex_series.wqopt";
constexpr char sediment_name[] = "corvex_series.sedopt";
constexpr std::size_t water_record = 312;
constexpr std::size_t sediment_record = 112;

void whole_run(void*) {
  extraction_run();
  memory_done();
  runtime_stop();
  sys_exit(EXIT_NORMAL);
}

[[noreturn]] void finding(const char* what, const std::string& table) {
  std::fprintf(stderr, "fuzz_run: %s (table of %zu bytes)\n", what, table.size());
  std::abort();
}

// Whole records of `size` bytes each, CR LF ended; returns the data rows.
std::size_t data_rows(const std::string& table, std::size_t size) {
  if (table.size() % size != 0 || table.empty()) finding("a table holds a partial row", table);
  for (std::size_t end = size; end <= table.size(); end += size) {
    if (table[end - 2] != '\r' || table[end - 1] != '\n') finding("a row without CR LF", table);
  }
  return table.size() / size - 1;
}

void check_tables() {
  bool water_exists = false;
  bool sediment_exists = false;
  const std::string water = corvex::fuzz::file_bytes(water_name, &water_exists);
  const std::string sediment = corvex::fuzz::file_bytes(sediment_name, &sediment_exists);
  // A stop before the header rows leaves a table empty (or missing).
  if (water.empty() || sediment.empty()) {
    if (!sediment.empty()) finding("a sediment table without a water-column table", sediment);
    return;
  }
  if (data_rows(water, water_record) != data_rows(sediment, sediment_record))
    finding("the tables hold different numbers of rows", water);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvex::fuzz::work_dir();
  static const std::uint8_t default_answers[] = {'1', '\n', '1', '\n'};
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::uint8_t* file = data;
  std::size_t file_size = size;
  bool preamble = false;
  bool missing = false;
  if (nul == nullptr) {
    corvex::fuzz::set_console_input(default_answers, sizeof default_answers);
  } else {
    corvex::fuzz::set_console_input(data, static_cast<std::size_t>(nul - data));
    file = nul + 1;
    file_size = size - static_cast<std::size_t>(file - data);
    if (file_size > 0) {
      preamble = (*file & 1) != 0;
      missing = (*file & 2) != 0;
      ++file;
      --file_size;
    }
  }
  unlink(water_name);
  unlink(sediment_name);
  unlink(snapshot_name);
  if (!missing) {
    std::string text;
    if (preamble) {
      for (int r = 0; r < 326; ++r) text += "p\n";
    }
    text.append(reinterpret_cast<const char*>(file), file_size);
    corvex::fuzz::put_file(snapshot_name, reinterpret_cast<const std::uint8_t*>(text.data()),
                           text.size());
  }
  corvex::fuzz::fresh_runtime();
  const int status = corvex::fuzz::run_guarded(whole_run, nullptr);
  if (status != EXIT_NORMAL && status != EXIT_RUNTIME && status != EXIT_MEMORY) {
    std::fprintf(stderr, "fuzz_run: the run ended with status %d\n", status);
    std::abort();
  }
  check_tables();
  return 0;
}
