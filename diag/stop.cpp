// The fatal stops, processor exceptions and process exit.
//
// A fatal stop writes the location and traceback lines, closes every unit (so
// every completed record reaches its file), writes its message and ends the
// process. A failure raised while a stop is under way ends the process at once
// with status 4. Closing the units during a stop never raises: a unit whose
// bytes cannot be written is still closed, every other unit is closed too, the
// stop's own message is written, and then the lost bytes are reported and the
// status is 4, so that the original cause stays visible and no run that lost
// data ends as if only its first failure had happened.
#include "diag/diag.h"
#include "platform/platform.h"
#include "recio/unit.h"

namespace corvex {

namespace {

constexpr char runtime_prefix[] = "Corvex runtime error: ";

bool stop_under_way = false;

// The operating system's text of a failure to write while closing units.
char close_failure[512];

// Sets the re-entry guard, or ends the process when it is already set.
void enter_stop() {
  if (stop_under_way) sys_exit(EXIT_REENTERED);
  stop_under_way = true;
}

// Closes every unit; true when some unit's bytes could not be written, with
// the operating system's text kept.
bool close_units_in_stop() {
  if (close_units() == 0) return false;
  os_error_text(os_last_error(), close_failure, sizeof close_failure);
  return true;
}

[[noreturn]] void finish_stop(int status, bool lost_output) {
  if (lost_output) {
    st_printf("%s%s\n", runtime_prefix, close_failure);
    sys_exit(EXIT_REENTERED);
  }
  sys_exit(status);
}

}  // namespace

void runtime_error(const char* text) {
  enter_stop();
  show_locus();
  const bool lost = close_units_in_stop();
  st_printf("%s%s\n", runtime_prefix, text);
  finish_stop(EXIT_RUNTIME, lost);
}

void os_error(const char* text) {
  enter_stop();
  // The system's text is taken before closing the units can change it.
  char system_text[512];
  os_error_text(os_last_error(), system_text, sizeof system_text);
  show_locus();
  const bool lost = close_units_in_stop();
  st_printf("Operating system error: %s\n%s\n", system_text, text);
  finish_stop(EXIT_MEMORY, lost);
}

void internal_error(const char* text) {
  enter_stop();
  show_locus();
  st_printf("Internal Error: %s\n", text);
  sys_exit(EXIT_INTERNAL);
}

// The processor-exception handler: `name` names the exception.
void processor_exception(const char* name) {
  enter_stop();
  st_printf("Exception: %s\n", name);
  show_locus();
  const bool lost = close_units_in_stop();
  finish_stop(EXIT_EXCEPTION, lost);
}

#ifdef CORVEX_FUZZ_HOOKS
void reset_stop_guard() {
  stop_under_way = false;
}
#endif

void sys_exit(int status) {
  os_exit(status);
}

}  // namespace corvex
