// Starting a test's child program on Windows, with its standard handles.
// Brings in the system header, in its lean form, for the files that use it.
#pragma once

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace corvex::support {

// Starts `program` with the command line `line` in `directory`, its standard
// handles those of `startup`, which it inherits. Under heavy load, Wine now
// and then fails to create a process at all; a failed start leaves nothing
// behind (the program never ran), so it is tried up to three times, after a
// short pause, before the start counts as failed.
inline bool start_child(const std::string& program, const std::string& line,
                        const std::string& directory, STARTUPINFOA& startup,
                        PROCESS_INFORMATION& process) {
  for (int attempt = 1;; ++attempt) {
    std::string command = line;  // the call may change the text it is given
    if (CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       directory.c_str(), &startup, &process) != 0) {
      return true;
    }
    if (attempt == 3) return false;
    Sleep(static_cast<DWORD>(500 * attempt));
  }
}

}  // namespace corvex::support

#endif  // _WIN32
