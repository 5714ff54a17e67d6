// The platform module on POSIX systems: file descriptors, errno and its text,
// _exit, and signal handlers for processor exceptions.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"

namespace corvex {

namespace {

int open_flags(os_access access, os_disposition disposition) {
  int flags = O_CLOEXEC;
  if (access == OS_ACCESS_READ) {
    flags |= O_RDONLY;
  } else if (access == OS_ACCESS_WRITE) {
    flags |= O_WRONLY;
  } else {
    flags |= O_RDWR;
  }
  switch (disposition) {
    case OS_OPEN_EXISTING:
      break;
    case OS_OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case OS_CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case OS_CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
  }
  return flags;
}

// True when the descriptor names a regular file, the only kind of file whose
// end can be set.
bool is_regular(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

os_handle os_open(const char* name, os_access access, os_disposition disposition) {
  int fd;
  do {
    fd = open(name, open_flags(access, disposition), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return invalid_os_handle;
  // A directory opened for reading alone would succeed here and fail at the
  // first read; refuse it at the open, as opening it for writing does.
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return invalid_os_handle;
  }
#if defined(POSIX_FADV_SEQUENTIAL)
  // A file that must exist is one to read, once from start to end: the
  // system may read further ahead and drop what the reads have passed. Only a
  // hint; its failure changes nothing.
  if (known && disposition == OS_OPEN_EXISTING && S_ISREG(info.st_mode)) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
#endif
  return fd;
}

std::int64_t os_read(os_handle handle, void* buffer, std::size_t n) {
  ssize_t count;
  do {
    count = read(static_cast<int>(handle), buffer, n);
  } while (count < 0 && errno == EINTR);
  return count;
}

std::int64_t os_write(os_handle handle, const void* buffer, std::size_t n) {
  ssize_t count;
  do {
    count = write(static_cast<int>(handle), buffer, n);
  } while (count < 0 && errno == EINTR);
  if (count == 0 && n > 0) {
    // A write that makes no progress would make its caller repeat forever.
    errno = EIO;
    return -1;
  }
  return count;
}

std::int64_t os_seek(os_handle handle, std::int64_t offset, os_origin origin) {
  int whence = SEEK_SET;
  if (origin == OS_FROM_CURRENT) whence = SEEK_CUR;
  if (origin == OS_FROM_END) whence = SEEK_END;
  const off_t result = lseek(static_cast<int>(handle), static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

bool os_set_end(os_handle handle) {
  const int fd = static_cast<int>(handle);
  // Devices and pipes have no end to set: the bytes written are all there is.
  if (!is_regular(fd)) return true;
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return false;
  int result;
  do {
    result = ftruncate(fd, position);
  } while (result < 0 && errno == EINTR);
  return result == 0;
}

bool os_close(os_handle handle) {
  // A successful close keeps the error of an earlier failed call, so that a
  // failed write can still be reported after its handle is closed.
  const int saved = errno;
  if (close(static_cast<int>(handle)) != 0) return false;
  errno = saved;
  return true;
}

int os_read_only(const char* name) {
  struct stat info;
  if (stat(name, &info) != 0) return -1;
  // Decided from the permission bits: access checks allow a privileged user to
  // write anything, which would hide the attribute.
  return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? 1 : 0;
}

bool os_delete(const char* name) {
  return unlink(name) == 0;
}

bool os_rename(const char* from, const char* to) {
  return rename(from, to) == 0;
}

bool os_make_directory(const char* name) {
  if (mkdir(name, 0777) == 0) return true;
  const int error = errno;
  struct stat info;
  if (error == EEXIST && stat(name, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  errno = error;
  return false;
}

std::int64_t os_file_size(os_handle handle) {
  struct stat info;
  if (fstat(static_cast<int>(handle), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool os_is_terminal(os_handle handle) {
  return isatty(static_cast<int>(handle)) == 1;
}

std::int64_t os_process_id() {
  return static_cast<std::int64_t>(getpid());
}

namespace {

os_interrupt_handler interrupt_handler = nullptr;

void on_interrupt(int) {
  if (interrupt_handler != nullptr) interrupt_handler();
  _exit(130);
}

// The signals that interrupt the program, and the same as a set.
constexpr int interrupt_signal_numbers[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interrupt_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : interrupt_signal_numbers) sigaddset(&signals, signal_number);
  return signals;
}

}  // namespace

void os_on_interrupt(os_interrupt_handler handler) {
  interrupt_handler = handler;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_mask = interrupt_signals();
  for (int signal_number : interrupt_signal_numbers) sigaction(signal_number, &action, nullptr);
}

// A blocked signal stays pending and is delivered when it is unblocked.
void os_hold_interrupts(bool hold) {
  const sigset_t signals = interrupt_signals();
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

os_handle os_std_handle(os_std_stream which) {
  switch (which) {
    case OS_STDIN:
      return STDIN_FILENO;
    case OS_STDOUT:
      return STDOUT_FILENO;
    case OS_STDERR:
      return STDERR_FILENO;
  }
  return invalid_os_handle;
}

bool os_is_std_handle(os_handle handle) {
  return handle == STDIN_FILENO || handle == STDOUT_FILENO || handle == STDERR_FILENO;
}

void os_set_not_found_error() {
  errno = ENOENT;
}

int os_last_error() {
  return errno;
}

void os_error_text(int error, char* buffer, std::size_t size) {
  if (size == 0) return;
  // The message catalogue of the user's language, taken from the environment.
  static locale_t messages = newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
  const char* text =
      messages != static_cast<locale_t>(nullptr) ? strerror_l(error, messages) : strerror(error);
  const std::size_t length = std::strlen(text);
  const std::size_t kept = length < size - 1 ? length : size - 1;
  std::memcpy(buffer, text, kept);
  buffer[kept] = '\0';
}

void os_write_stderr(const char* text, std::size_t n) {
  while (n > 0) {
    const std::int64_t count = os_write(STDERR_FILENO, text, n);
    if (count <= 0) return;
    text += count;
    n -= static_cast<std::size_t>(count);
  }
}

void os_set_fp_environment() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
}

// Processor exceptions.
namespace {

os_exception_handler exception_handler = nullptr;

// The lowest address the main thread's stack may grow to; a fault close to it
// is a stack overflow rather than a stray access.
std::uintptr_t stack_limit = 0;
constexpr std::uintptr_t stack_guard_span = (1u << 20) + (64u << 10);

// The handler runs on its own stack, so that it still has room when the
// process's stack is exhausted.
alignas(16) char alternate_stack[256 * 1024];

void note_stack_limit() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
    stack_limit = reinterpret_cast<std::uintptr_t>(low);
  }
  pthread_attr_destroy(&attributes);
}

bool near_stack_limit(const void* address) {
  if (stack_limit == 0) return false;
  const auto fault = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t low = stack_limit > stack_guard_span ? stack_limit - stack_guard_span : 0;
  return fault >= low && fault < stack_limit + (64u << 10);
}

const char* segv_name(const siginfo_t* info) {
  return near_stack_limit(info->si_addr) ? "Stack overflow" : "Access Violation";
}

const char* bus_name(const siginfo_t* info) {
  return info->si_code == BUS_ADRALN ? "Datatype misalignment" : "In page error";
}

const char* fpe_name(const siginfo_t* info) {
  switch (info->si_code) {
    case FPE_INTDIV:
      return "Integer division by zero";
    case FPE_INTOVF:
      return "Integer overflow";
    case FPE_FLTDIV:
      return "Float divide by zero";
    case FPE_FLTOVF:
      return "Float overflow";
    case FPE_FLTUND:
      return "Float underflow";
    case FPE_FLTRES:
      return "Float inexact result";
    case FPE_FLTINV:
      return "Float invalid operation";
    case FPE_FLTSUB:
      return "Array bounds exceeded";
    default:
      return "Floating-point exception";
  }
}

const char* ill_name(const siginfo_t* info) {
  if (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG) return "Privileged instruction";
  return "Illegal instruction";
}

const char* exception_name(int signal_number, const siginfo_t* info) {
  switch (signal_number) {
    case SIGSEGV:
      return segv_name(info);
    case SIGBUS:
      return bus_name(info);
    case SIGFPE:
      return fpe_name(info);
    case SIGILL:
      return ill_name(info);
    default:
      return "Unknown exception";
  }
}

void on_processor_exception(int signal_number, siginfo_t* info, void*) {
  if (exception_handler != nullptr) exception_handler(exception_name(signal_number, info));
  os_exit(95);
}

}  // namespace

void os_install_exception_handler(os_exception_handler handler) {
  // A write to a pipe whose reader has gone fails with its error instead of
  // ending the process, so that the failure is reported like any other and
  // the units are closed with their buffered rows.
  signal(SIGPIPE, SIG_IGN);
  exception_handler = handler;
#ifdef CORVEX_FUZZ_HOOKS
  return;  // the sanitizers report processor exceptions, with their trace
#endif
  note_stack_limit();
  stack_t alternate{};
  alternate.ss_sp = alternate_stack;
  alternate.ss_size = sizeof alternate_stack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_processor_exception;
  // SA_NODEFER: a fault inside the handler reaches the handler again, whose
  // re-entry guard ends the process, instead of the kernel killing it.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  constexpr int caught[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  for (int signal_number : caught) {
    sigaction(signal_number, &action, nullptr);
  }
}

// Names and console text are bytes here: UTF-8 asks for nothing more.
void os_use_utf8() {}

char** os_utf8_arguments(int* argc, char** argv) {
  (void)argc;
  return argv;
}

#ifdef CORVEX_FUZZ_HOOKS
void (*os_exit_hook)(int status) = nullptr;
#endif

void os_exit(int status) {
#ifdef CORVEX_FUZZ_HOOKS
  if (os_exit_hook != nullptr) os_exit_hook(status);
#endif
  _exit(status);
}

}  // namespace corvex
