// The lines of a plot, reduced as they stream in: checked against the whole
// series kept aside. Every span must be a run of consecutive finite points
// whose first, last, lowest and highest points it holds exactly, the runs must
// cover every finite point in order, and the gap marks must sit where the
// non-finite values were.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "export/series_reduce.h"
#include "tests/support/case_name.h"

namespace corvex {
namespace {

struct sample {
  float day;
  float value;  // may be non-finite
};

// True when the line shows `value`: a finite value, positive on a logarithmic scale.
bool shown(float value, value_scale scale) {
  return std::isfinite(value) && (scale == SCALE_LINEAR || value > 0);
}

// The first point of `points` (from `from`) with the lowest (or highest) value shown.
std::size_t extreme_at(const std::vector<sample>& points, std::size_t from, std::size_t to,
                       bool lowest, value_scale scale) {
  std::size_t best = from;
  for (std::size_t i = from; i < to; ++i) {
    if (!shown(points[i].value, scale)) continue;
    if (!shown(points[best].value, scale) ||
        (lowest ? points[i].value < points[best].value : points[i].value > points[best].value))
      best = i;
  }
  return best;
}

void expect_point(const chart_point& p, const sample& s, const char* which, std::size_t span) {
  EXPECT_EQ(p.x, s.day) << which << " of span " << span;
  EXPECT_EQ(p.y, s.value) << which << " of span " << span;
}

// Checks one line's spans against its samples (days strictly increasing).
void check_line(const series_line& line, const std::vector<sample>& points, value_scale scale) {
  std::size_t next = 0;  // the first sample not yet covered
  for (std::size_t k = 0; k < line.spans.size(); ++k) {
    const series_span& s = line.spans[k];
    bool gap_before = false;
    while (next < points.size() && points[next].day < s.first.x) {
      ASSERT_FALSE(shown(points[next].value, scale)) << "shown point left out before span " << k;
      gap_before = true;
      ++next;
    }
    ASSERT_LT(next, points.size());
    std::size_t end = next;
    bool gap_within = false;
    while (end < points.size() && points[end].day <= s.last.x) {
      gap_within = gap_within || !shown(points[end].value, scale);
      ++end;
    }
    expect_point(s.first, points[next], "first", k);
    expect_point(s.last, points[end - 1], "last", k);
    const std::size_t low = extreme_at(points, next, end, true, scale);
    const std::size_t high = extreme_at(points, next, end, false, scale);
    expect_point(s.low, points[low], "low", k);
    expect_point(s.high, points[high], "high", k);
    EXPECT_EQ(s.low_first, low <= high) << "span " << k;
    EXPECT_EQ(s.gap_before, gap_before) << "span " << k;
    EXPECT_EQ(s.gap_within, gap_within) << "span " << k;
    next = end;
  }
  for (; next < points.size(); ++next)
    EXPECT_FALSE(shown(points[next].value, scale)) << "shown point left out at the end";
}

struct reduce_case {
  const char* name;
  int days;
  double non_finite_share;
  bool irregular_days;  // steps of 0.1 to 10 days instead of 0.5
  value_scale scale;
};

const reduce_case reduce_cases[] = {
    {"TenDays", 10, 0, false, SCALE_LINEAR},
    {"EveryDayKept", 2000, 0.05, false, SCALE_LINEAR},
    {"JustPastTheLimit", 2001, 0, false, SCALE_LINEAR},
    {"FiveThousand", 5000, 0, true, SCALE_LINEAR},
    {"ManyGaps", 20000, 0.3, false, SCALE_LINEAR},
    {"SparseGaps", 100000, 0.001, true, SCALE_LINEAR},
    // Half the values are zero or below: on a logarithmic scale they break the lines.
    {"LogScaleEveryDay", 1500, 0.05, true, SCALE_LOG},
    {"LogScaleReduced", 20000, 0.01, false, SCALE_LOG},
};

class SeriesReduce : public ::testing::TestWithParam<reduce_case> {};

TEST_P(SeriesReduce, SpansHoldEachRunsExtremesAndGaps) {
  const reduce_case& c = GetParam();
  constexpr int lines = 3;
  std::mt19937 random(static_cast<unsigned>(c.days));
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<sample>> points(lines);
  series_set set;
  series_start(set, lines, c.scale);
  double day = 365;
  for (int d = 0; d < c.days; ++d) {
    day += c.irregular_days ? 0.1 + unit(random) * 9.9 : 0.5;
    float values[lines];
    for (int i = 0; i < lines; ++i) {
      const bool gap = unit(random) < c.non_finite_share;
      values[i] = gap ? (i == 0 ? std::numeric_limits<float>::quiet_NaN()
                                : std::numeric_limits<float>::infinity())
                      : value(random);
      points[i].push_back({static_cast<float>(day), values[i]});
    }
    series_add(set, static_cast<float>(day), values);
  }
  EXPECT_EQ(set.reducing, c.days > series_every_day_limit);
  for (int i = 0; i < lines; ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_LE(static_cast<std::int64_t>(set.lines[i].spans.size()), series_stretch_limit);
    if (!set.reducing) {
      std::size_t finite = 0;
      for (const sample& s : points[i]) finite += shown(s.value, c.scale) ? 1 : 0;
      EXPECT_EQ(set.lines[i].spans.size(), finite);
    }
    check_line(set.lines[i], points[i], c.scale);
    // Regrouped to the 800 pixel columns of a plot: the same holds, in at most 801 spans.
    series_line columns = set.lines[i];
    regroup_spans(columns, set.min_day, (static_cast<double>(set.max_day) - set.min_day) / 800);
    EXPECT_LE(columns.spans.size(), 801u);
    check_line(columns, points[i], c.scale);
  }
}

INSTANTIATE_TEST_SUITE_P(Series, SeriesReduce, ::testing::ValuesIn(reduce_cases),
                         support::case_name{});

TEST(SeriesReduce, RangesCoverFiniteValuesAndDaysOnly) {
  series_set set;
  series_start(set, 2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float rows[][3] = {{1, 5, nan}, {2, -inf, 7}, {nan, 100, 100}, {4, 3, 6}};
  for (const auto& row : rows) series_add(set, row[0], row + 1);
  EXPECT_EQ(set.days, 4);
  EXPECT_EQ(set.non_finite, 4);  // a NaN, an -Inf, and the NaN day on both lines
  EXPECT_EQ(set.min_day, 1.0f);
  EXPECT_EQ(set.max_day, 4.0f);
  EXPECT_EQ(set.min_value, 3.0f);
  EXPECT_EQ(set.max_value, 7.0f);
  ASSERT_EQ(set.lines[0].spans.size(), 2u);
  EXPECT_TRUE(set.lines[0].spans[1].gap_before);
  EXPECT_EQ(set.left_out, 0);

  // On a logarithmic scale zero and negative values are counted apart and
  // stay out of the range.
  series_start(set, 2, SCALE_LOG);
  const float log_rows[][3] = {{1, 0, 2}, {2, -3, 0.5f}, {3, 8, nan}, {4, 1e-3f, -0.0f}};
  for (const auto& row : log_rows) series_add(set, row[0], row + 1);
  EXPECT_EQ(set.left_out, 3);  // 0 and -3 on the first line, -0 on the second
  EXPECT_EQ(set.non_finite, 1);
  EXPECT_EQ(set.min_value, 1e-3f);
  EXPECT_EQ(set.max_value, 8.0f);
  ASSERT_EQ(set.lines[0].spans.size(), 2u);
  EXPECT_TRUE(set.lines[0].spans[0].gap_before);
  EXPECT_EQ(set.lines[1].spans.size(), 2u);
  EXPECT_TRUE(set.lines[1].pending_gap);
}

}  // namespace
}  // namespace corvex
