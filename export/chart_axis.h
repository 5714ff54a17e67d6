// The axes of a chart: ticks at round numbers (1, 2 or 5 times a power of
// ten) inside the data's range, labelled exactly, as many as fit without
// their labels touching.
#pragma once

#include <string>
#include <vector>

#include "export/calendar.h"

namespace corvex {

struct axis_tick {
  double value;
  std::string label;  // the tick's decimal value, exactly: "0.25", "1500", "1.5e+09"
};

// The ticks of the values from `low` to `high` (low <= high, both finite),
// about `wanted` of them (at least 1). A range of one value has one tick.
std::vector<axis_tick> axis_ticks(double low, double high, int wanted);

// The ticks of the values from `low` to `high` on an axis of `scale` pixels a
// unit whose labels stand side by side: the most, up to one per `spacing`
// pixels, whose labels of `char_width` pixels a character keep `spacing / 4`
// pixels apart.
std::vector<axis_tick> spaced_axis_ticks(double low, double high, double scale, double spacing,
                                         double char_width);

// The ticks of the values from `low` to `high` (0 < low <= high) on a
// logarithmic axis of `pixels_per_decade`, at least `spacing` pixels apart:
// powers of ten (every second, fifth, ... one where they crowd), or 1, 2
// and 5 times them within a decade or two, or plain round steps within less.
std::vector<axis_tick> log_axis_ticks(double low, double high, double pixels_per_decade,
                                      double spacing);

// The ticks of a day axis that shows dates: round dates (date_ticks) from day
// `low` to day `high` after `reference`, placed as spaced_axis_ticks places
// numbers. Day numbers where no round date lies in the range.
std::vector<axis_tick> spaced_date_ticks(calendar_kind kind, calendar_date reference, double low,
                                         double high, double scale, double spacing,
                                         double char_width);

// The label of the number n * 10^exponent: plain ("1500", "0.025") while it
// has at most 7 digits before the point or 6 zeros after it, else in exponent
// form ("1.5e+09", "2e-07") when `exponent_form` is asked or needed.
std::string decimal_label(long long n, int exponent, bool exponent_form);

}  // namespace corvex
