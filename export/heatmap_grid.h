// The cells of a heatmap, gathered block by block in one pass: one column per
// day while the days are few, then per stretch of days, one row per box. A
// cell keeps the sum and count of the values it shows and counts the values
// it cannot show, so that its colour and its marks come out the same however
// the days are grouped, in memory bounded whatever the number of days.
#pragma once

#include <cstdint>
#include <vector>

#include "export/series_reduce.h"

namespace corvex {

// Columns kept one per day; beyond this the columns are stretches of days.
inline constexpr std::int64_t heatmap_every_day_limit = 2000;
// Stretches kept while reducing: they halve in number when they pass this.
inline constexpr std::int64_t heatmap_stretch_limit = 2048;

// One box over one column's days.
struct heat_cell {
  double sum;          // of the values shown: the values, or on a log scale their log10
  std::int32_t shown;  // values summed
  std::int32_t nan;
  std::int32_t plus_infinity;
  std::int32_t minus_infinity;
  std::int32_t left_out;  // finite values the scale has no place for (zero or below on a log scale)
};

// What a cell shows: the mean of its values on the colour scale, or the
// first of these that any of its days holds, so that a value that is not a
// number or infinite is seen however many days share the cell.
enum heat_mark : int { HEAT_VALUE, HEAT_NAN, HEAT_PLUS_INFINITY, HEAT_MINUS_INFINITY, HEAT_EMPTY };

heat_mark cell_mark(const heat_cell& cell);

// The days of one column.
struct heat_column {
  float first_day;
  float last_day;
  std::int64_t stretch;  // while reducing: the stretch of days it stands for
};

struct heatmap_grid {
  int rows;  // boxes
  value_scale scale;
  std::vector<heat_column> columns;
  std::vector<heat_cell> cells;  // column after column, `rows` cells each
  std::int64_t days;             // days added
  std::int64_t skipped_days;     // days that were not finite, left out whole
  bool reducing;                 // the columns are stretches of days
  double origin;                 // while reducing: the day where stretch 0 starts
  double width;                  //   and the days each stretch spans
  bool any_value;                // a value was added that the scale shows
  double min_value;              // the lowest and highest of them (as values, not logs)
  double max_value;
  std::int64_t nan;  // values of each kind, over every cell
  std::int64_t plus_infinity;
  std::int64_t minus_infinity;
  std::int64_t left_out;
};

// An empty grid of `rows` boxes on the value scale `scale`.
void heatmap_start(heatmap_grid& grid, int rows, value_scale scale);

// Adds one day: `values` holds one value per box. A day no later than the
// last column's joins that column; a day that is not finite is left out.
void heatmap_add(heatmap_grid& grid, float day, const float* values);

// The cell of box row `row` (from 0) in column `column`.
inline heat_cell& grid_cell(heatmap_grid& grid, std::size_t column, int row) {
  return grid.cells[column * static_cast<std::size_t>(grid.rows) + static_cast<std::size_t>(row)];
}

// Regroups the columns into stretches of `width` days from `origin`:
// columns whose first days fall in one stretch become one, their cells'
// sums and counts added. A stretch never goes back.
void heatmap_regroup(heatmap_grid& grid, double origin, double width);

// The value a cell of HEAT_VALUE shows on its colour scale, from 0 to 1 of
// the grid's range (0.5 when the range is a single value).
double cell_position(const heatmap_grid& grid, const heat_cell& cell);

}  // namespace corvex
