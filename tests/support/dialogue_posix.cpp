/*
 * Starts a program with its three standard streams on pipes and plays a list of prompts and
 * replies against it. run_dialogue alternates between collecting output until the next prompt
 * appears and writing the reply, then closes the program's input, drains both outputs and reaps
 * the process. One deadline covers the waits for output. The helpers share the pipe ends through
 * child_process, where -1 marks an end that is closed.
 */
#ifndef _WIN32

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tests/support/dialogue.h"

namespace corvex::support {

namespace {

using clock = std::chrono::steady_clock;

struct child_process {
  pid_t pid = -1;
  int to_child = -1;
  int from_out = -1;
  int from_err = -1;
};

// Resetting to -1 makes a second call harmless and lets poll skip the entry, since it ignores
// negative descriptors.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool start(const std::string& program, const std::string& directory, child_process& child) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return false;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep in[1], or its own copy of the writing end would keep its input from
    // ever ending.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  // With the parent's copies of the writing ends closed, read can return 0 once the child is gone.
  close(out[1]);
  close(err[1]);
  child.to_child = in[1];
  child.from_out = out[0];
  child.from_err = err[0];
  return child.pid > 0;
}

// Reads what is ready on both output pipes, waiting until the deadline at most.
// False when the deadline has passed.
bool read_some(child_process& child, run_result& result, clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
  if (left <= 0) return false;
  pollfd fds[2] = {{child.from_out, POLLIN, 0}, {child.from_err, POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  int* ends[2] = {&child.from_out, &child.from_err};
  std::string* sinks[2] = {&result.out, &result.err};
  char chunk[4096];
  for (int i = 0; i < 2; ++i) {
    if (*ends[i] < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t n = read(*ends[i], chunk, sizeof chunk);
    if (n > 0) sinks[i]->append(chunk, static_cast<std::size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR)) close_fd(*ends[i]);
  }
  return true;
}

// Waits until standard output holds `text` at or after `from`; returns the
// position after it, or npos on a time-out or when output ended without it.
std::size_t wait_for(child_process& child, run_result& result, const std::string& text,
                     std::size_t from, clock::time_point deadline) {
  for (;;) {
    const std::size_t at = result.out.find(text, from);
    if (at != std::string::npos) return at + text.size();
    if (child.from_out < 0 || !read_some(child, result, deadline)) return std::string::npos;
  }
}

}  // namespace

run_result run_dialogue(const std::string& program, const std::string& directory,
                        const std::vector<dialogue_step>& steps, int timeout_seconds) {
  run_result result;
  // Without this, a reply to a program that has already exited would kill the test process; now
  // write returns -1 and the loop stops.
  signal(SIGPIPE, SIG_IGN);
  child_process child;
  if (!start(program, directory, child)) {
    result.abnormal = "cannot start the program";
    return result;
  }
  const auto deadline = clock::now() + std::chrono::seconds(timeout_seconds);
  std::size_t matched = 0;
  for (const dialogue_step& step : steps) {
    // The search resumes after the last match, so two steps that both wait for "?" need two
    // question marks.
    matched = wait_for(child, result, step.wait_for, matched, deadline);
    if (matched == std::string::npos) {
      result.abnormal = "never shown: " + step.wait_for;
      break;
    }
    if (write(child.to_child, step.reply.data(), step.reply.size()) < 0) break;
  }
  close_fd(child.to_child);
  while (result.abnormal.empty() && (child.from_out >= 0 || child.from_err >= 0)) {
    if (!read_some(child, result, deadline)) result.abnormal = "timed out";
  }
  // Must come before waitpid, which has no time limit and would hang on a program that is still
  // running.
  if (!result.abnormal.empty()) kill(child.pid, SIGKILL);
  close_fd(child.from_out);
  close_fd(child.from_err);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace corvex::support

#endif  // _WIN32
