/*
 * Chooses tick positions and labels for linear, logarithmic and date axes. Numeric ticks come from
 * a round step or a power of ten: decimal_label writes the text, and the tick's value is read back
 * from it, so that position and label agree. spaced_axis_ticks and spaced_date_ticks start from
 * the count that the pixel length allows and lower it until labels_fit accepts the labels. Dates
 * come from date_ticks, with plain day numbers as the fallback.
 */
#include "export/chart_axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "numconv/shortest_text.h"

namespace corvex {

namespace {

// A tick step: mantissa (1, 2 or 5) times ten to the exponent.
struct round_step {
  int mantissa;
  int exponent;
};

// The smallest round step that is at least `raw` (raw > 0).
round_step round_step_above(double raw) {
  // The logarithm gives the first power to try; the next one follows when 5 times it is too small.
  // A raw step of 30 gives 5 * 10, and 70 goes on to 1 * 100.
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  for (;;) {
    const double power = std::pow(10.0, exponent);
    for (int mantissa : {1, 2, 5})
      if (mantissa * power >= raw) return {mantissa, exponent};
    ++exponent;
  }
}

double decimal_value(const std::string& label) {
  double value = 0;
  std::from_chars(label.data(), label.data() + label.size(), value);
  return value;
}

std::size_t digit_count(long long n) {
  return std::to_string(std::llabs(n)).size();
}

// Plain labels would be too long: more than 7 digits before the point, or
// more than 6 zeros after it.
bool needs_exponent_form(long long largest, int exponent) {
  // With largest 15, exponent 5 makes 2 + 5 = 7 digits and stays plain; exponent 6 makes 8 and
  // switches form.
  return exponent < -6 || static_cast<int>(digit_count(largest)) + exponent > 7;
}

std::vector<axis_tick> single_tick(double value) {
  char text[shortest_text_size];
  // The label is that of the value rounded to binary32, while the tick keeps the double as its
  // position.
  shortest_text(static_cast<float>(value), text);
  return {{value, text}};
}

double label_width(const axis_tick& tick, double char_width) {
  return static_cast<double>(tick.label.size()) * char_width;
}

bool labels_fit(const std::vector<axis_tick>& ticks, double scale, double spacing,
                double char_width) {
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    // Half of each label reaches towards its neighbour. Labels of 4 and 6 characters at 7 pixels,
    // with spacing 60, need (28 + 42) / 2 + 15 = 50 pixels.
    const double distance = (ticks[i].value - ticks[i - 1].value) * scale;
    const double needed =
        (label_width(ticks[i], char_width) + label_width(ticks[i - 1], char_width)) / 2 +
        spacing / 4;
    if (distance < needed) return false;
  }
  return true;
}

// Ticks at n * 10^e for each n of `mantissas` and every e of the range, with
// their exact values; every `stride`-th power of ten alone when stride > 1.
std::vector<axis_tick> decade_ticks(double low, double high, std::initializer_list<int> mantissas,
                                    int stride) {
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  const bool exponent_form = first < -6 || last > 7;
  std::vector<axis_tick> ticks;
  for (int e = first; e <= last; ++e) {
    // Counted from exponent 0, not from `first`, so the powers kept do not depend on where the
    // range starts: stride 3 keeps 0.001, 1 and 1000.
    if (stride > 1 && e % stride != 0) continue;
    for (int n : mantissas) {
      const std::string label = decimal_label(n, e, exponent_form);
      const double value = decimal_value(label);
      if (value >= low && value <= high) ticks.push_back({value, label});
    }
  }
  return ticks;
}

}  // namespace

std::vector<axis_tick> log_axis_ticks(double low, double high, double pixels_per_decade,
                                      double spacing) {
  if (!(high > low) || !(low > 0)) return single_tick(low);
  const int stride =
      std::max(1, static_cast<int>(std::ceil(spacing / std::max(pixels_per_decade, 1e-9))));
  std::vector<axis_tick> ticks = decade_ticks(low, high, {1}, stride);
  if (ticks.size() >= 2) return ticks;
  // Within a decade or two: 1, 2 and 5 times the powers, where they keep apart.
  ticks = decade_ticks(low, high, {1, 2, 5}, 1);
  // From 1 to 2 and from 5 to 10 is about 0.3 of a decade, so at spacing 60 such neighbours need
  // about 200 pixels a decade.
  bool apart = ticks.size() >= 2;
  for (std::size_t i = 1; apart && i < ticks.size(); ++i)
    apart = std::log10(ticks[i].value / ticks[i - 1].value) * pixels_per_decade >= spacing;
  if (apart) return ticks;
  const double length = std::log10(high / low) * pixels_per_decade;
  return axis_ticks(low, high, std::max(1, static_cast<int>(length / spacing)));
}

