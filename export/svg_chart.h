// A line chart as one self-contained SVG file: the day (or date) across, the
// value up on a linear or logarithmic axis, one line per box coloured in
// order from one ordered scale, ticks at round numbers or dates, the value
// axis's label, a legend, a title. No scripts, fonts or links.
#pragma once

#include <string>
#include <vector>

#include "export/calendar.h"
#include "export/output.h"
#include "export/series_reduce.h"

namespace corvex {

struct chart_labels {
  std::string title;                    // the first line, large
  std::string subtitle;                 // the second line: what is drawn and from which file
  std::string note;                     // "" or a remark on the data, shown in the plot area
  std::vector<std::string> line_names;  // the legend, one per line (or heatmap row)
  std::string
      value_label;  // the value axis's (or colour scale's) label: units or name; "" for none
};

// How the day axis is labelled: by day numbers, or by the dates of a
// calendar, day 0 being 00:00:00 of the reference date.
struct chart_time_axis {
  bool dates = false;
  calendar_kind calendar = CALENDAR_STANDARD;
  calendar_date reference = default_reference_date;
};

// Writes the chart of `set` (whose long lines are reduced further, to the
// pixel columns of the plot area) to `out`. On a logarithmic scale the note
// says how many values of zero or below were left out.
void write_svg_chart(output_file* out, const chart_labels& labels, series_set& set,
                     const chart_time_axis& time = {});

// `text` as XML character data or attribute value: made UTF-8 by the rule
// of export/name_text.h, markup characters as entities, control characters
// (which XML forbids) as U+FFFD.
std::string xml_text(const std::string& text);

}  // namespace corvex
