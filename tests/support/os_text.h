// The operating system's own message texts for the failures that tests
// provoke, taken from the system itself, so that one expectation holds on
// every platform.
#pragma once

#include <cstdint>
#include <string>

namespace corvex::support {

enum class os_failure {
  not_found,     // a file that does not exist
  is_directory,  // a folder where a file is to be opened
  no_space,      // a device that takes no more bytes
  write_limit,   // a write beyond the limit that limit_writes_beyond set
  no_memory,     // a memory request that cannot be met
  broken_pipe,   // a write to a pipe whose reader has gone
};

// The system's error number for the failure.
int os_failure_code(os_failure failure);

// The system's message for the failure, exactly as the system words it,
// including a line break that the text carries at its end.
std::string os_failure_text(os_failure failure);

// Whether the platform has a device that refuses every write for want of
// space (Windows has none).
#ifdef _WIN32
inline constexpr bool full_device_available = false;
#else
inline constexpr bool full_device_available = true;
#endif

// Makes `path` a file whose writes fail for want of space: a symbolic link to
// that device. False when it cannot be made.
bool link_to_full_device(const std::string& path);

// Makes a pipe of C library descriptors: ends[0] reads, ends[1] writes. False
// on failure.
bool make_pipe(int ends[2]);

// Whether a process can make its writes to a file fail beyond a size (Windows
// has no such limit).
#ifdef _WIN32
inline constexpr bool write_limit_available = false;
#else
inline constexpr bool write_limit_available = true;
#endif

// Makes this process's writes to every file fail with os_failure::write_limit
// from offset `bytes` on: a limit on the size of the files it writes, standard
// error included, so leave room for the diagnostics. False when the limit
// cannot be set.
bool limit_writes_beyond(const std::string& path, std::uint64_t bytes);

// What GoogleTest's capture of a standard stream shows for the bytes `text`:
// on Windows it reads the capture as text, which drops the CR of each CR LF.
std::string as_captured(const std::string& text);

}  // namespace corvex::support
