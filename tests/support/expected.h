// Expected output of the program, computed independently of it: fields from
// the C library's printf of the widened value, day echoes from std::to_chars
// shortest digits placed by the list-output rules.
#pragma once

#include <string>
#include <vector>

#include "tools/snapgen/snapgen.h"

namespace corvex::support {

// F10.d of a single-precision value: correctly rounded, right-aligned, ten
// asterisks when it does not fit; "+Inf", "-Inf", "NaN" right-aligned.
std::string f10_field(float value, int decimals);

// E10.3: "0.", three correctly rounded digits, "E", the exponent's sign and two
// digits; the minus sign takes the tenth column.
std::string e10_3_field(float value);

// The list-directed form of a real: shortest digits, "365." or "1.5" or "1.E+7".
std::string list_real(float value);

// Header rows, each with its CR LF.
std::string water_header();
std::string sediment_header();

// Data rows for the values a block left in the tables, each with its CR LF.
std::string water_row(const snapgen::block_values& values, int slot);
std::string sediment_row(const snapgen::block_values& values, int slot);

// The console lines of the dialogue for two answers (each record ends in CR LF).
std::string dialogue(int water_slot, int sediment_slot);

// Everything a run writes for the given blocks and answers.
struct expected_output {
  std::string out;       // dialogue and one day line per block
  std::string water;     // header and rows
  std::string sediment;  // header and rows
};
expected_output expected_run(const std::vector<snapgen::block_values>& blocks, int water_slot,
                             int sediment_slot);

}  // namespace corvex::support
