// A heatmap as one self-contained SVG file, the picture for many boxes: the
// day (or date) across, one row per box down, each cell coloured by its mean
// value on one perceptually uniform scale (linear or logarithmic) whose
// legend stands beside it; cells holding a value that is not a number or is
// infinite in colours of their own, named in the legend.
#pragma once

#include "export/heatmap_grid.h"
#include "export/output.h"
#include "export/svg_chart.h"

namespace corvex {

// Writes the heatmap of `grid` (whose columns are grouped further, to the
// pixel columns of the plot area) to `out`: labels.line_names names the
// rows, labels.value_label heads the colour scale.
void write_svg_heatmap(output_file* out, const chart_labels& labels, heatmap_grid& grid,
                       const chart_time_axis& time = {});

}  // namespace corvex
