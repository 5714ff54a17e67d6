#include "extract/run.h"

#include "diag/diag.h"

namespace corvex {

void extraction_run() { internal_error("The extraction run is not built yet"); }

}  // namespace corvex
