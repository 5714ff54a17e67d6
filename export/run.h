// One run of corvex_export: the snapshot file read once, block by block,
// through the same walk as corvex_series, each block handed to the command.
#pragma once

#include "export/job.h"

namespace corvex {

// Carries out the job and ends the process with its exit status.
[[noreturn]] void run_export(export_job& job);

}  // namespace corvex
