/*
 * Writes a heatmap as SVG text, with days across and one row per name. write_svg_heatmap first
 * groups the columns if there are too many, which changes the caller's grid, then derives the
 * column edges and the day axis from the result. Each cell becomes an integer colour key; runs of
 * one key in a row merge into a rectangle, and the rectangles of one key share a path element. The
 * colour scale and the legend of special values divide the height at the right between them.
 */
#include "export/svg_heatmap.h"

#include <algorithm>
#include <cmath>

#include "export/chart_axis.h"
#include "export/colour_scale.h"
#include "export/svg_parts.h"

namespace corvex {

namespace {

constexpr double scale_room = 150;  // right of the plot: the colour scale and its labels
constexpr double scale_bar_width = 16;
constexpr double swatch_height = 18;         // a row of the legend of special values
constexpr std::size_t row_label_limit = 24;  // characters; longer labels are cut
constexpr int scale_levels = 256;            // colours a cell's value is rounded to
constexpr int gradient_stops = 17;

// The colours of cells: the scale's levels, then the special values.
enum colour_key : int {
  // Levels take keys 0 to 255, so the special values follow at 256 to 258 and KEY_COUNT is 259.
  // One number can thus index the paths in put_cells.
  KEY_NAN = scale_levels,
  KEY_PLUS_INFINITY,
  KEY_MINUS_INFINITY,
  KEY_COUNT,
};

struct special_value {
  colour_key key;
  const char* name;
  rgb_colour colour;
};

// The order here is the order in the legend. Each special key needs an entry, or key_colour would
// treat it as a level beyond the end of the scale.
constexpr special_value special_values[] = {
    {KEY_NAN, "NaN", nan_colour},
    {KEY_PLUS_INFINITY, "+Inf", plus_infinity_colour},
    {KEY_MINUS_INFINITY, "-Inf", minus_infinity_colour},
};

// Any key other than the first two gives the count of minus infinity, so pass special keys only.
std::int64_t special_count(const heatmap_grid& grid, colour_key key) {
  if (key == KEY_NAN) return grid.nan;
  return key == KEY_PLUS_INFINITY ? grid.plus_infinity : grid.minus_infinity;
}

// The colour key of a cell, or -1 for a cell that shows nothing.
int cell_key(const heatmap_grid& grid, const heat_cell& cell) {
  switch (cell_mark(cell)) {
    case HEAT_VALUE:
      // Position 0 gives key 0 and 1 gives 255; 0.5 gives 127.5, which rounds to 128. Positions
      // must stay within 0 to 1, or the key would run into the special ones.
      return static_cast<int>(std::lround(cell_position(grid, cell) * (scale_levels - 1)));
    case HEAT_NAN:
      return KEY_NAN;
    case HEAT_PLUS_INFINITY:
      return KEY_PLUS_INFINITY;
    case HEAT_MINUS_INFINITY:
      return KEY_MINUS_INFINITY;
    case HEAT_EMPTY:
      break;
  }
  return -1;
}

rgb_colour key_colour(int key) {
  for (const special_value& s : special_values)
    if (s.key == key) return s.colour;
  // The inverse of the rounding in cell_key: keys 0 and 255 give exactly the two ends of the
  // scale.
  return scale_colour(static_cast<double>(key) / (scale_levels - 1));
}

// The days each column covers on the day axis: from halfway to the column
// before to halfway to the column after (half the gap to its one
// neighbour at either end), or its stretch of days once grouped.
std::vector<double> column_edges(const heatmap_grid& grid, bool grouped, double width) {
  // Needs at least one column. Neighbours share an edge, so n columns have n + 1 edges.
  const std::vector<heat_column>& c = grid.columns;
  std::vector<double> edges(c.size() + 1);
  if (grouped) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      // A column ends where the next one begins: with origin 0, width 5 and stretches 0, 1 and 4
      // the edges are 0, 5, 20 and 25.
      edges[i] = grid.origin + static_cast<double>(c[i].stretch) * width;
    }
    edges[c.size()] = grid.origin + static_cast<double>(c.back().stretch + 1) * width;
    return edges;
  }
  for (std::size_t i = 1; i < c.size(); ++i)
    edges[i] = (static_cast<double>(c[i - 1].last_day) + c[i].first_day) / 2;
  // Days 0, 10 and 30 have inner edges 5 and 20; the outer ones mirror the nearest half gap,
  // giving -5 and 40. A single column has no neighbour and takes half a day on each side.
  const double first_half = c.size() > 1 ? edges[1] - c[0].last_day : 0.5;
  const double last_half = c.size() > 1 ? c.back().first_day - edges[c.size() - 1] : 0.5;
  edges[0] = c.front().first_day - first_half;
  edges[c.size()] = c.back().last_day + last_half;
  return edges;
}

