/*
 * Runs the program from a forked intermediate process and returns its output with its peak memory,
 * and also writes files that contain one very long record. The extra process is needed because
 * RUSAGE_CHILDREN covers all children waited for, and there the program is the only one. It sends
 * a fixed-size header, then the output bytes, then the error bytes through a pipe, and
 * run_measured reads them in the same order.
 */
#ifndef _WIN32

#include "tests/support/peak_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace corvex::support {

namespace {

// What the measuring process sends back.
struct measurement {
  int status;
  long long peak_rss;
  std::size_t out_size;
  std::size_t err_size;
};

// Loops because a pipe may deliver fewer bytes than asked for; false when the stream ends or fails
// before `size` bytes have come.
bool read_all(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

[[noreturn]] void measure_in_child(int fd, const scratch_dir& dir, const std::string& answers) {
  const run_result r = run_program(CORVEX_SERIES_BIN, {}, dir.path(), answers);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const measurement m{r.abnormal.empty() ? r.status : -1,
                      static_cast<long long>(usage.ru_maxrss) * 1024, r.out.size(), r.err.size()};
  write_all(fd, &m, sizeof m);
  write_all(fd, r.out.data(), r.out.size());
  write_all(fd, r.err.data(), r.err.size());
  // Skips the exit handlers and stdio buffers inherited from the test process, which belong to the
  // parent.
  _exit(0);
}

}  // namespace

measured_run run_measured(const scratch_dir& dir, const std::string& answers) {
  measured_run run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  // Pending stdio output is flushed before the fork, so that the child holds no second copy of it.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    measure_in_child(fds[1], dir, answers);
  }
  close(fds[1]);
  measurement m{};
  if (child > 0 && read_all(fds[0], &m, sizeof m)) {
    run.result.status = m.status;
    run.peak_rss = m.peak_rss;
    run.result.out.resize(m.out_size);
    run.result.err.resize(m.err_size);
    read_all(fds[0], run.result.out.data(), m.out_size);
    read_all(fds[0], run.result.err.data(), m.err_size);
  }
  close(fds[0]);
  // Waits only after reading: a child blocked on a full pipe would never end.
  if (child > 0) waitpid(child, nullptr, 0);
  return run;
}

bool write_with_long_record(const std::string& path, const std::vector<std::string>& records,
                            std::size_t index, std::size_t length, char fill) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const std::string chunk(1u << 20, fill);
  bool ok = true;
  for (std::size_t i = 0; i < records.size() && ok; ++i) {
    if (i == index) {
      // Goes out in pieces of at most 1 MiB: a length of 2500000 is written as 1048576, 1048576
      // and 402848 bytes.
      for (std::size_t left = length; left > 0 && ok;) {
        const std::size_t n = left < chunk.size() ? left : chunk.size();
        ok = std::fwrite(chunk.data(), 1, n, f) == n;
        left -= n;
      }
    } else {
      ok = std::fwrite(records[i].data(), 1, records[i].size(), f) == records[i].size();
    }
    ok = ok && std::fwrite("\r\n", 1, 2, f) == 2;
  }
  return std::fclose(f) == 0 && ok;
}

}  // namespace corvex::support

#endif  // _WIN32
