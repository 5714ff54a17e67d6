// The colour scale: its published ends, lightness (CIELAB L*, computed here
// from sRGB) rising evenly along it, as a perceptually uniform scale's must,
// which also catches a mistyped entry of its table; ends taken outside 0 to 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "export/colour_scale.h"

namespace corvex {
namespace {

double linear(unsigned char c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double lightness(rgb_colour c) {
  const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  const double f = y > 216.0 / 24389 ? std::cbrt(y) : (24389.0 / 27 * y + 16) / 116;
  return 116 * f - 16;
}

TEST(ColourScale, PublishedEndsAndMiddle) {
  EXPECT_EQ(colour_text(scale_colour(0)), "#440154");
  EXPECT_EQ(colour_text(scale_colour(1)), "#fde725");
  const rgb_colour middle = scale_colour(0.5);
  EXPECT_NEAR(middle.r, 0x21, 1);
  EXPECT_NEAR(middle.g, 0x91, 1);
  EXPECT_NEAR(middle.b, 0x8C, 1);
  EXPECT_EQ(colour_text(scale_colour(-3)), "#440154");
  EXPECT_EQ(colour_text(scale_colour(std::numeric_limits<double>::quiet_NaN())), "#440154");
  EXPECT_EQ(colour_text(scale_colour(7)), "#fde725");
}

TEST(ColourScale, LightnessRisesEvenly) {
  constexpr int steps = 64;
  const double total = lightness(scale_colour(1)) - lightness(scale_colour(0));
  EXPECT_GT(total, 70);
  for (int i = 1; i <= steps; ++i) {
    const double step = lightness(scale_colour(static_cast<double>(i) / steps)) -
                        lightness(scale_colour(static_cast<double>(i - 1) / steps));
    EXPECT_NEAR(step, total / steps, 0.35 * total / steps) << "step " << i;
  }
}

TEST(ColourScale, LinesSpreadOverTheScale) {
  EXPECT_EQ(colour_text(line_colour(0, 1)), "#440154");
  for (std::size_t count : {2u, 10u, 30u}) {
    EXPECT_EQ(colour_text(line_colour(0, count)), "#440154");
    EXPECT_EQ(colour_text(line_colour(count - 1, count)), colour_text(scale_colour(0.85)));
    for (std::size_t i = 1; i < count; ++i) {
      EXPECT_GT(lightness(line_colour(i, count)), lightness(line_colour(i - 1, count)));
    }
  }
  for (rgb_colour special : {nan_colour, plus_infinity_colour, minus_infinity_colour}) {
    // None of them is near a colour of the scale.
    for (int i = 0; i <= 100; ++i) {
      const rgb_colour c = scale_colour(i / 100.0);
      const double distance = std::hypot(c.r - special.r, c.g - special.g, c.b - special.b);
      EXPECT_GT(distance, 60) << colour_text(special) << " near " << colour_text(c);
    }
  }
}

}  // namespace
}  // namespace corvex