// Groups the columns into pixel columns when they are more than the plot
// has pixels, or are already stretches of days.
bool group_to_pixels(heatmap_grid& grid, double pixels) {
  // Columns that are already stretches are regrouped even when few, so that their width fits this
  // plot.
  if (!grid.reducing && static_cast<double>(grid.columns.size()) <= pixels) return false;
  const double first = grid.columns.front().first_day;
  double last = first;
  for (const heat_column& c : grid.columns) last = std::max<double>(last, c.last_day);
  grid.origin = first;
  // Days 0 to 1000 on 500 pixels give stretches of 2 days. When all columns lie on one day the
  // width is 1, since a stretch of 0 days could not be divided by.
  grid.width = last > first ? (last - first) / pixels : 1;
  heatmap_regroup(grid, grid.origin, grid.width);
  return true;
}

// A row label of at most row_label_limit characters (UTF-8 kept whole).
std::string row_label(const std::string& name) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut therefore
    // falls at the start of the 25th character, and a name of exactly 24 stays whole.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (++characters > row_label_limit) return name.substr(0, i) + "\xE2\x80\xA6";  // an ellipsis
  }
  return name;
}

double row_label_width(const chart_labels& labels) {
  std::size_t widest = 0;
  for (const std::string& name : labels.line_names) {
    std::size_t characters = 0;
    // Measures the label as cut, so a long name widens the margin by no more than 25 characters,
    // the ellipsis included.
    for (const char c : row_label(name)) characters += (c & 0xC0) != 0x80 ? 1 : 0;
    widest = std::max(widest, characters);
  }
  return std::max(48.0, static_cast<double>(widest) * chart_char_width + 16);
}

// One rectangle of cells of one colour, as path data.
std::string cell_rect(double x0, double x1, double y0, double y1) {
  // Runs right, down, back left and closes. Only the start is absolute, so rectangles can be
  // strung together in one path.
  return "M" + number_text(x0) + " " + number_text(y0) + "h" + number_text(x1 - x0) + "v" +
         number_text(y1 - y0) + "h" + number_text(x0 - x1) + "z";
}

void put_cells(output_file* out, const plot_frame& f, heatmap_grid& grid,
               const std::vector<double>& edges) {
  // Indexed by colour key. The text is held back until the rows are done, so that each colour
  // needs just one element.
  std::vector<std::string> paths(KEY_COUNT);
  const double row_height = f.height / grid.rows;
  for (int row = 0; row < grid.rows; ++row) {
    const double y0 = f.top + row * row_height;
    // Neighbouring cells of one colour make one rectangle.
    for (std::size_t c = 0; c < grid.columns.size();) {
      const int key = cell_key(grid, grid_cell(grid, c, row));
      std::size_t end = c + 1;
      while (end < grid.columns.size() && cell_key(grid, grid_cell(grid, end, row)) == key) ++end;
      // Empty cells form runs as well, but their key of -1 must not be used as an index; the
      // background shows through. For keys 7, 7, 7, -1 one rectangle spans edges[0] to edges[3].
      if (key >= 0) {
        paths[static_cast<std::size_t>(key)] +=
            cell_rect(x_pixel(f, edges[c]), x_pixel(f, edges[end]), y0, y0 + row_height);
      }
      c = end;
    }
  }
  // crispEdges turns off smoothing, which could show thin seams between adjoining rectangles.
  put_element(out, "<g class=\"cells\" shape-rendering=\"crispEdges\">");
  for (std::size_t key = 0; key < paths.size(); ++key) {
    if (paths[key].empty()) continue;
    put_element(out, "<path fill=\"" + colour_text(key_colour(static_cast<int>(key))) + "\" d=\"" +
                         paths[key] + "\"/>");
  }
  put_element(out, "</g>");
}

