#include "recio/list_write.h"

#include "diag/diag.h"

namespace corvex {

// List-directed output is not built yet: any use stops the run loudly.
void list_formatted_write(int, void*, int) {
  internal_error("List-directed output is not available");
}

}  // namespace corvex
