/*
 * Writes a line chart as SVG text, element by element. write_svg_chart settles the geometry first,
 * each step feeding the next: the value range gives the ticks, their labels the left margin, that
 * the plot width, and the width the pixel columns to which long lines are reduced. Only then does
 * it write, in painting order, so later elements cover earlier ones. The helpers share one
 * plot_frame, which maps days and values to pixels.
 */
#include "export/svg_chart.h"

#include <algorithm>
#include <cmath>

#include "export/chart_axis.h"
#include "export/colour_scale.h"
#include "export/name_text.h"
#include "export/svg_parts.h"

namespace corvex {

namespace {

// Room right of the plot. put_legend starts its text 50 into it (16 + 34), which leaves 70 for a
// name.
constexpr double legend_width = 120;

// The values' range, slightly wider on show, so that no line runs along the
// frame; on a logarithmic scale wider by a factor.
axis_range value_range(const series_set& set) {
  // Without values the range is still 0 to 1, so the frame has a height in value units.
  if (!set.any_value) return {false, 0, 1, 0, 1};
  const double low = set.min_value;
  const double high = set.max_value;
  if (set.scale == SCALE_LOG) {
    // Values 1 to 1000 give a factor of 1000^0.05, about 1.41, so the axis runs from about 0.71 to
    // 1412. A single value of 10 gets 5 to 20.
    const double factor = high > low ? std::pow(high / low, 0.05) : 2;
    return {true, low, high, low / factor, high * factor};
  }
  if (high > low) {
    const double pad = (high - low) * 0.05;
    return {true, low, high, low - pad, high + pad};
  }
  // A single value needs a range around it, because y_ticks divides by the height: 50 gives 45 to
  // 55, and 0 gives -1 to 1.
  const double pad = low == 0 ? 1 : std::fabs(low) * 0.1;
  return {true, low, low, low - pad, low + pad};
}

// The lines' path data, point by point.
struct path_writer {
  output_file* out;
  // The last written point in tenths of a pixel, meaningful only while subpath_points is above 0.
  long long last_x = 0;
  long long last_y = 0;
  int subpath_points = 0;  // points of the subpath being written
};

// The relative move goes 2 left and the stroke 4 right, which centres the dash on the point. It
// has to run before a new subpath starts and once more at the end of the path.
void end_subpath(path_writer& w) {
  // A lone point, between non-finite values, is drawn as a short dash.
  if (w.subpath_points == 1) put_text(w.out, "m-2 0h4");
}

void path_point(path_writer& w, double x, double y, bool move) {
  // Points that round to the same tenth of a pixel add nothing visible and are dropped: x = 10.02
  // and 10.04 both give 100. A move is kept even then, since it opens a subpath.
  const long long tx = std::llround(x * 10);
  const long long ty = std::llround(y * 10);
  if (!move && w.subpath_points > 0 && tx == w.last_x && ty == w.last_y) return;
  if (move) {
    // Must come before the reset, because it reads the count of the subpath that ends here.
    end_subpath(w);
    w.subpath_points = 0;
  }
  put_char(w.out, move ? 'M' : 'L');
  put_text(w.out, number_text(x));
  put_char(w.out, ' ');
  put_text(w.out, number_text(y));
  w.last_x = tx;
  w.last_y = ty;
  ++w.subpath_points;
}

// A span's points in the order of days; within a span broken by a
// non-finite value each point stands alone.
void path_span(path_writer& w, const plot_frame& f, const series_span& s, bool starts) {
  const chart_point& second = s.low_first ? s.low : s.high;
  const chart_point& third = s.low_first ? s.high : s.low;
  const chart_point points[] = {s.first, second, third, s.last};
  for (int i = 0; i < 4; ++i) {
    // `starts` forces a move on the line's first point, as path data must begin with one. Later
    // spans join on unless a gap lies before them.
    const bool move = i == 0 ? starts || s.gap_before : s.gap_within;
    // With gap_within each point is a move, which path_point does not drop, so repeats are skipped
    // here. Otherwise a span of one value, its four points alike, would write the same dash four
    // times.
    if (i > 0 && s.gap_within && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) {
      continue;
    }
    path_point(w, x_pixel(f, points[i].x), y_pixel(f, points[i].y), move);
  }
}

// Each box its colour, in order along one scale.
std::string line_style(std::size_t index, std::size_t count) {
  // Lines and legend each pass their own count, so colours agree only when labels.line_names has
  // as many entries as set.lines.
  return "stroke=\"" + colour_text(line_colour(index, count)) + "\"";
}

void put_lines(output_file* out, const plot_frame& f, const series_set& set,
               const chart_labels& labels) {
  put_element(out,
              "<g class=\"lines\" fill=\"none\" stroke-width=\"1.5\" stroke-linejoin=\"round\" "
              "stroke-linecap=\"round\">");
  for (std::size_t i = 0; i < set.lines.size(); ++i) {
    put_text(out, "<path class=\"line\" data-name=\"" + xml_text(labels.line_names[i]) + "\" " +
                      line_style(i, set.lines.size()) + " d=\"");
    path_writer w{out};
    bool first = true;
    for (const series_span& span : set.lines[i].spans) {
      path_span(w, f, span, first);
      first = false;
    }
    // No move follows the last subpath, so a lone final point gets its dash here.
    end_subpath(w);
    put_element(out, "\"/>");
  }
  put_element(out, "</g>");
}

void put_legend(output_file* out, const plot_frame& f, const chart_labels& labels) {
  const double x = f.left + f.width + 16;
  const std::size_t count = labels.line_names.size();
  // Rows shrink below 16 when the names would not fit: 40 names in a height of 320 get 8 each.
  const double row = std::min(16.0, f.height / static_cast<double>(count));
  put_element(out, "<g class=\"legend\">");
  for (std::size_t i = 0; i < count; ++i) {
    const std::string y = number_text(f.top + 8 + row * static_cast<double>(i));
    put_element(out, "<g class=\"legend-entry\"><line x1=\"" + number_text(x) + "\" y1=\"" + y +
                         "\" x2=\"" + number_text(x + 28) + "\" y2=\"" + y + "\" " +
                         line_style(i, count) + " stroke-width=\"2\"/><text x=\"" +
                         number_text(x + 34) + "\" y=\"" +
                         number_text(f.top + 12 + row * static_cast<double>(i)) + "\">" +
                         xml_text(labels.line_names[i]) + "</text></g>");
  }
  put_element(out, "</g>");
}

std::vector<axis_tick> y_ticks(const plot_frame& f) {
  if (!f.y.any) return {};
  if (f.log_values) {
    // The scale is in pixels per decade and comes from the widened range: 200 pixels over 1 to 100
    // make 100. The ticks themselves stay within the data's own range.
    const double decades = std::log10(f.y.high / f.y.low);
    return log_axis_ticks(f.y.data_low, f.y.data_high, f.height / decades, y_tick_spacing);
  }
  const double scale = f.height / (f.y.high - f.y.low);
  return spaced_axis_ticks(f.y.data_low, f.y.data_high, scale, y_tick_spacing, 0);
}

void put_y_axis(output_file* out, const plot_frame& f, const std::vector<axis_tick>& ticks) {
  put_element(out, "<g class=\"y-ticks\" text-anchor=\"end\">");
  for (const axis_tick& tick : ticks) {
    const std::string y = number_text(y_pixel(f, tick.value));
    put_element(out, "<line x1=\"" + number_text(f.left - 5) + "\" y1=\"" + y + "\" x2=\"" +
                         number_text(f.left + f.width) + "\" y2=\"" + y +
                         "\" stroke=\"#e4e4e4\"/><text class=\"tick-label\" x=\"" +
                         number_text(f.left - 8) + "\" y=\"" +
                         number_text(y_pixel(f, tick.value) + 4) + "\">" + tick.label + "</text>");
  }
  put_element(out, "</g>");
}

// The left margin holds the widest value label, and the axis's label beside it.
double left_margin(const std::vector<axis_tick>& ticks, const std::string& value_label) {
  // No font is measured: the width is estimated as the longest label's bytes times
  // chart_char_width, with 64 as the least margin.
  std::size_t widest = 0;
  for (const axis_tick& tick : ticks) widest = std::max(widest, tick.label.size());
  const double room = value_label.empty() ? 0 : value_label_room;
  return std::max(64.0, static_cast<double>(widest) * chart_char_width + 20) + room;
}

// Long lines keep, per pixel column of the plot area, their first, last,
// lowest and highest point.
void reduce_to_columns(series_set& set, const plot_frame& f) {
  if (!set.reducing) return;
  // Days per pixel column: 3650 days across 730 pixels make 5. The spans are regrouped in place,
  // so the caller's set changes.
  const double width = (f.x.high - f.x.low) / f.width;
  for (series_line& line : set.lines) regroup_spans(line, f.x.low, width);
}

const char* entity(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return nullptr;
  }
}

}  // namespace