void put_row_labels(output_file* out, const plot_frame& f, const chart_labels& labels, int rows) {
  const double row_height = f.height / rows;
  // Keeps labels at least 12 pixels apart: rows 5 high give 12 / 5 = 2.4, rounded up to every
  // third row.
  const int every = std::max(1, static_cast<int>(std::ceil(12 / row_height)));
  put_element(out, "<g class=\"row-labels\" text-anchor=\"end\">");
  for (int row = 0; row < rows; row += every) {
    // Half a row down is the middle, and 4 more lowers the baseline so the text looks centred.
    // line_names must hold a name for each row.
    put_element(out, "<text x=\"" + number_text(f.left - 6) + "\" y=\"" +
                         number_text(f.top + (row + 0.5) * row_height + 4) + "\">" +
                         xml_text(row_label(labels.line_names[static_cast<std::size_t>(row)])) +
                         "</text>");
  }
  put_element(out, "</g>");
}

// The colour scale's bar: where it stands and the values at its ends.
struct scale_bar {
  double x;
  double top;
  double height;
  bool log;
  double low;  // the values at the bottom and the top of the bar
  double high;
};

double bar_y(const scale_bar& bar, double value) {
  const auto s = [&bar](double v) { return bar.log ? std::log10(v) : v; };
  // On a logarithmic bar from 1 to 100 the value 10 gives t = 0.5, the middle. Equal ends also
  // give 0.5 instead of 0 / 0. SVG's y grows downwards, hence 1 - t below.
  const double t = bar.high > bar.low ? (s(value) - s(bar.low)) / (s(bar.high) - s(bar.low)) : 0.5;
  return bar.top + (1 - t) * bar.height;
}

std::vector<axis_tick> bar_ticks(const scale_bar& bar) {
  // Written as a negation so that NaN ends come here too, and the divisions below get a range
  // above zero.
  if (!(bar.high > bar.low)) return axis_ticks(bar.low, bar.low, 1);
  if (bar.log) {
    const double decades = std::log10(bar.high / bar.low);
    return log_axis_ticks(bar.low, bar.high, bar.height / decades, y_tick_spacing / 2);
  }
  return spaced_axis_ticks(bar.low, bar.high, bar.height / (bar.high - bar.low), y_tick_spacing / 2,
                           0);
}

