// The platform module on Windows: files and console through the Win32 file
// calls (the ANSI ones, or the wide ones with UTF-8 names once a program asks),
// the system's message table for error texts, and an unhandled-exception
// filter for processor exceptions.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cfenv>
#include <cfloat>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace corvex {

namespace {

// The largest count handed to one ReadFile or WriteFile call.
constexpr std::size_t max_transfer = 0x40000000;

// Stack kept free on the main thread for the exception handler after a stack overflow.
constexpr ULONG exception_stack_reserve = 64 * 1024;

// The standard streams are named by their STD_*_HANDLE numbers (-10, -11,
// -12, which no handle of a file ever is), so that every call reaches the
// process's standard stream as it is at that moment, the way descriptors 0 to
// 2 do on POSIX systems, even after it has been redirected.
os_handle std_stream_name(DWORD id) {
  return static_cast<os_handle>(static_cast<LONG>(id));
}

bool names_std_stream(os_handle handle) {
  return handle == std_stream_name(STD_INPUT_HANDLE) ||
         handle == std_stream_name(STD_OUTPUT_HANDLE) ||
         handle == std_stream_name(STD_ERROR_HANDLE);
}

HANDLE to_win(os_handle handle) {
  if (names_std_stream(handle)) return GetStdHandle(static_cast<DWORD>(handle));
  return reinterpret_cast<HANDLE>(handle);
}

os_handle from_win(HANDLE handle) {
  return reinterpret_cast<os_handle>(handle);
}

DWORD chunk(std::size_t n) {
  return static_cast<DWORD>(n < max_transfer ? n : max_transfer);
}

DWORD access_rights(os_access access) {
  switch (access) {
    case OS_ACCESS_READ:
      return GENERIC_READ;
    case OS_ACCESS_WRITE:
      return GENERIC_WRITE;
    case OS_ACCESS_READWRITE:
      break;
  }
  return GENERIC_READ | GENERIC_WRITE;
}

DWORD creation_disposition(os_disposition disposition) {
  switch (disposition) {
    case OS_OPEN_EXISTING:
      return OPEN_EXISTING;
    case OS_OPEN_ALWAYS:
      return OPEN_ALWAYS;
    case OS_CREATE_NEW:
      return CREATE_NEW;
    case OS_CREATE_ALWAYS:
      return CREATE_ALWAYS;
  }
  return OPEN_EXISTING;
}

DWORD move_method(os_origin origin) {
  switch (origin) {
    case OS_FROM_START:
      return FILE_BEGIN;
    case OS_FROM_CURRENT:
      return FILE_CURRENT;
    case OS_FROM_END:
      return FILE_END;
  }
  return FILE_BEGIN;
}

DWORD std_handle_id(os_std_stream which) {
  switch (which) {
    case OS_STDIN:
      return STD_INPUT_HANDLE;
    case OS_STDOUT:
      return STD_OUTPUT_HANDLE;
    case OS_STDERR:
      break;
  }
  return STD_ERROR_HANDLE;
}

// A read that fails because the writer of a pipe has gone, or at the end of a
// file, is the end of the input rather than a failure.
bool is_end_of_input(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF;
}

// Copies at most size - 1 bytes of text and a NUL into buffer.
void copy_cut(const char* text, std::size_t length, char* buffer, std::size_t size) {
  if (size == 0) return;
  if (length > size - 1) length = size - 1;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

// The system's message for an error number in one language; false when the
// message table has none.
bool system_message(DWORD error, DWORD language, char* buffer, std::size_t size) {
  char* text = nullptr;
  const DWORD flags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  const DWORD length =
      FormatMessageA(flags, nullptr, error, language, reinterpret_cast<char*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return false;
  copy_cut(text, length, buffer, size);
  LocalFree(text);
  return true;
}

// The user's default language first; when the message table lacks it, the
// system's own search order (neutral, thread, user, system, English).
bool system_message(DWORD error, char* buffer, std::size_t size) {
  return system_message(error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, size) ||
         system_message(error, 0, buffer, size);
}

// Writes the decimal digits of a non-negative number; returns the count.
std::size_t put_decimal(unsigned long value, char* out) {
  char digits[24];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

// The text for an error number the message table does not know.
void unknown_error_text(DWORD error, char* buffer, std::size_t size) {
  static constexpr char prefix[] = "Unknown error ";
  char text[sizeof prefix + 24];
  std::memcpy(text, prefix, sizeof prefix - 1);
  const std::size_t length = sizeof prefix - 1 + put_decimal(error, text + sizeof prefix - 1);
  copy_cut(text, length, buffer, size);
}

// Processor exceptions by code, with the names the diagnostics print.
struct exception_name_entry {
  DWORD code;
  const char* name;
};

constexpr exception_name_entry exception_names[] = {
    {EXCEPTION_ACCESS_VIOLATION, "Access Violation"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer division by zero"},
    {EXCEPTION_STACK_OVERFLOW, "Stack overflow"},
    {EXCEPTION_INT_OVERFLOW, "Integer overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "Illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "Privileged instruction"},
    {EXCEPTION_IN_PAGE_ERROR, "In page error"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "Datatype misalignment"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "Array bounds exceeded"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "Float denormal operand"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "Float divide by zero"},
    {EXCEPTION_FLT_INEXACT_RESULT, "Float inexact result"},
    {EXCEPTION_FLT_INVALID_OPERATION, "Float invalid operation"},
    {EXCEPTION_FLT_OVERFLOW, "Float overflow"},
    {EXCEPTION_FLT_UNDERFLOW, "Float underflow"},
    {EXCEPTION_FLT_STACK_CHECK, "Float stack check"},
    {EXCEPTION_BREAKPOINT, "Breakpoint"},
    {EXCEPTION_SINGLE_STEP, "Single step"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "Noncontinuable exception"},
    {EXCEPTION_INVALID_DISPOSITION, "Invalid disposition"},
};

// The name of a processor exception, or nullptr for other exceptions (such as
// a C++ throw nobody caught), which keep the system's default treatment.
const char* exception_name(DWORD code) {
  for (const exception_name_entry& entry : exception_names) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

os_exception_handler installed_handler = nullptr;

// Hands a processor exception to the installed handler, which ends the process.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* info) {
  const char* name = exception_name(info->ExceptionRecord->ExceptionCode);
  if (name == nullptr || installed_handler == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  installed_handler(name);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// UTF-8 names and console text, once a program asks for them (os_use_utf8).
namespace {

bool utf8_text = false;

// A NUL-terminated UTF-8 name as UTF-16. False, with the system's error set,
// for bytes that are not UTF-8.
bool widen(const char* name, std::wstring* wide) {
  const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
  if (count == 0) return false;
  wide->resize(static_cast<std::size_t>(count));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide->data(), count);
  wide->pop_back();  // the NUL, converted too
  return true;
}

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(const wchar_t* text, int length) {
  if (length == 0) return std::string();
  const int count = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(count > 0 ? count : 0), '\0');
  if (count > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), count, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();
  return out;
}

HANDLE create_file(const char* name, DWORD access, DWORD sharing, DWORD disposition, DWORD flags) {
  if (!utf8_text) return CreateFileA(name, access, sharing, nullptr, disposition, flags, nullptr);
  std::wstring wide;
  if (!widen(name, &wide)) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
}

DWORD file_attributes(const char* name) {
  if (!utf8_text) return GetFileAttributesA(name);
  std::wstring wide;
  if (!widen(name, &wide)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.c_str());
}

bool delete_file(const char* name) {
  if (!utf8_text) return DeleteFileA(name) != 0;
  std::wstring wide;
  return widen(name, &wide) && DeleteFileW(wide.c_str()) != 0;
}

bool replace_file(const char* from, const char* to) {
  if (!utf8_text) return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
  std::wstring wide_from;
  std::wstring wide_to;
  return widen(from, &wide_from) && widen(to, &wide_to) &&
         MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool create_directory(const char* name) {
  if (!utf8_text) return CreateDirectoryA(name, nullptr) != 0;
  std::wstring wide;
  return widen(name, &wide) && CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

// The system's message for an error number in UTF-8, by the wide call.
bool system_message_utf8(DWORD error, char* buffer, std::size_t size) {
  wchar_t* text = nullptr;
  const DWORD flags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  const DWORD languages[] = {MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), 0};
  DWORD length = 0;
  for (const DWORD language : languages) {
    length = FormatMessageW(flags, nullptr, error, language, reinterpret_cast<wchar_t*>(&text), 0,
                            nullptr);
    if (length != 0 && text != nullptr) break;
  }
  if (length == 0 || text == nullptr) return false;
  const std::string utf8 = narrow(text, static_cast<int>(length));
  LocalFree(text);
  if (size == 0) return true;
  // Cut to fit, never inside a character.
  std::size_t kept = utf8.size() < size - 1 ? utf8.size() : size - 1;
  while (kept > 0 && kept < utf8.size() && (static_cast<unsigned char>(utf8[kept]) & 0xC0) == 0x80)
    --kept;
  std::memcpy(buffer, utf8.data(), kept);
  buffer[kept] = '\0';
  return true;
}

// The bytes of a character that the end of a write to a console cut, kept
// for the next write to that stream.
struct console_carry {
  char bytes[4];
  int count;
};
console_carry console_carries[3];  // standard input (unused), output, error

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// True when a write to `handle` goes to a console as UTF-8 text.
bool utf8_console(os_handle handle) {
  return utf8_text && names_std_stream(handle) && is_console(to_win(handle));
}

// Where the last character of `text` begins when its bytes end before the
// character does; text.size() when it is whole.
std::size_t whole_prefix(const std::string& text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

// Shows UTF-8 text on a console through the wide call; bytes that are not
// UTF-8 show as U+FFFD. Returns false when the console refuses it.
bool write_console(HANDLE console, console_carry& carry, const char* bytes, std::size_t n) {
  std::string text(carry.bytes, static_cast<std::size_t>(carry.count));
  text.append(bytes, n);
  const std::size_t whole = whole_prefix(text);
  carry.count = static_cast<int>(text.size() - whole);
  std::memcpy(carry.bytes, text.data() + whole, static_cast<std::size_t>(carry.count));
  if (whole == 0) return true;
  const int count =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(whole), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(whole), wide.data(), count);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    const DWORD want = chunk(wide.size() - done);
    if (!WriteConsoleW(console, wide.data() + done, want, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

// os_write to a console stream in UTF-8: every byte taken, or -1.
std::int64_t console_write(os_handle handle, const void* buffer, std::size_t n) {
  // The standard streams are named -10, -11 and -12: the carry of each by
  // its distance from the first.
  const auto stream = static_cast<std::size_t>(std_stream_name(STD_INPUT_HANDLE) - handle);
  if (!write_console(to_win(handle), console_carries[stream % 3], static_cast<const char*>(buffer),
                     n)) {
    return -1;
  }
  return static_cast<std::int64_t>(n);
}

}  // namespace

os_handle os_open(const char* name, os_access access, os_disposition disposition) {
  // A file that must exist is one to read: the cache is told it is read from
  // start to end. A new file may be deleted while open, as an interrupted
  // program's unfinished outputs are.
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL | (disposition == OS_OPEN_EXISTING ? FILE_FLAG_SEQUENTIAL_SCAN : 0);
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (disposition == OS_CREATE_NEW) sharing |= FILE_SHARE_DELETE;
  HANDLE handle =
      create_file(name, access_rights(access), sharing, creation_disposition(disposition), flags);
  return handle == INVALID_HANDLE_VALUE ? invalid_os_handle : from_win(handle);
}

std::int64_t os_read(os_handle handle, void* buffer, std::size_t n) {
  DWORD count = 0;
  if (ReadFile(to_win(handle), buffer, chunk(n), &count, nullptr)) return count;
  return is_end_of_input(GetLastError()) ? 0 : -1;
}

std::int64_t os_write(os_handle handle, const void* buffer, std::size_t n) {
  if (utf8_console(handle)) return console_write(handle, buffer, n);
  DWORD count = 0;
  if (!WriteFile(to_win(handle), buffer, chunk(n), &count, nullptr)) return -1;
  if (count == 0 && n > 0) {
    // Nothing written yet success reported: a device that takes no more bytes.
    SetLastError(ERROR_WRITE_FAULT);
    return -1;
  }
  return count;
}

std::int64_t os_seek(os_handle handle, std::int64_t offset, os_origin origin) {
  LARGE_INTEGER distance;
  LARGE_INTEGER position;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(to_win(handle), distance, &position, move_method(origin))) return -1;
  return position.QuadPart;
}

bool os_set_end(os_handle handle) {
  // Only a disk file has an end to set; a console, pipe or device keeps flowing.
  if (GetFileType(to_win(handle)) != FILE_TYPE_DISK) return true;
  return SetEndOfFile(to_win(handle)) != 0;
}

bool os_close(os_handle handle) {
  // The error of an earlier failed write survives a successful close.
  const DWORD earlier = GetLastError();
  if (!CloseHandle(to_win(handle))) return false;
  SetLastError(earlier);
  return true;
}

int os_read_only(const char* name) {
  const DWORD attributes = file_attributes(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  // On a folder the attribute means something else: only files are read-only.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 1 : 0;
}

bool os_delete(const char* name) {
  return delete_file(name);
}

bool os_rename(const char* from, const char* to) {
  return replace_file(from, to);
}

bool os_make_directory(const char* name) {
  if (create_directory(name)) return true;
  const DWORD error = GetLastError();
  const DWORD attributes = file_attributes(name);
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  SetLastError(error);
  return false;
}

std::int64_t os_file_size(os_handle handle) {
  LARGE_INTEGER size;
  if (GetFileType(to_win(handle)) != FILE_TYPE_DISK || !GetFileSizeEx(to_win(handle), &size)) {
    return -1;
  }
  return size.QuadPart;
}

bool os_is_terminal(os_handle handle) {
  DWORD mode = 0;
  return GetConsoleMode(to_win(handle), &mode) != 0;
}

std::int64_t os_process_id() {
  return static_cast<std::int64_t>(GetCurrentProcessId());
}

namespace {

os_interrupt_handler interrupt_handler = nullptr;
// Held by the main thread during os_hold_interrupts; the handler's thread
// takes it first, so it waits for the hold to end, and never gives it back.
SRWLOCK interrupt_hold = SRWLOCK_INIT;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI on_console_event(DWORD) {
  AcquireSRWLockExclusive(&interrupt_hold);
  if (interrupt_handler != nullptr) interrupt_handler();
  ExitProcess(130);
}

}  // namespace

void os_on_interrupt(os_interrupt_handler handler) {
  interrupt_handler = handler;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void os_hold_interrupts(bool hold) {
  if (hold) {
    AcquireSRWLockExclusive(&interrupt_hold);
  } else {
    ReleaseSRWLockExclusive(&interrupt_hold);
  }
}

os_handle os_std_handle(os_std_stream which) {
  return std_stream_name(std_handle_id(which));
}

bool os_is_std_handle(os_handle handle) {
  return names_std_stream(handle);
}

void os_set_not_found_error() {
  SetLastError(ERROR_FILE_NOT_FOUND);
}

int os_last_error() {
  return static_cast<int>(GetLastError());
}

void os_error_text(int error, char* buffer, std::size_t size) {
  const DWORD code = static_cast<DWORD>(error);
  if (utf8_text && system_message_utf8(code, buffer, size)) return;
  if (!system_message(code, buffer, size)) unknown_error_text(code, buffer, size);
}

void os_write_stderr(const char* text, std::size_t n) {
  const os_handle stderr_name = std_stream_name(STD_ERROR_HANDLE);
  if (utf8_console(stderr_name)) {
    console_write(stderr_name, text, n);
    return;
  }
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  while (n > 0) {
    DWORD count = 0;
    if (!WriteFile(handle, text, chunk(n), &count, nullptr) || count == 0) return;
    text += count;
    n -= count;
  }
}

void os_set_fp_environment() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
  // Every exception masked (a set mask bit means not trapped), rounding to nearest.
  _control87(_MCW_EM | _RC_NEAR, _MCW_EM | _MCW_RC);
}

void os_install_exception_handler(os_exception_handler handler) {
  installed_handler = handler;
  ULONG reserve = exception_stack_reserve;
  SetThreadStackGuarantee(&reserve);
  SetUnhandledExceptionFilter(on_unhandled_exception);
}

void os_exit(int status) {
  ExitProcess(static_cast<UINT>(status));
}

void os_use_utf8() {
  utf8_text = true;
}

char** os_utf8_arguments(int* argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return argv;
  // Kept until the process ends, as the C runtime keeps argv.
  char** arguments = new char*[static_cast<std::size_t>(count) + 1];
  for (int i = 0; i < count; ++i) {
    const std::string text = narrow(wide[i], -1);
    arguments[i] = new char[text.size() + 1];
    std::memcpy(arguments[i], text.c_str(), text.size() + 1);
  }
  arguments[count] = nullptr;
  LocalFree(wide);
  *argc = count;
  return arguments;
}

}  // namespace corvex
