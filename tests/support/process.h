// Running a built program in a directory with given standard input, capturing
// what it writes and how it ends.
#pragma once

#include <string>
#include <vector>

namespace corvex::support {

struct run_result {
  int status = -1;       // the exit status; -1 when the program did not end by exiting
  std::string out;       // everything written to standard output
  std::string err;       // everything written to standard error
  std::string abnormal;  // empty, or how the program ended otherwise (signal, time-out, no start)
};

// Runs `program` with `args` in the working directory `directory`, with
// `input` as its whole standard input (then end of input). Waits at most
// `timeout_seconds`; a program still running then is killed.
run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, const std::string& input,
                       int timeout_seconds = 120);

}  // namespace corvex::support
