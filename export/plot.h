// The plot command: one variable as a line chart in an SVG file, a line per
// box, gathered in the same single pass as the other outputs.
#pragma once

#include "export/job.h"

namespace corvex {

// Checks the plot options before the file is read: exactly one of -w and -s,
// each naming one slot, and the --boxes lists; a bad one is a usage error.
void plot_check(const export_job& job);

// Creates the SVG file of the one chosen variable.
void plot_begin(const export_job& job);

// Adds the day and the chosen boxes' values of the block just read.
void plot_block();

// Writes the chart; the file takes its name with the other outputs.
void plot_finish();

}  // namespace corvex
