// corvex_export plot, run on generated snapshot files: the SVG file parses as
// XML, renders with a real renderer, and has a line and a legend entry per
// box, ticks inside the data's range and the notes of awkward data; options
// that ask for more than one variable or for boxes that do not exist stop it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/case_name.h"
#include "tests/support/export_checkers.h"
#include "tests/support/export_run.h"

namespace corvex::support {
namespace {

std::vector<int> box_range(int first, int last) {
  std::vector<int> boxes;
  for (int box = first; box <= last; ++box) boxes.push_back(box);
  return boxes;
}

std::string joined(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The path data of the line of `box`.
std::string line_data(const std::string& svg, int box) {
  const std::size_t line = svg.find("data-name=\"box " + std::to_string(box) + "\"");
  const std::size_t start = svg.find(" d=\"", line) + 4;
  return svg.substr(start, svg.find('"', start) - start);
}

// Every block's `value` in `boxes` of water-column slot `slot`.
std::vector<snapgen::value_override> every_block(int slot, const std::vector<int>& boxes,
                                                 const std::string& value) {
  std::vector<snapgen::value_override> overrides;
  for (int box : boxes) overrides.push_back({-1, false, slot, box, value});
  return overrides;
}

struct plot_case {
  const char* name;
  int blocks;
  std::vector<snapgen::value_override> overrides;
  std::vector<std::string> args;  // after "plot"
  bool sediment;
  int slot;
  std::vector<int> boxes;
  const char* file;   // the SVG file it writes
  const char* note;   // a part of the note, or "" for none
  const char* title;  // the expected title
};

const plot_case plot_cases[] = {
    {"WaterAllBoxes",
     40,
     {},
     {"-w", "9"},
     false,
     9,
     box_range(1, 30),
     "water_09.svg",
     "",
     "WC_VARIABLE_9"},
    {"SedimentBoxesByRange",
     40,
     {},
     {"-s", "3", "--boxes", "2,5-7", "--boxes", "9"},
     true,
     3,
     {2, 5, 6, 7, 9},
     "sediment_03.svg",
     "",
     "SED_VARIABLE_3"},
    {"ByNameWithTitle",
     12,
     {},
     {"-w", "wc_variable_12", "--title", "Bloom & <anoxia>", "-o", "chart.svg"},
     false,
     12,
     box_range(1, 30),
     "chart.svg",
     "",
     "Bloom & <anoxia>"},
    {"SingleDay",
     1,
     {},
     {"-w", "1"},
     false,
     1,
     box_range(1, 30),
     "water_01.svg",
     "a single day, 1",
     "WC_VARIABLE_1"},
    {"ConstantValues",
     30,
     every_block(2, box_range(1, 30), "2.5"),
     {"-w", "2"},
     false,
     2,
     box_range(1, 30),
     "water_02.svg",
     "every value is 2.5",
     "WC_VARIABLE_2"},
    {"AllNonFinite",
     30,
     every_block(3, box_range(1, 4), "NaN"),
     {"-w", "3", "--boxes", "1-4"},
     false,
     3,
     box_range(1, 4),
     "water_03.svg",
     "no finite value to draw",
     "WC_VARIABLE_3"},
    {"NonFiniteBreaks",
     30,
     {{10, false, 4, 1, "NaN"},
      {11, false, 4, 1, "NaN"},
      {20, false, 4, 2, "Inf"},
      {5, false, 4, 3, "-Inf"}},
     {"-w", "4", "--boxes", "1-3"},
     false,
     4,
     box_range(1, 3),
     "water_04.svg",
     "4 non-finite values (Inf, NaN) break the lines",
     "WC_VARIABLE_4"},
    {"LongSeries",
     2200,
     {},
     {"-w", "5"},
     false,
     5,
     box_range(1, 30),
     "water_05.svg",
     "",
     "WC_VARIABLE_5"},
};

class PlotCases : public ::testing::TestWithParam<plot_case> {};

TEST_P(PlotCases, ChartHasALinePerBoxTicksInRangeAndRenders) {
  const plot_case& c = GetParam();
  snapgen::options opts;
  opts.blocks = c.blocks;
  opts.seed = 17;
  opts.style = snapgen::value_style::realistic;
  const snapgen::snapshot snap = snapgen::generate_snapshot(opts, c.overrides);
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), snap.text));
  std::vector<std::string> args = {"plot"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const run_result run = run_export(dir, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  const std::string svg = read_file(dir.file(c.file));
  ASSERT_FALSE(svg.empty());
  EXPECT_EQ(count_of(svg, "<path class=\"line\""), c.boxes.size());
  EXPECT_EQ(count_of(svg, "<g class=\"legend-entry\""), c.boxes.size());
  // Long series keep at most four points per pixel column of every line.
  EXPECT_LT(svg.size(), 2u << 20);
  for (int box : c.boxes) EXPECT_LE(count_of(line_data(svg, box), "L"), 4u * 960);

  const std::string python = checker_missing(system_python);
  if (!python.empty()) GTEST_SKIP() << python;
  const value_span span = span_of(snap.blocks, c.sediment, c.slot, c.boxes);
  std::vector<std::string> check = {dir.file(c.file), joined(c.boxes), "--title", c.title};
  if (span.last_day > span.first_day) {
    check.push_back("--days=" + std::to_string(span.first_day) + "," +
                    std::to_string(span.last_day));
  }
  if (span.high > span.low) {
    // The range widened by a part in a million: std::to_string rounds to six decimals.
    const double slack = (span.high - span.low) * 1e-6;
    check.push_back("--values=" + std::to_string(span.low - slack) + "," +
                    std::to_string(span.high + slack));
  }
  if (*c.note != '\0') check.insert(check.end(), {"--note", c.note});
  const run_result checked = run_check_script(dir, "check_plot_svg.py", check);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;

  const std::string renderer = checker_missing("/usr/bin/rsvg-convert");
  if (!renderer.empty()) GTEST_SKIP() << renderer;
  const run_result rendered =
      run_program("/usr/bin/rsvg-convert", {"-o", "chart.png", c.file}, dir.path(), "");
  EXPECT_EQ(rendered.status, 0) << rendered.err;
  EXPECT_EQ(rendered.err, "");
  EXPECT_EQ(read_file(dir.file("chart.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

INSTANTIATE_TEST_SUITE_P(Charts, PlotCases, ::testing::ValuesIn(plot_cases), case_name{});

// Where a value is not finite the line stops and starts again; a finite value
// between two that are not stands alone, drawn as a short dash.
TEST(PlotGaps, NonFiniteValuesBreakTheLine) {
  snapgen::options opts;
  opts.blocks = 12;
  const std::vector<snapgen::value_override> overrides = {
      {4, false, 1, 1, "NaN"}, {6, false, 1, 1, "Inf"}, {0, false, 1, 2, "NaN"}};
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), snapgen::generate(opts, overrides)));
  const run_result run = run_export(dir, {"plot", "-w", "1", "--boxes", "1-3"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = read_file(dir.file("water_01.svg"));
  // Box 1: blocks 1-4, block 6 alone, blocks 8-12.
  EXPECT_EQ(count_of(line_data(svg, 1), "M"), 3u);
  EXPECT_EQ(count_of(line_data(svg, 1), "L"), 3u + 4u);
  EXPECT_EQ(count_of(line_data(svg, 1), "m-2 0h4"), 1u);
  // Box 2 starts at block 2; box 3 is whole.
  EXPECT_EQ(count_of(line_data(svg, 2), "M"), 1u);
  EXPECT_EQ(count_of(line_data(svg, 2), "L"), 10u);
  EXPECT_EQ(count_of(line_data(svg, 3), "L"), 11u);
}

struct usage_case {
  const char* name;
  std::vector<std::string> args;  // after "plot"
  const char* message;            // a part of standard error
};

const usage_case usage_cases[] = {
    {"NoVariable", {}, "plot draws one variable"},
    {"WaterAndSediment", {"-w", "1", "-s", "1"}, "excludes"},
    {"TwoWaterOptions", {"-w", "1", "-w", "2"}, "-w"},
    {"Range", {"-w", "1-3"}, "plot draws one variable: give one slot number or name, not \"1-3\""},
    {"List", {"-s", "1,2"}, "plot draws one variable"},
    {"All", {"-w", "all"}, "plot draws one variable"},
    {"UnfilledSlot", {"-w", "7"}, "no block fills water-column slot 7"},
    {"BoxZero", {"-w", "1", "--boxes", "0"}, "bad box \"0\" in --boxes: the water-column boxes"},
    {"SedimentBoxEleven", {"-s", "1", "--boxes", "3,11"}, "the sediment boxes are 1 to 10"},
    {"BackwardBoxRange", {"-w", "1", "--boxes", "5-2"}, "bad box \"5-2\""},
    {"UnknownName", {"-w", "chlorophyll"}, "no water-column variable is named \"chlorophyll\""},
};

class PlotUsage : public ::testing::TestWithParam<usage_case> {};

TEST_P(PlotUsage, StopsWithStatusTwoAndWritesNothing) {
  const usage_case& c = GetParam();
  snapgen::options opts;
  opts.blocks = 2;
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), snapgen::generate(opts)));
  std::vector<std::string> args = {"plot"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const run_result run = run_export(dir, args);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.err.rfind("corvex_export: ", 0), 0u) << run.err;
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"kpr_snp.opt"});
}