void put_gradient(output_file* out) {
  // The gradient runs from y = 1 up to y = 0, so offset 0 lies at the bottom, where bar_y puts the
  // low value. put_scale_bar refers to it by this id.
  put_element(out,
              "<defs><linearGradient id=\"colour-scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">");
  for (int i = 0; i < gradient_stops; ++i) {
    // Dividing by one less than the count puts stops on both ends; 17 stops lie 6.25% apart.
    const double t = static_cast<double>(i) / (gradient_stops - 1);
    put_element(out, "<stop offset=\"" + number_text(t * 100) + "%\" stop-color=\"" +
                         colour_text(scale_colour(t)) + "\"/>");
  }
  put_element(out, "</linearGradient></defs>");
}

void put_scale_bar(output_file* out, const scale_bar& bar, const std::string& label) {
  put_gradient(out);
  put_element(out, "<g class=\"colour-scale\">");
  put_element(out, "<text class=\"scale-label\" x=\"" + number_text(bar.x) + "\" y=\"" +
                       number_text(bar.top - 10) + "\">" + xml_text(label) + "</text>");
  put_element(out, "<rect x=\"" + number_text(bar.x) + "\" y=\"" + number_text(bar.top) +
                       "\" width=\"" + number_text(scale_bar_width) + "\" height=\"" +
                       number_text(bar.height) +
                       "\" fill=\"url(#colour-scale)\" stroke=\"#888888\"/>");
  put_element(out, "<g class=\"scale-ticks\">");
  for (const axis_tick& tick : bar_ticks(bar)) {
    const std::string y = number_text(bar_y(bar, tick.value));
    const double right = bar.x + scale_bar_width;
    put_element(out, "<line x1=\"" + number_text(right) + "\" y1=\"" + y + "\" x2=\"" +
                         number_text(right + 4) + "\" y2=\"" + y +
                         "\" stroke=\"#444444\"/><text class=\"tick-label\" x=\"" +
                         number_text(right + 7) + "\" y=\"" +
                         number_text(bar_y(bar, tick.value) + 4) + "\">" + tick.label + "</text>");
  }
  put_element(out, "</g>");
  put_element(out, "</g>");
}

// The special values that occur, each with its colour, under the bar.
void put_specials(output_file* out, const heatmap_grid& grid, double x, double top) {
  put_element(out, "<g class=\"special-values\">");
  double y = top;
  for (const special_value& s : special_values) {
    // An absent value takes no row. This must agree with specials_present, from which the bar's
    // height is worked out.
    if (special_count(grid, s.key) == 0) continue;
    put_element(out, "<g class=\"special\"><rect x=\"" + number_text(x) + "\" y=\"" +
                         number_text(y) + "\" width=\"" + number_text(scale_bar_width) +
                         "\" height=\"12\" fill=\"" + colour_text(s.colour) + "\"/><text x=\"" +
                         number_text(x + scale_bar_width + 7) + "\" y=\"" + number_text(y + 10) +
                         "\">" + s.name + "</text></g>");
    y += swatch_height;
  }
  put_element(out, "</g>");
}

// Counts kinds, not cells: 500 NaN cells and no infinities give 1.
int specials_present(const heatmap_grid& grid) {
  int present = 0;
  for (const special_value& s : special_values) present += special_count(grid, s.key) > 0 ? 1 : 0;
  return present;
}

// What the picture leaves out or merges, for the note.
std::string grid_note(const heatmap_grid& grid, bool grouped) {
  std::string note = left_out_note(grid.left_out);
  if (grid.skipped_days > 0) {
    note = joined_note(note, std::to_string(grid.skipped_days) +
                                 (grid.skipped_days == 1 ? " day" : " days") +
                                 " that are not finite left out");
  }
  if (grouped && specials_present(grid) > 0) {
    note = joined_note(note, "a cell shows NaN or Inf when any of its days holds one");
  }
  return note;
}

}  // namespace

void write_svg_heatmap(output_file* out, const chart_labels& labels, heatmap_grid& grid,
                       const chart_time_axis& time) {
  const double left = row_label_width(labels);
  // The day range starts as that of no data and is replaced once there are columns. The value
  // range stays empty, because rows are placed by height alone.
  plot_frame f{left,
               chart_top_margin,
               chart_width - left - scale_room,
               chart_height - chart_top_margin - chart_bottom_margin,
               day_range(false, 0, 0),
               {},
               false};
  bool grouped = false;
  std::vector<double> edges;
  if (!grid.columns.empty()) {
    // Grouping comes before the edges, which read the new columns and the width it sets. Rounding
    // down gives whole pixel columns.
    grouped = group_to_pixels(grid, std::floor(f.width));
    edges = column_edges(grid, grouped, grid.width);
    const double first = grid.columns.front().first_day;
    const double last = grid.columns.back().last_day;
    // The axis reaches to the outer edges, so the first and last cells show at full width, while
    // the data range keeps the days themselves.
    f.x = {true, first, last, edges.front(), edges.back()};
  }
  const int specials = specials_present(grid);
  // The bar gives up height for the legend below it: two special values cost 8 + 36 + 8 = 52, and
  // the legend then ends level with the plot.
  const scale_bar bar{f.left + f.width + 20,
                      f.top + 8,
                      f.height - 8 - specials * swatch_height - (specials > 0 ? 8 : 0),
                      grid.scale == SCALE_LOG,
                      grid.min_value,
                      grid.max_value};
  put_svg_start(out);
  put_heading(out, labels);
  // Cells go first so that the frame and the note are painted over them.
  if (!grid.columns.empty()) put_cells(out, f, grid, edges);
  put_row_labels(out, f, labels, grid.rows);
  put_x_axis(out, f, time, false);
  put_frame(out, f);
  // A grid without ordinary values gets no bar, but its special values are still listed.
  if (grid.any_value) put_scale_bar(out, bar, labels.value_label);
  put_specials(out, grid, bar.x, bar.top + bar.height + 8);
  put_note(out, f, joined_note(labels.note, grid_note(grid, grouped)), true);
  put_svg_end(out);
}

}  // namespace corvex
