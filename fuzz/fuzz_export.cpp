// corvex_export against corvex_series on arbitrary snapshot files.
//
// Input: a flag byte, then the snapshot file's bytes. Flag bits 0 and 1 pick
// the variables (and the console answers of corvex_series): slots 1 and 1;
// every slot; a water-column slot by name and sediment slot 20; slots 36 and
// 7 in the long form. Bit 2 puts a preamble of 326 one-letter records in front
// of the file; bit 3 adds --allow-truncated.
//
// Both programs run on the same file. The export must end normally exactly
// when corvex_series does (or, with --allow-truncated, also when the file
// ends inside a block), write as many rows as corvex_series, and report any
// other end in one line whose FILE:LINE:COLUMN lies inside the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef CORVEX_FUZZ_HOOKS
#include <sys/wait.h>
#endif

#include "diag/diag.h"
#include "export/command_line.h"
#include "export/job.h"
#include "export/run.h"
#include "extract/run.h"
#include "fuzz/harness.h"

namespace {

using namespace corvex;

constexpr char snapshot_name[] = "kpr_snp.opt";

struct variable_choice {
  const char* answers;
  std::vector<std::string> water;
  std::vector<std::string> sediment;
  bool long_form;
  const char* water_table;  // the export's file whose rows are counted
};

const variable_choice choices[] = {
    {"1\n1\n", {"1"}, {"1"}, false, "water_01.csv"},
    {"36\n20\n", {"all"}, {"all"}, false, "water_36.csv"},
    {"3\n20\n", {"wc_variable_3"}, {"20"}, false, "water_03.csv"},
    {"36\n7\n", {"36"}, {"7"}, true, "series.csv"},
};

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "fuzz_export: %s\n", what.c_str());
  std::abort();
}

std::size_t count_of(const std::string& text, char c) {
  std::size_t n = 0;
  for (char t : text) n += t == c ? 1 : 0;
  return n;
}

void series_body(void*) {
  extraction_run();
  memory_done();
  runtime_stop();
  sys_exit(EXIT_NORMAL);
}

void export_body(void* job) {
  run_export(*static_cast<export_job*>(job));
}

// Runs a program's body with standard error going to `err_file`; returns its
// exit status. Fuzz builds return from the body's stop; elsewhere the body
// runs in a process of its own.
int run_program_body(void (*body)(void*), void* context, const char* err_file) {
  std::fflush(stderr);
  // Standard error may be closed (the fuzzer closes it with -close_fd_mask).
  const int saved = dup(2);
  const int err = open(err_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (err != 2) {
    dup2(err, 2);
    close(err);
  }
#ifdef CORVEX_FUZZ_HOOKS
  corvex::fuzz::fresh_runtime();
  int status = corvex::fuzz::run_guarded(body, context);
  set_failure_hook(nullptr);
  if (status < 0) status = 0;
#else
  int status = -1;
  const pid_t child = fork();
  if (child == 0) {
    corvex::fuzz::fresh_runtime();
    body(context);
    _exit(0);
  }
  int wait_status = 0;
  if (waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
    status = WEXITSTATUS(wait_status);
#endif
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  } else {
    close(2);
  }
  return status;
}

// The line and column of "corvex_export: FILE:LINE:COLUMN: ..." lie in the file.
void check_place(const std::string& err, const std::string& snapshot) {
  const std::string head = std::string("corvex_export: ") + snapshot_name + ":";
  if (err.rfind(head, 0) != 0 || count_of(err, '\n') != 1) finding("a malformed message: " + err);
  long line = 0;
  long column = 0;
  if (std::sscanf(err.c_str() + head.size(), "%ld:%ld: ", &line, &column) != 2)
    finding("a message without LINE:COLUMN: " + err);
  std::size_t start = 0;
  for (long l = 1; l < line; ++l) {
    start = snapshot.find('\n', start);
    if (start == std::string::npos) finding("a line past the end of the file: " + err);
    ++start;
  }
  std::size_t end = snapshot.find('\n', start);
  if (end == std::string::npos) end = snapshot.size();
  if (column < 1 || static_cast<std::size_t>(column) > end - start + 1)
    finding("a column outside its line: " + err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvex::fuzz::work_dir();
  if (size == 0) return 0;
  const variable_choice& choice = choices[data[0] & 3];
  const bool allow_truncated = (data[0] & 8) != 0;
  std::string snapshot;
  if ((data[0] & 4) != 0) {
    for (int r = 0; r < 326; ++r) snapshot += "p\n";
  }
  snapshot.append(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const char* name : {"corvex_series.wqopt", "corvex_series.sedopt", choice.water_table})
    unlink(name);
  corvex::fuzz::put_file(snapshot_name, reinterpret_cast<const std::uint8_t*>(snapshot.data()),
                         snapshot.size());
  corvex::fuzz::set_console_input(reinterpret_cast<const std::uint8_t*>(choice.answers),
                                  std::strlen(choice.answers));

  const int series = run_program_body(series_body, nullptr, "series_err.txt");
  const std::size_t series_rows = count_of(corvex::fuzz::file_bytes("corvex_series.wqopt"), '\n');

  std::vector<std::string> args = {"corvex_export", "-q", "csv"};
  for (const std::string& list : choice.water) args.insert(args.end(), {"-w", list});
  for (const std::string& list : choice.sediment) args.insert(args.end(), {"-s", list});
  if (choice.long_form) args.push_back("--long");
  if (allow_truncated) args.push_back("--allow-truncated");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  export_job job;
  if (read_command_line(static_cast<int>(argv.size()), argv.data(), job) >= 0)
    finding("the command line was not taken as a job");
  const int exported = run_program_body(export_body, &job, "export_err.txt");
  const std::string err = corvex::fuzz::file_bytes("export_err.txt");

  // A name that the file's first block does not give is the user's error.
  if (exported == 2 && choice.water[0] == "wc_variable_3") return 0;
  if (exported != 0 && exported != 1)
    finding("the export ended with status " + std::to_string(exported) + ": " + err);
  if (exported == 1) check_place(err, snapshot);
  const bool series_ended_inside =
      corvex::fuzz::file_bytes("series_err.txt").find("Corvex runtime error: End of file") !=
      std::string::npos;
  if ((series == 0) != (exported == 0) &&
      !(allow_truncated && series_ended_inside && exported == 0))
    finding("corvex_series ended with " + std::to_string(series) + ", the export with " +
            std::to_string(exported) + ": " + err);
  if (exported == 0 && series_rows > 0) {
    const std::size_t rows = count_of(corvex::fuzz::file_bytes(choice.water_table), '\n');
    const std::size_t per_block = choice.long_form ? 30 + 10 : 1;  // long: a row per box
    if (rows != 1 + (series_rows - 1) * per_block)
      finding("the export wrote " + std::to_string(rows) + " lines, corvex_series " +
              std::to_string(series_rows));
  }
  return 0;
}