INSTANTIATE_TEST_SUITE_P(Options, PlotUsage, ::testing::ValuesIn(usage_cases), case_name{});

// The chart in examples/ (whose PNG the README shows) is what the run writes.
TEST(PlotExample, CommittedChartIsWhatTheRunWrites) {
  const std::string examples = std::string(CORVEX_SOURCE_DIR) + "/examples/";
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), read_file(examples + "kpr_snp.opt")));
  const run_result run = run_export(dir, {"plot", "-w", "1", "kpr_snp.opt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir.file("water_01.svg")), read_file(examples + "water_01.svg"));
}

// A file that ends inside a block: no chart, unless --allow-truncated asks for
// the complete blocks.
TEST(PlotTruncated, CompleteBlocksOnlyWhenAllowed) {
  snapgen::options opts;
  opts.blocks = 3;
  const std::string text = snapgen::generate(opts);
  scratch_dir dir;
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), text.substr(0, text.size() - 2000)));
  const run_result refused = run_export(dir, {"plot", "-w", "1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(path_exists(dir.file("water_01.svg")));
  const run_result allowed = run_export(dir, {"plot", "-w", "1", "--allow-truncated"});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_NE(allowed.err.find("kept the 2 complete blocks"), std::string::npos) << allowed.err;
  EXPECT_EQ(count_of(line_data(read_file(dir.file("water_01.svg")), 1), "L"), 1u);
}

}  // namespace
}  // namespace corvex::support
