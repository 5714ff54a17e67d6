#include "recio/list_read.h"

#include "diag/diag.h"

namespace corvex {

// List-directed input is not built yet: any use stops the run loudly.
void list_formatted_read(int, void*, int) { internal_error("List-directed input is not available"); }
void finish_list_read() {}

}  // namespace corvex
