/*
 * Builds the texts a run is expected to produce: the console dialogue, the water table and the
 * sediment table. expected_run starts each table with its header, then adds one console line and
 * one row to each table per block. Table fields are ten columns wide, fixed-point for the day and
 * water values and exponent form for sediment, while the console shows the day in its shortest
 * digits.
 */
#include "tests/support/expected.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvex::support {

namespace {

std::string right_aligned(const std::string& text, std::size_t width) {
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

// The text of an infinity or a NaN, or empty for a finite value.
std::string special_text(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "+Inf";
  return "";
}

}  // namespace

// With four decimals 123456 becomes 123456.0000, eleven characters, and so prints as ten
// asterisks.
std::string f10_field(float value, int decimals) {
  if (!std::isfinite(value)) return right_aligned(special_text(value), 10);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return right_aligned(text, 10);
}

// For 1234.5 printf gives 1.23e+03; the digits 1, 2, 3 and the exponent 3 + 1 make 0.123E+04,
// padded to ten columns.
std::string e10_3_field(float value) {
  if (!std::isfinite(value)) return right_aligned(special_text(value), 10);
  char text[32];
  // The absolute value keeps the digits and the exponent at fixed positions in the text; the sign
  // is put back from signbit, which also keeps that of a negative zero.
  std::snprintf(text, sizeof text, "%.2e", std::fabs(static_cast<double>(value)));
  // text is d.dde+XX: the digits move behind "0." and the exponent grows by one.
  int exponent = value == 0.0f ? 0 : std::atoi(text + 5) + 1;
  char field[32];
  std::snprintf(field, sizeof field, "%s0.%c%c%cE%c%02d", std::signbit(value) ? "-" : "", text[0],
                text[2], text[3], exponent < 0 ? '-' : '+', std::abs(exponent));
  return right_aligned(field, 10);
}

std::string list_real(float value) {
  if (!std::isfinite(value)) return special_text(value);
  char text[64];
  auto end =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific).ptr;
  *end = '\0';
  std::string digits;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  const int n = std::atoi(p + 1);
  const int k = static_cast<int>(digits.size());
  std::string out = std::signbit(value) ? "-" : "";
  // 0.05 has the digit 5 and n = -2, so one zero goes between the point and the digit.
  if (n >= -6 && n <= -1) return out + "0." + std::string(-n - 1, '0') + digits;
  // Ten million has n = 7 and gives 1.E+7; for a negative n to_string supplies the sign itself.
  if (n < -6 || n > 6) {
    out += digits.substr(0, 1) + "." + digits.substr(1) + "E" + (n >= 0 ? "+" : "");
    return out + std::to_string(n);
  }
  // 1.5 has two digits and n = 0, so the point falls inside them; 100 has one digit and n = 2, so
  // two zeros are added before the final point.
  if (k > n + 1) return out + digits.substr(0, n + 1) + "." + digits.substr(n + 1);
  return out + digits + std::string(n + 1 - k, '0') + ".";
}

std::string water_header() {
  std::string row = right_aligned("Day", 10);
  for (int b = 1; b <= 30; ++b) {
    std::string label = "box_" + std::to_string(b);
    // Padding box_1 to the length of box_30 keeps every label column ten wide.
    label.resize(6, ' ');
    row += "    " + label;
  }
  return row + "\r\n";
}

std::string sediment_header() {
  // The Day column and ten box columns take 110 characters; the cut also drops the CR LF, which is
  // added again.
  return water_header().substr(0, 110) + "\r\n";
}

std::string water_row(const snapgen::block_values& values, int slot) {
  std::string row = f10_field(values.day, 2);
  for (int b = 0; b < snapgen::water_boxes; ++b) {
    // Slot 1 is index 0; a slot outside the table gives a row of zeros instead of reading past the
    // array.
    const float v = (slot >= 1 && slot <= snapgen::slot_count) ? values.water[slot - 1][b] : 0.0f;
    row += f10_field(v, 4);
  }
  return row + "\r\n";
}

std::string sediment_row(const snapgen::block_values& values, int slot) {
  std::string row = f10_field(values.day, 2);
  for (int b = 0; b < snapgen::sediment_boxes; ++b) {
    const float v =
        (slot >= 1 && slot <= snapgen::slot_count) ? values.sediment[slot - 1][b] : 0.0f;
    row += e10_3_field(v);
  }
  return row + "\r\n";
}

std::string dialogue(int water_slot, int sediment_slot) {
  return " what variable?\r\n variable " + std::to_string(water_slot) +
         " requested\r\n what sediment variable?\r\n sediment variable " +
         std::to_string(sediment_slot) + " requested\r\n";
}

expected_output expected_run(const std::vector<snapgen::block_values>& blocks, int water_slot,
                             int sediment_slot) {
  expected_output e{dialogue(water_slot, sediment_slot), water_header(), sediment_header()};
  for (const snapgen::block_values& values : blocks) {
    e.out += " " + list_real(values.day) + "\r\n";
    e.water += water_row(values, water_slot);
    e.sediment += sediment_row(values, sediment_slot);
  }
  return e;
}

}  // namespace corvex::support
