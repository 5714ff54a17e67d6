// corvex_series: time series of one water-column and one sediment variable
// from a box-model snapshot file.
#include "diag/diag.h"
#include "extract/run.h"

int main() {
  corvex::runtime_start();
  corvex::extraction_run();
  corvex::memory_done();
  corvex::runtime_stop();
  corvex::sys_exit(corvex::EXIT_NORMAL);
}