std::string xml_text(const std::string& text) {
  std::string out;
  for (const char c : utf8_text(text)) {
    if (const char* e = entity(c)) {
      out += e;
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      // Line feeds and carriage returns come here too; only the tab is kept. The cast keeps UTF-8
      // bytes from 0x80 up out of this branch where char is signed.
      out += "\xEF\xBF\xBD";  // U+FFFD
    } else {
      out += c;
    }
  }
  return out;
}

void write_svg_chart(output_file* out, const chart_labels& labels, series_set& set,
                     const chart_time_axis& time) {
  // Left and width start at 0, which y_ticks does not read. log_values is off without values,
  // because the stand-by range starts at 0, which has no logarithm.
  plot_frame f{0,
               chart_top_margin,
               0,
               chart_height - chart_top_margin - chart_bottom_margin,
               day_range(set.any_day, set.min_day, set.max_day),
               value_range(set),
               set.scale == SCALE_LOG && set.any_value};
  const std::vector<axis_tick> value_ticks = y_ticks(f);
  f.left = left_margin(value_ticks, labels.value_label);
  f.width = chart_width - f.left - legend_width;
  reduce_to_columns(set, f);
  put_svg_start(out);
  put_heading(out, labels);
  put_y_axis(out, f, value_ticks);
  put_value_label(out, f, labels.value_label);
  put_x_axis(out, f, time);
  put_frame(out, f);
  put_lines(out, f, set, labels);
  put_legend(out, f, labels);
  put_note(out, f, joined_note(labels.note, left_out_note(set.left_out)));
  put_svg_end(out);
}

}  // namespace corvex
