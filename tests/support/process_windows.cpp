#ifdef _WIN32

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/start_windows.h"

namespace corvex::support {

namespace {

struct pipe_pair {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
};

void close_handle(HANDLE& handle) {
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

void close_pipe(pipe_pair& p) {
  close_handle(p.read_end);
  close_handle(p.write_end);
}

// A pipe whose `child_end` alone is inherited by the program started next.
bool make_pipe(pipe_pair& p, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&p.read_end, &p.write_end, &inherit, 0)) return false;
  HANDLE parent_end = child_reads ? p.write_end : p.read_end;
  return SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0) != 0;
}

// One argument quoted so that the program's start-up code splits it back out
// unchanged: backslashes double only in front of a quotation mark.
void append_quoted(std::string& line, const std::string& arg) {
  line += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

std::string command_line(const std::string& program, const std::vector<std::string>& args) {
  std::string line;
  append_quoted(line, program);
  for (const std::string& a : args) {
    line += ' ';
    append_quoted(line, a);
  }
  return line;
}

// Hands `input` to the program, then ends its input. A program that stops
// reading makes the write fail, which ends the hand-over early.
void feed(HANDLE to_child, const std::string& input) {
  std::size_t sent = 0;
  while (sent < input.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(input.size() - sent, 65536));
    if (!WriteFile(to_child, input.data() + sent, want, &n, nullptr) || n == 0) break;
    sent += n;
  }
  CloseHandle(to_child);
}

// Collects everything read from `from_child` until the program's end closes it.
void drain(HANDLE from_child, std::string& sink) {
  char chunk[65536];
  DWORD n = 0;
  while (ReadFile(from_child, chunk, sizeof chunk, &n, nullptr) && n > 0) sink.append(chunk, n);
  CloseHandle(from_child);
}

// Exit codes in the range of system status codes for errors mean the program
// was ended by an exception nobody handled.
void record_end(DWORD code, run_result& result) {
  if ((code & 0xC0000000u) == 0xC0000000u) {
    char text[64];
    std::snprintf(text, sizeof text, "ended by exception 0x%08lX",
                  static_cast<unsigned long>(code));
    result.abnormal = text;
    return;
  }
  result.status = static_cast<int>(code);
}

bool start(const std::string& program, const std::vector<std::string>& args,
           const std::string& directory, pipe_pair& in, pipe_pair& out, pipe_pair& err,
           PROCESS_INFORMATION& process) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read_end;
  startup.hStdOutput = out.write_end;
  startup.hStdError = err.write_end;
  return start_child(program, command_line(program, args), directory, startup, process);
}

}  // namespace

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, const std::string& input,
                       int timeout_seconds) {
  run_result result;
  pipe_pair in, out, err;
  if (!make_pipe(in, true) || !make_pipe(out, false) || !make_pipe(err, false)) {
    result.abnormal = "no pipes";
    close_pipe(in);
    close_pipe(out);
    close_pipe(err);
    return result;
  }
  PROCESS_INFORMATION process{};
  const bool started = start(program, args, directory, in, out, err, process);
  // Only the program keeps its ends: the pipes then close when it ends.
  close_handle(in.read_end);
  close_handle(out.write_end);
  close_handle(err.write_end);
  if (!started) {
    result.abnormal = "cannot start the program";
    close_pipe(in);
    close_pipe(out);
    close_pipe(err);
    return result;
  }
  std::thread feeder(feed, in.write_end, std::cref(input));
  std::thread err_reader(drain, err.read_end, std::ref(result.err));
  std::thread out_reader(drain, out.read_end, std::ref(result.out));
  const DWORD waited =
      WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout_seconds) * 1000u);
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  feeder.join();
  err_reader.join();
  out_reader.join();
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (waited == WAIT_OBJECT_0) {
    record_end(code, result);
  } else {
    result.abnormal = "timed out";
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return result;
}

}  // namespace corvex::support

#endif  // _WIN32
