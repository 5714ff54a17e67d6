#include "recio/format.h"

#include "diag/diag.h"

namespace corvex {

// Formatted statements are not built yet: any use stops the run loudly.
void parse_format() { internal_error("Formatted transfers are not available"); }
void free_fnodes() {}
void formatted_transfer(int, void*, int) { internal_error("Formatted transfers are not available"); }

}  // namespace corvex
