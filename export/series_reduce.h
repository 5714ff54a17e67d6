// The lines of a plot, gathered block by block in one pass. A short series
// keeps every day; a long one keeps, per stretch of days narrower than a
// pixel, the first, the last, the lowest and the highest point, so its
// picture is the same and its memory bounded whatever the number of days.
#pragma once

#include <cstdint>
#include <vector>

namespace corvex {

// Days kept one by one; beyond this the lines are reduced.
inline constexpr std::int64_t series_every_day_limit = 2000;
// Stretches of days kept per line while reducing: a stretch is at most
// 1/2048 of the days seen, and the stretches halve in number when the days
// pass this many.
inline constexpr std::int64_t series_stretch_limit = 4096;

// How values stand on the value axis. On a logarithmic scale zero and
// negative values have no place: they are left out, breaking the line.
enum value_scale : int { SCALE_LINEAR, SCALE_LOG };

struct chart_point {
  float x;  // the day
  float y;  // the value, finite
};

// The finite points of a stretch of consecutive days of one line, in the
// order of days: a single day is a span whose four points are the same.
struct series_span {
  chart_point first;
  chart_point last;
  chart_point low;
  chart_point high;
  bool low_first;       // low comes no later than high
  bool gap_before;      // a non-finite value came between the previous span and this one
  bool gap_within;      // a non-finite value came between first and last
  std::int64_t column;  // the stretch of days it stands for
};

// One line.
struct series_line {
  std::vector<series_span> spans;
  bool pending_gap;  // a non-finite value came after the last finite one
};

// Every line of a plot, with the ranges the axes need.
struct series_set {
  std::vector<series_line> lines;
  value_scale scale;
  std::int64_t days;         // days added
  std::int64_t non_finite;   // non-finite values met (a non-finite day counts once per line)
  std::int64_t left_out;     // finite values that the scale has no place for
  bool reducing;             // the stretches are wider than one day
  double origin;             // while reducing: the day where stretch 0 starts
  double width;              //   and the days each stretch spans
  std::int64_t last_column;  // the stretch of the latest day
  bool any_day;              // a finite day was added
  float first_day;
  float min_day;
  float max_day;
  bool any_value;  // a value was added that the scale shows
  float min_value;
  float max_value;
};

// The stretch of `width` days from `origin` that `day` falls in: 0 for the
// first; -1 for any day before it.
std::int64_t stretch_of(double day, double origin, double width);

// An empty set of `line_count` lines on the value scale `scale`.
void series_start(series_set& set, int line_count, value_scale scale = SCALE_LINEAR);

// Adds one day: `values` holds one value per line. A non-finite value, a
// value the scale leaves out, or a non-finite day, breaks each line it falls
// on.
void series_add(series_set& set, float day, const float* values);

// The two spans as one: `a`'s days, then `b`'s.
series_span merged_spans(const series_span& a, const series_span& b);

// Regroups the spans of `line` into stretches of `width` days from `origin`:
// spans whose first days fall in one stretch become one span. A stretch never
// goes back, so days that go back stay in the stretch reached.
void regroup_spans(series_line& line, double origin, double width);

}  // namespace corvex
