// The parts that the SVG charts share: the page and its heading, the plot
// frame, the day axis (day numbers or dates), the value axis label, notes,
// and coordinates as text. For the drawing code of export/ alone.
#pragma once

#include <string>
#include <vector>

#include "export/chart_axis.h"
#include "export/output.h"
#include "export/svg_chart.h"

namespace corvex {

inline constexpr double chart_width = 960;
inline constexpr double chart_height = 600;
inline constexpr double chart_top_margin = 72;
inline constexpr double chart_bottom_margin = 56;
inline constexpr double chart_char_width = 7;  // an average character of the 12-pixel labels
inline constexpr double x_tick_spacing = 80;
inline constexpr double y_tick_spacing = 48;
inline constexpr double value_label_room = 20;  // beside the value axis, for its label

// The values of one axis: its data range (where the ticks go) and the range
// it shows, which may be wider.
struct axis_range {
  bool any;  // there are data
  double data_low;
  double data_high;
  double low;
  double high;
};

// The plot area and the scales of its two axes.
struct plot_frame {
  double left;
  double top;
  double width;
  double height;
  axis_range x;
  axis_range y;
  bool log_values;  // the y axis is logarithmic
};

// The day axis of days from `low` to `high` (any = false when there are none).
axis_range day_range(bool any, double low, double high);

double x_pixel(const plot_frame& f, double day);
double y_pixel(const plot_frame& f, double value);

// A coordinate in tenths of a pixel, as text: "123.4", "80".
std::string number_text(double v);

// `text` and a line end.
void put_element(output_file* out, const std::string& text);

// The svg element's start, with the page's size and font; its end.
void put_svg_start(output_file* out);
void put_svg_end(output_file* out);

// The title element, the white ground, the title and the subtitle.
void put_heading(output_file* out, const chart_labels& labels);

// The day axis under the frame: ticks at round days or dates and its label;
// with `grid_lines`, each tick's line runs up through the plot area.
void put_x_axis(output_file* out, const plot_frame& f, const chart_time_axis& time,
                bool grid_lines = true);

// The label of the value axis, turned upright along the frame's left side.
void put_value_label(output_file* out, const plot_frame& f, const std::string& label);

// The frame around the plot area.
void put_frame(output_file* out, const plot_frame& f);

// A remark on the data in the plot area's top left corner, or with `above`
// over the frame's top right corner (where the plot area is filled); nothing
// for "".
void put_note(output_file* out, const plot_frame& f, const std::string& note, bool above = false);

// `note` and `more` joined by "; ".
std::string joined_note(const std::string& note, const std::string& more);

// What the scale left out, for the note: "" or "12 values of zero or below
// left out of the logarithmic scale".
std::string left_out_note(std::int64_t left_out);

}  // namespace corvex
