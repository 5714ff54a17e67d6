// Colours of the charts: one ordered, perceptually uniform scale for the
// heatmap's values and for telling many lines apart, and the colours that
// stand apart from it for values that have no place on it.
//
// The scale is viridis (van der Walt and Smith, 2015, published as a table
// of 256 colours under CC0): from dark blue-violet through blue and green to
// yellow, its lightness rising evenly, so that equal steps of value look
// like equal steps of colour, in print in grey too, and for most readers
// with a colour-vision deficiency.
#pragma once

#include <cstddef>
#include <string>

namespace corvex {

struct rgb_colour {
  unsigned char r;
  unsigned char g;
  unsigned char b;
};

// The scale's colour at `t` from 0 (dark) to 1 (light), between the table's
// entries by linear interpolation; t outside 0 to 1 is taken as the nearer
// end, NaN as 0.
rgb_colour scale_colour(double t);

// The colour of line `index` (from 0) of `count` lines: evenly along the
// scale from its dark end to 85% of the way, whose yellow-green still
// stands out on white, so that neighbouring boxes get neighbouring colours.
rgb_colour line_colour(std::size_t index, std::size_t count);

// The colours of values that the scale does not show: not a number, plus
// and minus infinity (grey, red, magenta: none of them on the scale).
inline constexpr rgb_colour nan_colour = {0xA0, 0xA0, 0xA0};
inline constexpr rgb_colour plus_infinity_colour = {0xE3, 0x1A, 0x1C};
inline constexpr rgb_colour minus_infinity_colour = {0xFF, 0x00, 0xFF};

// "#21918c".
std::string colour_text(rgb_colour c);

}  // namespace corvex
