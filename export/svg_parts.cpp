/*
 * Maps data values to page coordinates and writes the pieces of a chart as lines of SVG text.
 * x_pixel and y_pixel place a value in the plot_frame, number_text turns the result into text, and
 * put_element writes each finished piece. No state is kept here between calls, so the caller sets
 * the order: put_svg_start first, put_svg_end last, and between them later elements paint over
 * earlier ones.
 */
#include "export/svg_parts.h"

#include <cmath>

namespace corvex {

namespace {

// A logarithmic axis needs values above zero: log10 gives minus infinity for 0 and not-a-number
// below it.
double scaled(const plot_frame& f, double value) {
  return f.log_values ? std::log10(value) : value;
}

// Ticks are chosen within the data range, not the wider range shown, while `scale` is in pixels
// per day of the range shown: 800 pixels over 100 days give 8.
std::vector<axis_tick> x_ticks(const plot_frame& f, const chart_time_axis& time) {
  if (!f.x.any) return {};
  const double scale = f.width / (f.x.high - f.x.low);
  if (time.dates) {
    return spaced_date_ticks(time.calendar, time.reference, f.x.data_low, f.x.data_high, scale,
                             x_tick_spacing, chart_char_width);
  }
  return spaced_axis_ticks(f.x.data_low, f.x.data_high, scale, x_tick_spacing, chart_char_width);
}

std::string x_axis_label(const chart_time_axis& time) {
  if (!time.dates) return "day";
  if (time.calendar == CALENDAR_STANDARD) return "date";
  return std::string("date (") + calendar_name(time.calendar) + " calendar)";
}

}  // namespace

// A single day is widened by one on each side, so day 5 shows 4 to 6 and stands in the middle.
// Without that, and without the 0 to 1 range used when there are no data, x_pixel would divide by
// zero.
axis_range day_range(bool any, double low, double high) {
  if (!any) return {false, 0, 1, 0, 1};
  if (high > low) return {true, low, high, low, high};
  return {true, low, low, low - 1, low + 1};
}

// With left 60, width 800 and days 0 to 100, day 25 lands at 60 + 0.25 * 800 = 260. Days outside
// the range are not clamped and fall outside the frame.
double x_pixel(const plot_frame& f, double day) {
  return f.left + (day - f.x.low) / (f.x.high - f.x.low) * f.width;
}

// SVG's y grows downward, so the distance is measured from the high end. On a logarithmic axis
// from 1 to 1000, the value 10 lies (3 - 1) / (3 - 0), two thirds of the height, below the top.
double y_pixel(const plot_frame& f, double value) {
  const double high = scaled(f, f.y.high);
  return f.top + (high - scaled(f, value)) / (high - scaled(f, f.y.low)) * f.height;
}

// Works on whole tenths, so 123.44 becomes 1234 and then "123.4", while 800 tenths give "80" with
// no decimal. `v` must be finite, as llround has no defined result otherwise.
std::string number_text(double v) {
  const long long tenths = std::llround(v * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(std::llabs(tenths % 10));
  // Integer division loses the sign here: -3 / 10 is 0, so -0.3 would read "0.3".
  if (tenths < 0 && tenths > -10) text = "-" + text;
  return text;
}

void put_element(output_file* out, const std::string& text) {
  put_text(out, text);
  put_char(out, '\n');
}

// The literal size repeats chart_width and chart_height and must change together with them.
void put_svg_start(output_file* out) {
  put_element(out,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"600\" "
              "viewBox=\"0 0 960 600\" font-family=\"sans-serif\" font-size=\"12\">");
}

void put_svg_end(output_file* out) {
  put_element(out, "</svg>");
}

// The white rectangle covers the whole page, so the heading has to come before everything that
// should stay visible.
void put_heading(output_file* out, const chart_labels& labels) {
  put_element(out, "<title>" + xml_text(labels.title) + "</title>");
  put_element(out, "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
  put_element(out,
              "<text class=\"title\" x=\"24\" y=\"30\" font-size=\"18\" font-weight=\"bold\">" +
                  xml_text(labels.title) + "</text>");
  put_element(out, "<text class=\"subtitle\" x=\"24\" y=\"52\" fill=\"#444444\">" +
                       xml_text(labels.subtitle) + "</text>");
}

void put_x_axis(output_file* out, const plot_frame& f, const chart_time_axis& time,
                bool grid_lines) {
  // With the frame's bottom at 544, tick lines end at 549, tick labels sit at 563 and the axis
  // label at 584, all within the page height of 600.
  const double bottom = f.top + f.height;
  put_element(out, "<g class=\"x-ticks\" text-anchor=\"middle\">");
  for (const axis_tick& tick : x_ticks(f, time)) {
    const std::string x = number_text(x_pixel(f, tick.value));
    const double line_top = grid_lines ? f.top : bottom;
    put_element(out, "<line x1=\"" + x + "\" y1=\"" + number_text(line_top) + "\" x2=\"" + x +
                         "\" y2=\"" + number_text(bottom + 5) + "\" stroke=\"" +
                         (grid_lines ? "#e4e4e4" : "#888888") +
                         "\"/><text class=\"tick-label\" x=\"" + x + "\" y=\"" +
                         number_text(bottom + 19) + "\">" + tick.label + "</text>");
  }
  put_element(out, "</g>");
  put_element(out, "<text class=\"x-label\" x=\"" + number_text(f.left + f.width / 2) + "\" y=\"" +
                       number_text(bottom + 40) + "\" text-anchor=\"middle\">" +
                       x_axis_label(time) + "</text>");
}

// The text turns about its own anchor point, which keeps it centred on the frame's height. Its x
// is fixed from the page edge and does not follow f.left.
void put_value_label(output_file* out, const plot_frame& f, const std::string& label) {
  if (label.empty()) return;
  const std::string x = number_text(16);
  const std::string y = number_text(f.top + f.height / 2);
  put_element(out, "<text class=\"y-label\" x=\"" + x + "\" y=\"" + y +
                       "\" text-anchor=\"middle\" transform=\"rotate(-90 " + x + " " + y + ")\">" +
                       xml_text(label) + "</text>");
}

void put_frame(output_file* out, const plot_frame& f) {
  put_element(out, "<rect class=\"frame\" x=\"" + number_text(f.left) + "\" y=\"" +
                       number_text(f.top) + "\" width=\"" + number_text(f.width) + "\" height=\"" +
                       number_text(f.height) + "\" fill=\"none\" stroke=\"#888888\"/>");
}

void put_note(output_file* out, const plot_frame& f, const std::string& note, bool above) {
  if (note.empty()) return;
  // Above the frame the text is anchored at its end, so a long note grows leftward from the right
  // edge.
  const double x = above ? f.left + f.width : f.left + 10;
  const double y = above ? f.top - 6 : f.top + 20;
  put_element(out, "<text class=\"note\" x=\"" + number_text(x) + "\" y=\"" + number_text(y) +
                       "\" fill=\"#555555\" font-style=\"italic\"" +
                       (above ? " text-anchor=\"end\"" : "") + ">" + xml_text(note) + "</text>");
}

// When one side is empty the plain sum is the other side, without a stray separator.
std::string joined_note(const std::string& note, const std::string& more) {
  if (note.empty() || more.empty()) return note + more;
  return note + "; " + more;
}

std::string left_out_note(std::int64_t left_out) {
  if (left_out == 0) return "";
  return std::to_string(left_out) + (left_out == 1 ? " value" : " values") +
         " of zero or below left out of the logarithmic scale";
}

}  // namespace corvex
