/*
 * Plays a scripted conversation with a child process on Windows: it waits until standard output
 * shows a step's text, writes the reply to standard input and moves on to the next step. Two
 * reader threads drain standard output and standard error into one locked record, while the
 * calling thread searches that record and sleeps on its condition variable. One deadline covers
 * all the steps and the wait for the exit. The readers are joined before the collected texts are
 * copied, so that copy needs no lock.
 */
#ifdef _WIN32

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/dialogue.h"
#include "tests/support/start_windows.h"

namespace corvex::support {

namespace {

using clock = std::chrono::steady_clock;

// What the readers have collected, shared with the thread that plays the steps.
struct collected {
  std::mutex lock;
  std::condition_variable grew;
  std::string out;
  std::string err;
  bool out_ended = false;
};

// Loops until ReadFile fails, as it does once the last write handle of the pipe is closed, and
// then closes the read end itself.
void read_into(HANDLE from_child, collected& c, std::string collected::*sink, bool ends_out) {
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(from_child, chunk, sizeof chunk, &n, nullptr) && n > 0) {
    std::lock_guard<std::mutex> hold(c.lock);
    (c.*sink).append(chunk, n);
    c.grew.notify_all();
  }
  CloseHandle(from_child);
  // This last notification wakes a waiter whose text can no longer come; without it the waiter
  // would sleep until the deadline.
  std::lock_guard<std::mutex> hold(c.lock);
  if (ends_out) c.out_ended = true;
  c.grew.notify_all();
}

// Waits until standard output holds `text` at or after `from`; returns the
// position after it, or npos on a time-out or when output ended without it.
std::size_t wait_for(collected& c, const std::string& text, std::size_t from,
                     clock::time_point deadline) {
  std::unique_lock<std::mutex> hold(c.lock);
  std::size_t at = std::string::npos;
  // Each wake searches again from `from`, not from the new chunk, so a text split over two chunks
  // is still found.
  c.grew.wait_until(hold, deadline, [&] {
    at = c.out.find(text, from);
    return at != std::string::npos || c.out_ended;
  });
  return at == std::string::npos ? at : at + text.size();
}

// A pipe whose parent end is not inherited by the program.
bool make_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
  // Both ends start out inheritable. If the child also held the write end of its own input,
  // closing the parent's end would not give it an end of file.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  return SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0) != 0;
}

struct child_process {
  PROCESS_INFORMATION info{};
  HANDLE to_child = nullptr;
  HANDLE from_out = nullptr;
  HANDLE from_err = nullptr;
};

bool start(const std::string& program, const std::string& directory, child_process& child) {
  HANDLE in_read = nullptr, out_write = nullptr, err_write = nullptr;
  if (!make_pipe(in_read, child.to_child, true) || !make_pipe(child.from_out, out_write, false) ||
      !make_pipe(child.from_err, err_write, false)) {
    return false;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  const bool started = start_child(program, "\"" + program + "\"", directory, startup, child.info);
  // The child has its own copies now. A write end left open here would keep the readers from ever
  // seeing the end of their pipes.
  CloseHandle(in_read);
  CloseHandle(out_write);
  CloseHandle(err_write);
  return started;
}

}  // namespace

run_result run_dialogue(const std::string& program, const std::string& directory,
                        const std::vector<dialogue_step>& steps, int timeout_seconds) {
  run_result result;
  child_process child;
  if (!start(program, directory, child)) {
    result.abnormal = "cannot start the program";
    return result;
  }
  collected c;
  std::thread out_reader(read_into, child.from_out, std::ref(c), &collected::out, true);
  std::thread err_reader(read_into, child.from_err, std::ref(c), &collected::err, false);
  const auto deadline = clock::now() + std::chrono::seconds(timeout_seconds);
  std::size_t matched = 0;
  for (const dialogue_step& step : steps) {
    matched = wait_for(c, step.wait_for, matched, deadline);
    if (matched == std::string::npos) {
      result.abnormal = "never shown: " + step.wait_for;
      break;
    }
    DWORD n = 0;
    const DWORD size = static_cast<DWORD>(step.reply.size());
    // A failed write leaves `abnormal` empty, so a program that stopped reading early is still
    // judged by its exit.
    if (!WriteFile(child.to_child, step.reply.data(), size, &n, nullptr)) break;
  }
  CloseHandle(child.to_child);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
  // Past the deadline the count is negative and would turn into a huge unsigned wait; zero only
  // polls.
  const DWORD wait_ms = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
  const bool ended =
      result.abnormal.empty() && WaitForSingleObject(child.info.hProcess, wait_ms) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(child.info.hProcess, 1);
    WaitForSingleObject(child.info.hProcess, INFINITE);
    if (result.abnormal.empty()) result.abnormal = "timed out";
  }
  out_reader.join();
  err_reader.join();
  DWORD code = 0;
  if (ended && GetExitCodeProcess(child.info.hProcess, &code))
    result.status = static_cast<int>(code);
  CloseHandle(child.info.hProcess);
  CloseHandle(child.info.hThread);
  result.out = c.out;
  result.err = c.err;
  return result;
}

}  // namespace corvex::support

#endif  // _WIN32
