// corvex_export: the variables of a box-model snapshot file by name, as CSV
// at full precision, for scripts and analysis. Reads the file exactly as
// corvex_series reads it.
#include "export/command_line.h"
#include "export/run.h"

int main(int argc, char** argv) {
  corvex::export_job job;
  const int answered = corvex::read_command_line(argc, argv, job);
  if (answered >= 0) return answered;
  corvex::run_export(job);
}
