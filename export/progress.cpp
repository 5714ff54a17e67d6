/*
 * Draws one status line over itself on standard error. progress_start decides once whether this
 * run shows it and notes the start time; progress_at then redraws from the position it is given,
 * and progress_clear wipes what was drawn. They share file-level state, so there is one line per
 * process.
 */
#include "export/progress.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace corvex {

namespace {

using progress_clock = std::chrono::steady_clock;

constexpr std::int64_t least_size = 64LL * 1000 * 1000;
constexpr auto update_interval = std::chrono::milliseconds(250);

bool showing = false;
bool shown = false;
std::int64_t total = 0;
progress_clock::time_point started;
progress_clock::time_point next_update;

void put(const char* text) {
  os_write_stderr(text, std::strlen(text));
}

}  // namespace

void progress_start(std::int64_t size, bool quiet) {
  showing = !quiet && size > least_size && os_is_terminal(os_std_handle(OS_STDERR));
  total = size;
  started = progress_clock::now();
  next_update = started + update_interval;
}

// The rate is the mean since the start: 50 MB of 200 MB after 2 s gives 25%, 25.0 MB/s and 0:06
// left. The division by total is sound because showing implies a size above least_size.
void progress_at(std::int64_t position) {
  if (!showing) return;
  const progress_clock::time_point now = progress_clock::now();
  if (now < next_update) return;
  next_update = now + update_interval;
  const double seconds = std::chrono::duration<double>(now - started).count();
  const double rate = seconds > 0 ? static_cast<double>(position) / seconds : 0;
  const double left = rate > 0 ? static_cast<double>(total - position) / rate : 0;
  const auto left_seconds = static_cast<long>(left + 0.5);
  char line[96];
  std::snprintf(
      line, sizeof line, "\r%3d%%  %7.1f MB/s  %ld:%02ld left ",
      static_cast<int>(100.0 * static_cast<double>(position) / static_cast<double>(total)),
      rate / 1e6, left_seconds / 60, left_seconds % 60);
  put(line);
  shown = true;
}

void progress_clear() {
  if (!shown) return;
  put("\r                                        \r");
  shown = false;
}

}  // namespace corvex
