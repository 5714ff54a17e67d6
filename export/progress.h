// The progress line of a long run: on a terminal only, for a file larger than
// 64 MB, at most four updates a second, erased at the end.
#pragma once

#include <cstdint>

namespace corvex {

// Starts showing progress through a file of `size` bytes (-1: unknown, which
// shows none), unless `quiet` or standard error is not a terminal.
void progress_start(std::int64_t size, bool quiet);

// The position reached in the file; updates the line when it is due.
void progress_at(std::int64_t position);

// Erases the line, before any other message and at the end of the run.
void progress_clear();

}  // namespace corvex
