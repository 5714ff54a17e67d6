// The cells of a heatmap, gathered as blocks stream in: checked against the
// whole series kept aside. Each column must hold exactly the sums and counts
// of its own days, the columns must cover every day in order, memory must stay
// within the stretch limit, and regrouping must keep every count.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "export/heatmap_grid.h"
#include "tests/support/case_name.h"

namespace corvex {
namespace {

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

struct day_values {
  float day;
  std::vector<float> values;
};

// The cell of `row` that the days from `first` to `last` (indices) make.
heat_cell expected_cell(const std::vector<day_values>& days, std::size_t first, std::size_t last,
                        int row, value_scale scale) {
  heat_cell cell{};
  for (std::size_t i = first; i <= last; ++i) {
    const float v = days[i].values[static_cast<std::size_t>(row)];
    if (std::isnan(v)) {
      ++cell.nan;
    } else if (std::isinf(v)) {
      ++(v > 0 ? cell.plus_infinity : cell.minus_infinity);
    } else if (scale == SCALE_LOG && v <= 0) {
      ++cell.left_out;
    } else {
      cell.sum += scale == SCALE_LOG ? std::log10(static_cast<double>(v)) : v;
      ++cell.shown;
    }
  }
  return cell;
}

// Checks every column of `grid` against the days it covers (days increasing).
void check_columns(heatmap_grid& grid, const std::vector<day_values>& days) {
  std::size_t next = 0;
  for (std::size_t c = 0; c < grid.columns.size(); ++c) {
    const heat_column& column = grid.columns[c];
    ASSERT_LT(next, days.size());
    EXPECT_EQ(days[next].day, column.first_day) << "column " << c;
    std::size_t last = next;
    while (last + 1 < days.size() && days[last + 1].day <= column.last_day) ++last;
    EXPECT_EQ(days[last].day, column.last_day) << "column " << c;
    for (int row = 0; row < grid.rows; ++row) {
      const heat_cell expected = expected_cell(days, next, last, row, grid.scale);
      const heat_cell& cell = grid_cell(grid, c, row);
      EXPECT_EQ(cell.shown, expected.shown) << "column " << c << " row " << row;
      EXPECT_NEAR(cell.sum, expected.sum, 1e-9 * (1 + std::fabs(expected.sum)))
          << "column " << c << " row " << row;
      EXPECT_EQ(cell.nan, expected.nan);
      EXPECT_EQ(cell.plus_infinity, expected.plus_infinity);
      EXPECT_EQ(cell.minus_infinity, expected.minus_infinity);
      EXPECT_EQ(cell.left_out, expected.left_out);
    }
    next = last + 1;
  }
  EXPECT_EQ(next, days.size()) << "days left out at the end";
}

struct grid_case {
  const char* name;
  int days;
  double special_share;  // of values that are NaN or infinite
  value_scale scale;
};

const grid_case grid_cases[] = {
    {"FewDays", 12, 0.2, SCALE_LINEAR},
    {"EveryDayKept", 2000, 0.01, SCALE_LINEAR},
    {"JustPastTheLimit", 2001, 0, SCALE_LINEAR},
    {"Reduced", 30000, 0.001, SCALE_LINEAR},
    {"ReducedOnALogScale", 9000, 0.01, SCALE_LOG},
};

class HeatmapGrid : public ::testing::TestWithParam<grid_case> {};

TEST_P(HeatmapGrid, ColumnsHoldTheirOwnDays) {
  const grid_case& c = GetParam();
  constexpr int rows = 4;
  std::mt19937 random(static_cast<unsigned>(c.days));
  std::uniform_real_distribution<float> value(-50.0f, 1000.0f);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<day_values> days;
  heatmap_grid grid;
  heatmap_start(grid, rows, c.scale);
  double day = 365;
  for (int d = 0; d < c.days; ++d) {
    day += 0.25 + unit(random) * 3;
    day_values row{static_cast<float>(day), {}};
    for (int r = 0; r < rows; ++r) {
      const double u = unit(random);
      const float special = u < c.special_share / 3       ? nan_value
                            : u < c.special_share * 2 / 3 ? infinity
                                                          : -infinity;
      row.values.push_back(u < c.special_share ? special : value(random));
    }
    heatmap_add(grid, row.day, row.values.data());
    days.push_back(row);
  }
  EXPECT_EQ(grid.reducing, c.days > heatmap_every_day_limit);
  EXPECT_LE(static_cast<std::int64_t>(grid.columns.size()), heatmap_stretch_limit);
  if (!grid.reducing) {
    EXPECT_EQ(grid.columns.size(), days.size());
  }
  check_columns(grid, days);
  // Regrouped to the 700 pixel columns of a plot: the same holds, in at most 701 columns.
  heatmap_grid pixels = grid;
  const double first = days.front().day;
  heatmap_regroup(pixels, first, (days.back().day - first) / 700);
  EXPECT_LE(pixels.columns.size(), 701u);
  check_columns(pixels, days);
}

INSTANTIATE_TEST_SUITE_P(Grids, HeatmapGrid, ::testing::ValuesIn(grid_cases), support::case_name{});

TEST(HeatmapGrid, DaysThatGoBackOrAreNotFinite) {
  heatmap_grid grid;
  heatmap_start(grid, 1, SCALE_LINEAR);
  const float rows[][2] = {{1, 10}, {3, 20}, {2, 30}, {nan_value, 40}, {infinity, 50}, {4, 60}};
  for (const auto& row : rows) heatmap_add(grid, row[0], row + 1);
  EXPECT_EQ(grid.days, 6);
  EXPECT_EQ(grid.skipped_days, 2);
  // Day 2 after day 3 joins day 3's column.
  ASSERT_EQ(grid.columns.size(), 3u);
  EXPECT_EQ(grid.columns[1].first_day, 3.0f);
  EXPECT_EQ(grid.columns[1].last_day, 3.0f);
  EXPECT_EQ(grid_cell(grid, 1, 0).shown, 2);
  EXPECT_EQ(grid_cell(grid, 1, 0).sum, 50.0);
  EXPECT_EQ(grid.min_value, 10.0);
  EXPECT_EQ(grid.max_value, 60.0);
}

TEST(HeatmapGrid, MarksAndPositionsOfCells) {
  heatmap_grid grid;
  heatmap_start(grid, 1, SCALE_LOG);
  const float values[] = {0.01f, 100.0f, 1.0f, 10.0f};
  for (int d = 0; d < 4; ++d) heatmap_add(grid, static_cast<float>(d), values + d);
  // On a logarithmic scale from 0.01 to 100, 1 is halfway and 10 three quarters.
  EXPECT_NEAR(cell_position(grid, grid_cell(grid, 2, 0)), 0.5, 1e-6);
  EXPECT_NEAR(cell_position(grid, grid_cell(grid, 3, 0)), 0.75, 1e-6);
  EXPECT_NEAR(cell_position(grid, grid_cell(grid, 0, 0)), 0.0, 1e-6);
  // A cell whose days mix values: NaN first, then +Inf, then -Inf, then the mean.
  const struct {
    heat_cell cell;
    heat_mark mark;
  } cases[] = {
      {{5, 2, 1, 1, 1, 0}, HEAT_NAN},
      {{5, 2, 0, 1, 1, 0}, HEAT_PLUS_INFINITY},
      {{5, 2, 0, 0, 1, 0}, HEAT_MINUS_INFINITY},
      {{5, 2, 0, 0, 0, 3}, HEAT_VALUE},
      {{0, 0, 0, 0, 0, 3}, HEAT_EMPTY},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_mark(c.cell), c.mark);
}

}  // namespace
}  // namespace corvex
