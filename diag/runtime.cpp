// Start-up, the end-of-run check, shutdown, and the counted temporary storage
// of the I/O layer.
#include <cstdlib>

#include "diag/diag.h"
#include "platform/platform.h"
#include "recio/unit.h"

namespace corvex {

namespace {

std::size_t blocks_held = 0;
bool started = false;

}  // namespace

// Starting an already started run changes nothing.
void runtime_start() {
  if (started) return;
  init_units();
  os_set_fp_environment();
  os_install_exception_handler(processor_exception);
  blocks_held = 0;
  started = true;
}

void memory_done() {
  if (blocks_held != 0) internal_error("Temporary memory remains allocated");
}

void runtime_stop() {
  if (!started) return;
  started = false;
  // A run ends with status 0 only when every buffered byte reached its file.
  if (close_units() != 0) generate_error(ERROR_OS, nullptr);
}

void* get_mem(std::size_t size) {
  void* p = std::calloc(1, size == 0 ? 1 : size);
  if (p == nullptr) os_error("Memory allocation failed");
  ++blocks_held;
  return p;
}

void free_mem(void* p) {
  if (p == nullptr) return;
  std::free(p);
  --blocks_held;
}

}  // namespace corvex
