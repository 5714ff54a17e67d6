// A line chart as one self-contained SVG file: the day across, the value up,
// one line per box told apart by colour and, past the palette, by dash; ticks
// at round numbers; a legend; a title. No scripts, fonts or links.
#pragma once

#include <string>
#include <vector>

#include "export/output.h"
#include "export/series_reduce.h"

namespace corvex {

struct chart_labels {
  std::string title;                    // the first line, large
  std::string subtitle;                 // the second line: what is drawn and from which file
  std::string note;                     // "" or a remark on the data, shown in the plot area
  std::vector<std::string> line_names;  // the legend, one per line of the set
};

// Writes the chart of `set` (whose long lines are reduced further, to the
// pixel columns of the plot area) to `out`.
void write_svg_chart(output_file* out, const chart_labels& labels, series_set& set);

// `text` as XML character data or attribute value: made UTF-8 by the rule
// of export/name_text.h, markup characters as entities, control characters
// (which XML forbids) as U+FFFD.
std::string xml_text(const std::string& text);

}  // namespace corvex
