/*
 * Maps an os_failure to the platform's error number and that number to the system's own wording,
 * with one set of functions for Windows and one for other platforms, chosen by the preprocessor.
 * os_failure_text goes through os_failure_code, so number and message describe the same failure.
 * The functions after them provoke such failures: a link to a full device, a pipe, a cap on file
 * size. On Windows the link and the cap just return false.
 */
#include "tests/support/os_text.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif

namespace corvex::support {

#ifdef _WIN32

// A folder opened as a file is refused as an access that is not allowed.
int os_failure_code(os_failure failure) {
  switch (failure) {
    case os_failure::not_found:
      return ERROR_FILE_NOT_FOUND;
    case os_failure::is_directory:
      return ERROR_ACCESS_DENIED;
    case os_failure::no_space:
      return ERROR_DISK_FULL;
    case os_failure::write_limit:
      return ERROR_DISK_FULL;
    case os_failure::broken_pipe:
      return ERROR_NO_DATA;
    case os_failure::no_memory:
      break;
  }
  return ERROR_NOT_ENOUGH_MEMORY;
}

// The message table's text in the user's default language, else in the
// system's own search order.
std::string os_failure_text(os_failure failure) {
  // IGNORE_INSERTS leaves placeholders such as %1 in the text, as no arguments are passed for
  // them. With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`,
  // hence the cast below.
  const DWORD flags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  const DWORD code = static_cast<DWORD>(os_failure_code(failure));
  for (DWORD language : {static_cast<DWORD>(MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)), DWORD{0}}) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(flags, nullptr, code, language, reinterpret_cast<char*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) continue;
    std::string result(text, length);
    // The system's buffer is released here, so `result` has to be copied from it first.
    LocalFree(text);
    return result;
  }
  return {};
}

bool link_to_full_device(const std::string&) {
  return false;
}

bool make_pipe(int ends[2]) {
  return _pipe(ends, 4096, _O_BINARY) == 0;
}

bool limit_writes_beyond(const std::string&, std::uint64_t) {
  return false;
}

#else

int os_failure_code(os_failure failure) {
  switch (failure) {
    case os_failure::not_found:
      return ENOENT;
    case os_failure::is_directory:
      return EISDIR;
    case os_failure::no_space:
      return ENOSPC;
    case os_failure::write_limit:
      return EFBIG;
    case os_failure::broken_pipe:
      return EPIPE;
    case os_failure::no_memory:
      break;
  }
  return ENOMEM;
}

std::string os_failure_text(os_failure failure) {
  return std::strerror(os_failure_code(failure));
}

bool link_to_full_device(const std::string& path) {
  return symlink("/dev/full", path.c_str()) == 0;
}

bool make_pipe(int ends[2]) {
  return pipe(ends) == 0;
}

// Writes beyond the limit fail with EFBIG instead of raising SIGXFSZ.
bool limit_writes_beyond(const std::string&, std::uint64_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limit are both lowered, so an unprivileged process cannot raise the limit again,
  // and programs it starts inherit it.
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

#endif

std::string as_captured(const std::string& text) {
#ifdef _WIN32
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF goes: "a\r\r\n" becomes "a\r\n", and a CR at the very end
    // stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    shown += text[i];
  }
  return shown;
#else
  return text;
#endif
}

}  // namespace corvex::support
