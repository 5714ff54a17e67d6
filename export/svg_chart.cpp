#include "export/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/chart_axis.h"
#include "export/name_text.h"

namespace corvex {

namespace {

constexpr double chart_width = 960;
constexpr double chart_height = 600;
constexpr double top_margin = 72;
constexpr double bottom_margin = 56;
constexpr double legend_width = 120;
constexpr double char_width = 7;  // an average character of the 12-pixel labels
constexpr double x_tick_spacing = 80;
constexpr double y_tick_spacing = 48;

// Ten colours that stay apart on a white ground; past them the lines repeat
// the colours with dashes.
constexpr const char* palette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
constexpr int palette_size = 10;
constexpr const char* dashes[] = {"", "8 4", "2 3"};
constexpr int dash_count = 3;

// The values of one axis: its data range (where the ticks go) and the range
// it shows, slightly wider for values, so that no line runs along the frame.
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
};

axis_range day_range(const series_set& set) {
  if (!set.any_day) return {false, 0, 1, 0, 1};
  const double low = set.min_day;
  const double high = set.max_day;
  if (high > low) return {true, low, high, low, high};
  return {true, low, low, low - 1, low + 1};
}

axis_range value_range(const series_set& set) {
  if (!set.any_value) return {false, 0, 1, 0, 1};
  const double low = set.min_value;
  const double high = set.max_value;
  if (high > low) {
    const double pad = (high - low) * 0.05;
    return {true, low, high, low - pad, high + pad};
  }
  const double pad = low == 0 ? 1 : std::fabs(low) * 0.1;
  return {true, low, low, low - pad, low + pad};
}

double x_pixel(const plot_frame& f, double day) {
  return f.left + (day - f.x.low) / (f.x.high - f.x.low) * f.width;
}

double y_pixel(const plot_frame& f, double value) {
  return f.top + (f.y.high - value) / (f.y.high - f.y.low) * f.height;
}

// A coordinate in tenths of a pixel, as text: "123.4", "80".
std::string number_text(double v) {
  const long long tenths = std::llround(v * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(std::llabs(tenths % 10));
  if (tenths < 0 && tenths > -10) text = "-" + text;
  return text;
}

void put_element(output_file* out, const std::string& text) {
  put_text(out, text);
  put_char(out, '\n');
}

// The lines' path data, point by point.
struct path_writer {
  output_file* out;
  long long last_x = 0;
  long long last_y = 0;
  int subpath_points = 0;  // points of the subpath being written
};

void end_subpath(path_writer& w) {
  // A lone point, between non-finite values, is drawn as a short dash.
  if (w.subpath_points == 1) put_text(w.out, "m-2 0h4");
}

void path_point(path_writer& w, double x, double y, bool move) {
  const long long tx = std::llround(x * 10);
  const long long ty = std::llround(y * 10);
  if (!move && w.subpath_points > 0 && tx == w.last_x && ty == w.last_y) return;
  if (move) {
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
    const bool move = i == 0 ? starts || s.gap_before : s.gap_within;
    if (i > 0 && s.gap_within && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) {
      continue;
    }
    path_point(w, x_pixel(f, points[i].x), y_pixel(f, points[i].y), move);
  }
}

std::string line_style(std::size_t index) {
  std::string style = std::string("stroke=\"") + palette[index % palette_size] + "\"";
  const char* dash = dashes[(index / palette_size) % dash_count];
  if (*dash != '\0') style += std::string(" stroke-dasharray=\"") + dash + "\"";
  return style;
}

void put_lines(output_file* out, const plot_frame& f, const series_set& set,
               const chart_labels& labels) {
  put_element(out,
              "<g class=\"lines\" fill=\"none\" stroke-width=\"1.5\" stroke-linejoin=\"round\" "
              "stroke-linecap=\"round\">");
  for (std::size_t i = 0; i < set.lines.size(); ++i) {
    put_text(out, "<path class=\"line\" data-name=\"" + xml_text(labels.line_names[i]) + "\" " +
                      line_style(i) + " d=\"");
    path_writer w{out};
    bool first = true;
    for (const series_span& span : set.lines[i].spans) {
      path_span(w, f, span, first);
      first = false;
    }
    end_subpath(w);
    put_element(out, "\"/>");
  }
  put_element(out, "</g>");
}

void put_legend(output_file* out, const plot_frame& f, const chart_labels& labels) {
  const double x = f.left + f.width + 16;
  const double row = std::min(16.0, f.height / static_cast<double>(labels.line_names.size()));
  put_element(out, "<g class=\"legend\">");
  for (std::size_t i = 0; i < labels.line_names.size(); ++i) {
    const std::string y = number_text(f.top + 8 + row * static_cast<double>(i));
    put_element(out, "<g class=\"legend-entry\"><line x1=\"" + number_text(x) + "\" y1=\"" + y +
                         "\" x2=\"" + number_text(x + 28) + "\" y2=\"" + y + "\" " + line_style(i) +
                         " stroke-width=\"2\"/><text x=\"" + number_text(x + 34) + "\" y=\"" +
                         number_text(f.top + 12 + row * static_cast<double>(i)) + "\">" +
                         xml_text(labels.line_names[i]) + "</text></g>");
  }
  put_element(out, "</g>");
}

void put_x_axis(output_file* out, const plot_frame& f) {
  const double bottom = f.top + f.height;
  put_element(out, "<g class=\"x-ticks\" text-anchor=\"middle\">");
  if (f.x.any) {
    const double scale = f.width / (f.x.high - f.x.low);
    for (const axis_tick& tick :
         spaced_axis_ticks(f.x.data_low, f.x.data_high, scale, x_tick_spacing, char_width)) {
      const std::string x = number_text(x_pixel(f, tick.value));
      put_element(out, "<line x1=\"" + x + "\" y1=\"" + number_text(f.top) + "\" x2=\"" + x +
                           "\" y2=\"" + number_text(bottom + 5) +
                           "\" stroke=\"#e4e4e4\"/><text class=\"tick-label\" x=\"" + x +
                           "\" y=\"" + number_text(bottom + 19) + "\">" + tick.label + "</text>");
    }
  }
  put_element(out, "</g>");
  put_element(out, "<text x=\"" + number_text(f.left + f.width / 2) + "\" y=\"" +
                       number_text(bottom + 40) + "\" text-anchor=\"middle\">day</text>");
}

std::vector<axis_tick> y_ticks(const plot_frame& f) {
  if (!f.y.any) return {};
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

void put_heading(output_file* out, const chart_labels& labels) {
  put_element(out, "<title>" + xml_text(labels.title) + "</title>");
  put_element(out, "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
  put_element(out,
              "<text class=\"title\" x=\"24\" y=\"30\" font-size=\"18\" font-weight=\"bold\">" +
                  xml_text(labels.title) + "</text>");
  put_element(out, "<text class=\"subtitle\" x=\"24\" y=\"52\" fill=\"#444444\">" +
                       xml_text(labels.subtitle) + "</text>");
}

void put_note(output_file* out, const plot_frame& f, const std::string& note) {
  if (note.empty()) return;
  put_element(out, "<text class=\"note\" x=\"" + number_text(f.left + 10) + "\" y=\"" +
                       number_text(f.top + 20) + "\" fill=\"#555555\" font-style=\"italic\">" +
                       xml_text(note) + "</text>");
}

// The left margin holds the widest value label.
double left_margin(const std::vector<axis_tick>& ticks) {
  std::size_t widest = 0;
  for (const axis_tick& tick : ticks) widest = std::max(widest, tick.label.size());
  return std::max(64.0, static_cast<double>(widest) * char_width + 20);
}

// Long lines keep, per pixel column of the plot area, their first, last,
// lowest and highest point.
void reduce_to_columns(series_set& set, const plot_frame& f) {
  if (!set.reducing) return;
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
      out += "\xEF\xBF\xBD";  // U+FFFD
    } else {
      out += c;
    }
  }
  return out;
}

void write_svg_chart(output_file* out, const chart_labels& labels, series_set& set) {
  plot_frame f{0,
               top_margin,
               0,
               chart_height - top_margin - bottom_margin,
               day_range(set),
               value_range(set)};
  const std::vector<axis_tick> value_ticks = y_ticks(f);
  f.left = left_margin(value_ticks);
  f.width = chart_width - f.left - legend_width;
  reduce_to_columns(set, f);
  put_element(out,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"600\" "
              "viewBox=\"0 0 960 600\" font-family=\"sans-serif\" font-size=\"12\">");
  put_heading(out, labels);
  put_y_axis(out, f, value_ticks);
  put_x_axis(out, f);
  put_element(out, "<rect class=\"frame\" x=\"" + number_text(f.left) + "\" y=\"" +
                       number_text(f.top) + "\" width=\"" + number_text(f.width) + "\" height=\"" +
                       number_text(f.height) + "\" fill=\"none\" stroke=\"#888888\"/>");
  put_lines(out, f, set, labels);
  put_legend(out, f, labels);
  put_note(out, f, labels.note);
  put_element(out, "</svg>");
}

}  // namespace corvex