std::vector<axis_tick> spaced_date_ticks(calendar_kind kind, calendar_date reference, double low,
                                         double high, double scale, double spacing,
                                         double char_width) {
  const auto ticks_of = [&](int wanted) {
    std::vector<axis_tick> ticks;
    for (const date_tick& tick : date_ticks(kind, reference, low, high, wanted))
      ticks.push_back({tick.day, tick.label});
    return ticks;
  };
  for (int wanted = std::max(1, static_cast<int>((high - low) * scale / spacing)); wanted >= 1;
       --wanted) {
    std::vector<axis_tick> ticks = ticks_of(wanted);
    // Tested before labels_fit, which accepts an empty list; the axis then gets day numbers. A
    // lone tick passes labels_fit, so date labels that crowd end as one date.
    if (ticks.empty()) break;
    if (labels_fit(ticks, scale, spacing, char_width)) return ticks;
  }
  return spaced_axis_ticks(low, high, scale, spacing, char_width);
}

std::string decimal_label(long long n, int exponent, bool exponent_form) {
  if (n == 0) return "0";
  std::string digits = std::to_string(std::llabs(n));
  // Trailing zeros move into the exponent, so 50 * 10^-2 becomes 5 * 10^-1 and prints "0.5".
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  const std::string sign = n < 0 ? "-" : "";
  const int length = static_cast<int>(digits.size());
  if (exponent_form) {
    // The power of the first digit: 15 * 10^8 has 2 - 1 + 8 = 9 and prints "1.5e+09".
    const int power = length - 1 + exponent;
    const std::string power_digits = std::to_string(std::abs(power));
    return sign + digits.substr(0, 1) + (length > 1 ? "." + digits.substr(1) : "") + "e" +
           (power < 0 ? "-" : "+") + (power_digits.size() < 2 ? "0" : "") + power_digits;
  }
  if (exponent >= 0) return sign + digits + std::string(static_cast<std::size_t>(exponent), '0');
  // 125 * 10^-2 has point 1 and prints "1.25"; 25 * 10^-3 has point -1, hence one zero before the
  // digits: "0.025".
  const int point = length + exponent;  // digits before the point
  if (point > 0) return sign + digits.substr(0, point) + "." + digits.substr(point);
  return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
}

std::vector<axis_tick> axis_ticks(double low, double high, int wanted) {
  if (!(high > low)) return single_tick(low);
  // The step is at least the range divided by `wanted`, but both ends can carry a tick: 0 to 10
  // with wanted 5 has step 2 and six ticks.
  const round_step step = round_step_above((high - low) / (wanted < 1 ? 1 : wanted));
  const double size = step.mantissa * std::pow(10.0, step.exponent);
  const auto first = static_cast<long long>(std::ceil(low / size));
  const auto last = static_cast<long long>(std::floor(high / size));
  // The largest multiple settles the form for the whole axis, so plain and exponent labels do not
  // mix.
  const long long largest = std::max(std::llabs(first), std::llabs(last)) * step.mantissa;
  const bool exponent_form = needs_exponent_form(largest, step.exponent);
  std::vector<axis_tick> ticks;
  for (long long k = first; k <= last; ++k) {
    const std::string label = decimal_label(k * step.mantissa, step.exponent, exponent_form);
    // The label's own value decides: a tick never stands outside the range.
    const double value = decimal_value(label);
    if (value >= low && value <= high) ticks.push_back({value, label});
  }
  return ticks;
}

std::vector<axis_tick> spaced_axis_ticks(double low, double high, double scale, double spacing,
                                         double char_width) {
  for (int wanted = static_cast<int>((high - low) * scale / spacing); wanted > 1; --wanted) {
    std::vector<axis_tick> ticks = axis_ticks(low, high, wanted);
    if (labels_fit(ticks, scale, spacing, char_width)) return ticks;
  }
  // One tick, or two when no single round number lies inside the range.
  for (int wanted = 1; wanted <= 3; ++wanted) {
    // A larger `wanted` means a finer step. For 5.1 to 9.3, wanted 1 and 2 both give step 5, which
    // has no multiple inside; wanted 3 gives step 2 and the ticks 6 and 8.
    std::vector<axis_tick> ticks = axis_ticks(low, high, wanted);
    if (!ticks.empty()) return ticks;
  }
  return single_tick(low);
}

}  // namespace corvex
