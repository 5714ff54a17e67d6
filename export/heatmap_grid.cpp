/*
 * Folds each day's values into a grid of columns and box rows whose size stays bounded.
 * heatmap_start must come first; heatmap_add then opens a column or extends the last one and hands
 * each value to add_value, which updates the cell and the grid-wide totals together. Once the
 * columns reach heatmap_every_day_limit, heatmap_regroup merges them into stretches, and does so
 * again when a stretch number would reach its limit. cell_mark and cell_position turn a cell into
 * what is drawn.
 */
#include "export/heatmap_grid.h"

#include <algorithm>
#include <cmath>

namespace corvex {

namespace {

void add_cells(heat_cell& into, const heat_cell& from) {
  into.sum += from.sum;
  into.shown += from.shown;
  into.nan += from.nan;
  into.plus_infinity += from.plus_infinity;
  into.minus_infinity += from.minus_infinity;
  into.left_out += from.left_out;
}

// Column `from` (after `into`) joins column `into`.
void merge_columns(heatmap_grid& grid, std::size_t into, std::size_t from) {
  grid.columns[into].last_day = std::max(grid.columns[into].last_day, grid.columns[from].last_day);
  for (int row = 0; row < grid.rows; ++row)
    add_cells(grid_cell(grid, into, row), grid_cell(grid, from, row));
}

// Regrouping moves columns only towards the front (`to` <= `from`), so a column still to be read
// is not overwritten.
void move_column(heatmap_grid& grid, std::size_t to, std::size_t from) {
  if (to == from) return;
  grid.columns[to] = grid.columns[from];
  for (int row = 0; row < grid.rows; ++row) grid_cell(grid, to, row) = grid_cell(grid, from, row);
}

void add_value(heatmap_grid& grid, heat_cell& cell, float value) {
  if (std::isnan(value)) {
    ++cell.nan;
    ++grid.nan;
  } else if (std::isinf(value)) {
    ++(value > 0 ? cell.plus_infinity : cell.minus_infinity);
    ++(value > 0 ? grid.plus_infinity : grid.minus_infinity);
  } else if (grid.scale == SCALE_LOG && value <= 0) {
    ++cell.left_out;
    ++grid.left_out;
  } else {
    // On a log scale the sum holds logarithms (1000 adds 3), while the range below keeps plain
    // values, whose logs cell_position takes.
    cell.sum += grid.scale == SCALE_LOG ? std::log10(static_cast<double>(value)) : value;
    ++cell.shown;
    // The first value shown sets both ends; otherwise the zeroed range would pull in 0.
    grid.min_value = grid.any_value ? std::min<double>(grid.min_value, value) : value;
    grid.max_value = grid.any_value ? std::max<double>(grid.max_value, value) : value;
    grid.any_value = true;
  }
}

// From here on the columns are stretches: half the stretch limit spans the
// days seen so far.
void start_reducing(heatmap_grid& grid) {
  grid.reducing = true;
  grid.origin = grid.columns.front().first_day;
  // Days 0 to 1999 give a width of 1999 / 1024, about 1.95 days, leaving about half the stretch
  // numbers free for later days.
  grid.width = (static_cast<double>(grid.columns.back().last_day) - grid.origin) /
               (heatmap_stretch_limit / 2);
  // A width of zero could not grow by doubling in reducing_stretch.
  if (!(grid.width > 0)) grid.width = 1;
  heatmap_regroup(grid, grid.origin, grid.width);
}

// The stretch of `day`; when it lies beyond the limit, the stretches double
// in width, neighbours merging, until it fits.
std::int64_t reducing_stretch(heatmap_grid& grid, float day) {
  for (;;) {
    // A day that goes back takes the last column's stretch, so it joins that column.
    const std::int64_t stretch =
        std::max(stretch_of(day, grid.origin, grid.width), grid.columns.back().stretch);
    if (stretch < heatmap_stretch_limit) return stretch;
    grid.width *= 2;
    heatmap_regroup(grid, grid.origin, grid.width);
  }
}

}  // namespace

// The order decides: one NaN outweighs infinities and ordinary values. A cell holding nothing but
// left-out values is HEAT_EMPTY.
heat_mark cell_mark(const heat_cell& cell) {
  if (cell.nan > 0) return HEAT_NAN;
  if (cell.plus_infinity > 0) return HEAT_PLUS_INFINITY;
  if (cell.minus_infinity > 0) return HEAT_MINUS_INFINITY;
  return cell.shown > 0 ? HEAT_VALUE : HEAT_EMPTY;
}

void heatmap_start(heatmap_grid& grid, int rows, value_scale scale) {
  grid = heatmap_grid{};
  grid.rows = rows;
  grid.scale = scale;
}

void heatmap_add(heatmap_grid& grid, float day, const float* values) {
  ++grid.days;
  if (!std::isfinite(day)) {
    ++grid.skipped_days;
    return;
  }
  if (!grid.reducing && static_cast<std::int64_t>(grid.columns.size()) >= heatmap_every_day_limit)
    start_reducing(grid);
  // A new column, unless the day belongs to the last one: no later than its
  // last day, or in its stretch.
  const std::int64_t stretch =
      grid.reducing ? reducing_stretch(grid, day) : static_cast<std::int64_t>(grid.columns.size());
  const bool joins =
      !grid.columns.empty() && (grid.reducing ? stretch == grid.columns.back().stretch
                                              : day <= grid.columns.back().last_day);
  if (!joins) {
    grid.columns.push_back({day, day, stretch});
    // The new cells start at zero and keep cells.size() equal to columns times rows, which
    // grid_cell relies on.
    grid.cells.resize(grid.cells.size() + static_cast<std::size_t>(grid.rows), heat_cell{});
  }
  heat_column& column = grid.columns.back();
  column.last_day = std::max(column.last_day, day);
  for (int row = 0; row < grid.rows; ++row)
    add_value(grid, grid_cell(grid, grid.columns.size() - 1, row), values[row]);
}

void heatmap_regroup(heatmap_grid& grid, double origin, double width) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < grid.columns.size(); ++i) {
    const std::int64_t stretch = stretch_of(grid.columns[i].first_day, origin, width);
    // Works in place: columns falling in stretches 0, 0, 1, 3 end as three columns, 0, 1 and 3.
    if (kept > 0 && grid.columns[kept - 1].stretch >= stretch) {
      merge_columns(grid, kept - 1, i);
    } else {
      move_column(grid, kept, i);
      grid.columns[kept++].stretch = stretch;
    }
  }
  grid.columns.resize(kept);
  grid.cells.resize(kept * static_cast<std::size_t>(grid.rows));
}

// Needs a cell with `shown` above 0. On a log scale from 1 to 100, a lone 10 gives (1 - 0) / (2 -
// 0) = 0.5.
double cell_position(const heatmap_grid& grid, const heat_cell& cell) {
  const double mean = cell.sum / cell.shown;
  const bool log = grid.scale == SCALE_LOG;
  const double low = log ? std::log10(grid.min_value) : grid.min_value;
  const double high = log ? std::log10(grid.max_value) : grid.max_value;
  if (!(high > low)) return 0.5;
  return std::clamp((mean - low) / (high - low), 0.0, 1.0);
}

}  // namespace corvex
