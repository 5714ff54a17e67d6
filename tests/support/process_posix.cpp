/*
 * Starts a program with its standard streams on three pipes, feeds it and collects its output at
 * the same time, and reports how it ended. run_program forks; exec_child turns the copy into the
 * program, while the parent closes the child's pipe ends and lets pump move the bytes until both
 * outputs close or time runs out. Then the child is waited for and record_end fills in the result.
 * A descriptor of -1 means closed: poll ignores it and close_fd skips it.
 */
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "tests/support/process.h"

namespace corvex::support {

namespace {

struct pipe_pair {
  int read_end = -1;
  int write_end = -1;
};

bool make_pipe(pipe_pair& p) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  p.read_end = fds[0];
  p.write_end = fds[1];
  return true;
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// In the child: wire the pipes to the standard streams, enter the directory, run the program.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args,
                             const std::string& directory, pipe_pair& in, pipe_pair& out,
                             pipe_pair& err) {
  // An ignored signal stays ignored across execv, so the default that run_program replaced is
  // restored for the program.
  signal(SIGPIPE, SIG_DFL);
  dup2(in.read_end, 0);
  dup2(out.write_end, 1);
  dup2(err.write_end, 2);
  // The copies on 0, 1 and 2 remain. If the child kept in.write_end, its own standard input would
  // never reach its end.
  for (int fd :
       {in.read_end, in.write_end, out.read_end, out.write_end, err.read_end, err.write_end})
    close(fd);
  // _exit leaves the test process's exit handlers and buffers alone. The codes 126 (directory) and
  // 127 (start) reach the caller as ordinary exit statuses.
  if (chdir(directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  const char text[] = "run_program: cannot start the program\n";
  (void)!write(2, text, sizeof text - 1);
  _exit(127);
}

// Moves bytes between the parent's pipe ends until both output pipes close or
// the deadline passes. Returns false on time-out.
bool pump(int& to_child, int& from_out, int& from_err, const std::string& input, run_result& result,
          std::chrono::steady_clock::time_point deadline) {
  std::size_t sent = 0;
  char chunk[65536];
  while (from_out >= 0 || from_err >= 0) {
    // Closing the pipe is what ends the program's input; with an empty input this happens in the
    // first round, before any write.
    if (to_child >= 0 && sent == input.size()) close_fd(to_child);
    pollfd fds[3] = {{to_child, POLLOUT, 0}, {from_out, POLLIN, 0}, {from_err, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Checked in every round, so a program that keeps writing cannot outlast the deadline.
    if (left.count() <= 0) return false;
    if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    if (to_child >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(to_child, input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      // A program that has closed its input makes the write fail with EPIPE. The rest of the input
      // is dropped, but its output is still collected.
      if (n < 0 && errno != EAGAIN && errno != EINTR) close_fd(to_child);
    }
    int* readers[2] = {&from_out, &from_err};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts as readable, because the read that returns 0 is what closes this end and
      // lets the loop finish.
      if (*readers[i] < 0 || (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = read(*readers[i], chunk, sizeof chunk);
      if (n > 0) sinks[i]->append(chunk, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) close_fd(*readers[i]);
    }
  }
  close_fd(to_child);
  return true;
}

void record_end(int wait_status, run_result& result) {
  if (WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.abnormal = std::string("killed by signal ") + strsignal(WTERMSIG(wait_status));
  }
}

}  // namespace

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, const std::string& input,
                       int timeout_seconds) {
  run_result result;
  // A program that stops reading its input must not take the test down with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  pipe_pair in, out, err;
  if (!make_pipe(in) || !make_pipe(out) || !make_pipe(err)) {
    result.abnormal = "no pipes";
    return result;
  }
  const pid_t child = fork();
  if (child == 0) exec_child(program, args, directory, in, out, err);
  close_fd(in.read_end);
  close_fd(out.write_end);
  close_fd(err.write_end);
  // With a blocking write, a large input could stall pump while the program itself waits for its
  // full output pipe to be emptied.
  fcntl(in.write_end, F_SETFL, O_NONBLOCK);
  if (child < 0) {
    result.abnormal = "fork failed";
    close_fd(in.write_end);
    close_fd(out.read_end);
    close_fd(err.read_end);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  const bool finished = pump(in.write_end, out.read_end, err.read_end, input, result, deadline);
  if (!finished) {
    // Killed before the wait below, which would otherwise last as long as the program does.
    kill(child, SIGKILL);
    close_fd(in.write_end);
    close_fd(out.read_end);
    close_fd(err.read_end);
  }
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  record_end(wait_status, result);
  // Replaces the "killed by signal" text that record_end derives from the SIGKILL sent above.
  if (!finished) result.abnormal = "timed out";
  return result;
}

}  // namespace corvex::support

#endif  // _WIN32
