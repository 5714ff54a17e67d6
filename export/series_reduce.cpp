/*
 * Gathers the points of each line into spans while tracking the ranges for the axes. series_add
 * takes one day at a time: at first each day has a column of its own, and past the day limit
 * columns become stretches of days, with older spans regrouped to match. All lines share one
 * origin and width, so they are always regrouped together.
 */
#include "export/series_reduce.h"

#include <algorithm>
#include <cmath>

namespace corvex {

namespace {

void add_value(series_set& set, series_line& line, float day, float value, std::int64_t column) {
  if (!std::isfinite(value) || (set.scale == SCALE_LOG && value <= 0)) {
    // The gap waits here until the line's next drawable value, whose span takes it as gap_before.
    line.pending_gap = true;
    ++(std::isfinite(value) ? set.left_out : set.non_finite);
    return;
  }
  set.min_value = set.any_value ? std::min(set.min_value, value) : value;
  set.max_value = set.any_value ? std::max(set.max_value, value) : value;
  set.any_value = true;
  const chart_point p{day, value};
  const series_span span{p, p, p, p, true, line.pending_gap, false, column};
  line.pending_gap = false;
  // An equal column is the same stretch; a greater one means the day went back, and the point
  // joins the last span so columns keep ascending.
  if (!line.spans.empty() && line.spans.back().column >= column) {
    line.spans.back() = merged_spans(line.spans.back(), span);
  } else {
    line.spans.push_back(span);
  }
}

void note_day(series_set& set, float day) {
  if (!set.any_day) set.first_day = set.min_day = set.max_day = day;
  set.min_day = std::min(set.min_day, day);
  set.max_day = std::max(set.max_day, day);
  set.any_day = true;
}

// From here on a line keeps stretches of days: half the stretch limit spans
// the days seen so far.
void start_reducing(series_set& set) {
  set.reducing = true;
  set.origin = set.min_day;
  // Days 0 to 2000 give 2000 / 2048, about 0.98 days a stretch. If all days so far are equal the
  // width would be 0, so it becomes 1.
  set.width = (static_cast<double>(set.max_day) - set.min_day) / (series_stretch_limit / 2);
  if (!(set.width > 0)) set.width = 1;
  for (series_line& line : set.lines) regroup_spans(line, set.origin, set.width);
  set.last_column = 0;
}

// The stretch of `day`; when it lies beyond the limit, the stretches double
// in width, neighbours merging, until it fits.
std::int64_t reducing_column(series_set& set, float day) {
  std::int64_t column = std::max(stretch_of(day, set.origin, set.width), set.last_column);
  while (column >= series_stretch_limit) {
    set.width *= 2;
    for (series_line& line : set.lines) regroup_spans(line, set.origin, set.width);
    // The origin stays, so stretches 2k and 2k+1 become k and the latest column halves too. With
    // the width above, day 4000 falls in stretch 4096, one too far; after doubling it is 2048.
    set.last_column /= 2;
    column = std::max(stretch_of(day, set.origin, set.width), set.last_column);
  }
  set.last_column = column;
  return column;
}

}  // namespace

std::int64_t stretch_of(double day, double origin, double width) {
  // Past 10^15 lies beyond any stretch a plot can use; the bound keeps the
  // conversion to an integer defined.
  const double q = std::floor((day - origin) / width);
  return static_cast<std::int64_t>(std::clamp(q, -1.0, 1e15));
}

void series_start(series_set& set, int line_count, value_scale scale) {
  set = series_set{};
  set.scale = scale;
  set.lines.assign(static_cast<std::size_t>(line_count), series_line{{}, false});
}

void series_add(series_set& set, float day, const float* values) {
  ++set.days;
  if (!std::isfinite(day)) {
    for (series_line& line : set.lines) line.pending_gap = true;
    set.non_finite += static_cast<std::int64_t>(set.lines.size());
    return;
  }
  // Noted before reducing starts, so that the first width already covers this day.
  note_day(set, day);
  if (!set.reducing && set.days > series_every_day_limit) start_reducing(set);
  const std::int64_t column = set.reducing ? reducing_column(set, day) : set.days;
  for (std::size_t i = 0; i < set.lines.size(); ++i) {
    add_value(set, set.lines[i], day, values[i], column);
  }
}

series_span merged_spans(const series_span& a, const series_span& b) {
  const bool low_from_a = a.low.y <= b.low.y;
  const bool high_from_a = a.high.y >= b.high.y;
  series_span m = a;
  m.last = b.last;
  m.low = low_from_a ? a.low : b.low;
  m.high = high_from_a ? a.high : b.high;
  // When both extremes come from one span its own order holds; otherwise the low is first exactly
  // when it comes from a.
  if (low_from_a == high_from_a) {
    m.low_first = low_from_a ? a.low_first : b.low_first;
  } else {
    m.low_first = low_from_a;
  }
  m.gap_within = a.gap_within || b.gap_before || b.gap_within;
  return m;
}

void regroup_spans(series_line& line, double origin, double width) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < line.spans.size(); ++i) {
    series_span span = line.spans[i];
    span.column = stretch_of(span.first.x, origin, width);
    if (kept > 0 && line.spans[kept - 1].column >= span.column) {
      line.spans[kept - 1] = merged_spans(line.spans[kept - 1], span);
    } else {
      // Compacts in place: kept never passes i, so no span is overwritten before it is read.
      line.spans[kept++] = span;
    }
  }
  line.spans.resize(kept);
}

}  // namespace corvex
