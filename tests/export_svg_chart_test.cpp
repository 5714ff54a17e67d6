// The SVG charts' drawing: many lines coloured in order along one scale, the
// value axis's label, a logarithmic value axis, a day axis of dates, and the
// heatmap, whose cells a real renderer must paint in the colours of their
// values (the scale's published ends) and of NaN and infinities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "export/colour_scale.h"
#include "export/output.h"
#include "export/svg_chart.h"
#include "export/svg_heatmap.h"
#include "tests/support/export_checkers.h"

namespace corvex {
namespace {

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// What `draw` writes to an output named `name` in `dir`, committed.
std::string drawn(const support::scratch_dir& dir, const std::string& name,
                  const std::function<void(output_file*)>& draw) {
  forget_outputs();
  draw(create_output(dir.file(name)));
  commit_outputs();
  return support::read_file(dir.file(name));
}

chart_labels box_labels(int boxes, const std::string& value_label) {
  chart_labels labels{"Title", "subtitle", "", {}, value_label};
  for (int box = 1; box <= boxes; ++box) labels.line_names.push_back("box " + std::to_string(box));
  return labels;
}

// Every value of attribute `name` in `svg`, in order, in elements whose text starts with `start`.
std::vector<std::string> attributes(const std::string& svg, const std::string& start,
                                    const std::string& name) {
  std::vector<std::string> found;
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    const std::size_t end = svg.find('>', at + start.size());
    const std::size_t key = svg.find(" " + name + "=\"", at);
    if (key == std::string::npos || key > end) continue;
    const std::size_t value = key + name.size() + 3;
    found.push_back(svg.substr(value, svg.find('"', value) - value));
  }
  return found;
}

// The texts of the <text> elements inside the group of class `group`.
std::vector<std::pair<double, std::string>> group_texts(const std::string& svg,
                                                        const std::string& group,
                                                        const char* coordinate) {
  std::vector<std::pair<double, std::string>> texts;
  const std::size_t start = svg.find("<g class=\"" + group + "\"");
  const std::size_t end = svg.find("</g>", start);
  for (std::size_t at = svg.find("<text", start); at < end; at = svg.find("<text", at + 1)) {
    const std::size_t key = svg.find(std::string(" ") + coordinate + "=\"", at) + 4;
    const std::size_t open = svg.find('>', at) + 1;
    texts.push_back({std::stod(svg.substr(key)), svg.substr(open, svg.find('<', open) - open)});
  }
  return texts;
}

struct frame_box {
  double x, y, width, height;
};

frame_box frame_of(const std::string& svg) {
  const std::string rect = svg.substr(svg.find("class=\"frame\""));
  const auto number = [&rect](const char* key) {
    return std::stod(rect.substr(rect.find(std::string(" ") + key + "=\"") + std::strlen(key) + 3));
  };
  return {number("x"), number("y"), number("width"), number("height")};
}

// CIELAB lightness of an sRGB colour "#rrggbb".
double lightness(const std::string& hex) {
  double y = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    y += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  const double f = y > 216.0 / 24389 ? std::cbrt(y) : (24389.0 / 27 * y + 16) / 116;
  return 116 * f - 16;
}

// A line chart of `boxes` lines over `days` days; box b (from 0) on day d has value(b, d).
std::string line_chart(const support::scratch_dir& dir, int boxes, int days, value_scale scale,
                       const std::function<float(int, int)>& value, const chart_labels& labels,
                       const chart_time_axis& time = {}) {
  series_set set;
  series_start(set, boxes, scale);
  std::vector<float> values(static_cast<std::size_t>(boxes));
  for (int d = 0; d < days; ++d) {
    for (int b = 0; b < boxes; ++b) values[static_cast<std::size_t>(b)] = value(b, d);
    series_add(set, static_cast<float>(d), values.data());
  }
  return drawn(dir, "chart.svg",
               [&](output_file* out) { write_svg_chart(out, labels, set, time); });
}

TEST(SvgChart, ThirtyLinesInOrderAlongOneScale) {
  support::scratch_dir dir;
  const std::string svg = line_chart(
      dir, 30, 50, SCALE_LINEAR, [](int b, int d) { return static_cast<float>(b + d); },
      box_labels(30, ""));
  const std::vector<std::string> colours = attributes(svg, "<path class=\"line\"", "stroke");
  ASSERT_EQ(colours.size(), 30u);
  EXPECT_EQ(colours.front(), "#440154");  // the scale's published dark end
  for (std::size_t i = 1; i < colours.size(); ++i) {
    EXPECT_GT(lightness(colours[i]), lightness(colours[i - 1]) + 1) << colours[i];
  }
  EXPECT_LT(lightness(colours.back()), 85) << "the lightest line must stand out on white";
  EXPECT_EQ(svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_EQ(attributes(svg, "<g class=\"legend-entry\"><line", "stroke"), colours);
  EXPECT_EQ(svg.find("class=\"y-label\""), std::string::npos);  // no label asked for
}

TEST(SvgChart, ValueAxisCarriesItsLabel) {
  support::scratch_dir dir;
  const std::string svg = line_chart(
      dir, 2, 10, SCALE_LINEAR, [](int b, int d) { return static_cast<float>(b * d); },
      box_labels(2, "\xB5g/L <dry>"));
  const std::size_t label = svg.find("class=\"y-label\"");
  ASSERT_NE(label, std::string::npos);
  const std::string element = svg.substr(label, svg.find("</text>", label) - label);
  EXPECT_NE(element.find("transform=\"rotate(-90 "), std::string::npos) << element;
  EXPECT_NE(element.find(">\xC2\xB5g/L &lt;dry&gt;"), std::string::npos) << element;
  // The label stands left of the tick labels, which stand left of the frame.
  const double label_x = std::stod(element.substr(element.find(" x=\"") + 4));
  const frame_box frame = frame_of(svg);
  for (const auto& [x, text] : group_texts(svg, "y-ticks", "x")) {
    EXPECT_GT(x - static_cast<double>(text.size()) * 7, label_x + 6) << text;
    EXPECT_LT(x, frame.x);
  }
}

TEST(SvgChart, LogarithmicAxisAtPowersOfTen) {
  support::scratch_dir dir;
  // Line b runs from 10^(b-3) to 10^(b-2); every seventh day of line 0 is zero or below.
  const auto value = [](int b, int d) {
    if (b == 0 && d % 7 == 0) return d % 14 == 0 ? 0.0f : -1.0f;
    return static_cast<float>(std::pow(10.0, b - 3 + d / 99.0));
  };
  const std::string svg = line_chart(dir, 6, 100, SCALE_LOG, value, box_labels(6, "mg/L"));
  const auto ticks = group_texts(svg, "y-ticks", "y");
  std::vector<std::string> labels;
  for (const auto& tick : ticks) labels.push_back(tick.second);
  // The data run from 10^(-3 + 1/99) (day 0 of line 0 is zero) to 10^3.
  EXPECT_EQ(labels, (std::vector<std::string>{"0.01", "0.1", "1", "10", "100", "1000"}));
  for (std::size_t i = 2; i < ticks.size(); ++i) {
    EXPECT_NEAR(ticks[i - 1].first - ticks[i].first, ticks[0].first - ticks[1].first, 0.2);
  }
  EXPECT_NE(svg.find("15 values of zero or below left out of the logarithmic scale"),
            std::string::npos);
}

TEST(SvgChart, DayAxisOfDates) {
  support::scratch_dir dir;
  chart_time_axis time;
  time.dates = true;
  time.calendar = CALENDAR_NOLEAP;
  time.reference = {2001, 1, 1};
  const std::string svg = line_chart(
      dir, 1, 365, SCALE_LINEAR, [](int, int d) { return static_cast<float>(d); },
      box_labels(1, ""), time);
  EXPECT_NE(svg.find(">date (noleap calendar)</text>"), std::string::npos);
  const frame_box frame = frame_of(svg);
  bool july = false;
  for (const auto& [x, label] : group_texts(svg, "x-ticks", "x")) {
    if (label != "2001-07") continue;
    // 2001-07-01 is day 181 of a year of 365 days; the axis runs from day 0 to day 364.
    EXPECT_NEAR(x, frame.x + 181.0 / 364 * frame.width, 0.1);
    july = true;
  }
  EXPECT_TRUE(july) << svg.substr(svg.find("x-ticks"), 600);
}

// A heatmap of 10 boxes over 20 days: box r on day d has the value 20 r + d,
// but for a NaN, a +Inf and a -Inf.
std::string small_heatmap(const support::scratch_dir& dir, const std::string& name) {
  heatmap_grid grid;
  heatmap_start(grid, 10, SCALE_LINEAR);
  for (int d = 0; d < 20; ++d) {
    float values[10];
    for (int r = 0; r < 10; ++r) values[r] = static_cast<float>(20 * r + d);
    if (d == 5) values[3] = nan_value;
    if (d == 10) values[6] = infinity;
    if (d == 15) values[8] = -infinity;
    heatmap_add(grid, static_cast<float>(365 + d), values);
  }
  return drawn(dir, name,
               [&](output_file* out) { write_svg_heatmap(out, box_labels(10, "mg/L"), grid); });
}

struct sampled_cell {
  int row;
  int day;
  int r, g, b;  // the colour a renderer paints, within 2 a channel
};

TEST(SvgHeatmap, RendererPaintsEachCellInItsColour) {
  support::scratch_dir dir;
  const std::string svg = small_heatmap(dir, "heat.svg");
  EXPECT_EQ(svg.find("href"), std::string::npos);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(attributes(svg, "<g class=\"special\"", "class").size(), 3u);
  EXPECT_NE(svg.find(">NaN</text>"), std::string::npos);
  EXPECT_NE(svg.find(">+Inf</text>"), std::string::npos);
  EXPECT_NE(svg.find(">-Inf</text>"), std::string::npos);
  EXPECT_NE(svg.find("class=\"scale-label\""), std::string::npos);

  for (const char* program : {"/usr/bin/rsvg-convert", support::system_python.c_str()}) {
    const std::string missing = support::checker_missing(program);
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
  const support::run_result rendered =
      support::run_program("/usr/bin/rsvg-convert", {"-o", "heat.png", "heat.svg"}, dir.path(), "");
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  const sampled_cell cells[] = {
      {0, 0, 0x44, 0x01, 0x54},   // the lowest value: the scale's dark end
      {9, 19, 0xFD, 0xE7, 0x25},  // the highest: its light end
      {3, 5, 0xA0, 0xA0, 0xA0},   // NaN
      {6, 10, 0xE3, 0x1A, 0x1C},  // +Inf
      {8, 15, 0xFF, 0x00, 0xFF},  // -Inf
  };
  const frame_box frame = frame_of(svg);
  std::vector<std::string> points;
  for (const sampled_cell& c : cells) {
    points.push_back(std::to_string(frame.x + (c.day + 0.5) / 20 * frame.width) + "," +
                     std::to_string(frame.y + (c.row + 0.5) / 10 * frame.height));
  }
  // Along row 4 the cells brighten day by day.
  for (int d = 0; d < 20; ++d) {
    points.push_back(std::to_string(frame.x + (d + 0.5) / 20 * frame.width) + "," +
                     std::to_string(frame.y + 4.5 / 10 * frame.height));
  }
  std::vector<std::string> args = {std::string(CORVEX_SOURCE_DIR) + "/tests/scripts/png_pixels.py",
                                   "heat.png"};
  args.insert(args.end(), points.begin(), points.end());
  const support::run_result pixels =
      support::run_program(support::system_python, args, dir.path(), "");
  ASSERT_EQ(pixels.status, 0) << pixels.out << pixels.err;
  std::vector<std::string> colours;
  std::size_t at = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(pixels.out.c_str() + at, "%d %d %d", &r, &g, &b), 3) << pixels.out;
    at = pixels.out.find('\n', at) + 1;
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
    colours.push_back(hex);
    if (i < std::size(cells)) {
      const sampled_cell& c = cells[i];
      EXPECT_NEAR(r, c.r, 2) << "row " << c.row << " day " << c.day << ": " << hex;
      EXPECT_NEAR(g, c.g, 2) << "row " << c.row << " day " << c.day << ": " << hex;
      EXPECT_NEAR(b, c.b, 2) << "row " << c.row << " day " << c.day << ": " << hex;
    }
  }
  for (std::size_t i = std::size(cells) + 1; i < colours.size(); ++i) {
    EXPECT_GE(lightness(colours[i]), lightness(colours[i - 1])) << colours[i];
  }
  EXPECT_GT(lightness(colours.back()), lightness(colours[std::size(cells)]) + 5);
}

TEST(SvgHeatmap, LongSeriesStaysSmall) {
  support::scratch_dir dir;
  heatmap_grid grid;
  heatmap_start(grid, 30, SCALE_LINEAR);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> noise(0, 1000);
  for (int d = 0; d < 20000; ++d) {
    float values[30];
    for (float& v : values) v = noise(random);
    heatmap_add(grid, static_cast<float>(d), values);
  }
  const std::string svg = drawn(dir, "noise.svg", [&](output_file* out) {
    write_svg_heatmap(out, box_labels(30, ""), grid);
  });
  EXPECT_LT(svg.size(), 1u << 20);
  EXPECT_LE(static_cast<double>(grid.columns.size()), frame_of(svg).width + 1);
  EXPECT_LE(attributes(svg, "<path fill", "fill").size(), 256u);
  EXPECT_EQ(svg.find("class=\"special\""), std::string::npos);
}

}  // namespace
}  // namespace corvex
