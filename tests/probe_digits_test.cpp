// `numconv fixed D`, `numconv exp D`, `numconv free`: binary32 bit patterns in,
// one line of digits (and exponent) out per pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

corvex::support::run_result probe(const std::vector<std::string>& args, const std::string& input) {
  corvex::support::scratch_dir dir;
  return corvex::support::run_program(NUMCONV_BIN, args, dir.path(), input);
}

// 12.5, 0.125, -3.75, the largest finite value, the smallest subnormal,
// negative zero, the infinities and a NaN; the last line without its LF.
const std::string patterns =
    "41480000\n3e000000\r\nC0700000\n7F7FFFFF\n00000001\n80000000\n7F800000\nFF800000\n7FC00000";

TEST(ProbeDigits, OneResultPerLine) {
  const struct {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"fixed", "2"},
       "1250\n012\n375\n34028234663852885981170418348451692544000\n000\n000\n+Inf\n-Inf\nNaN\n"},
      {{"fixed", "0"},
       "12\n0\n4\n340282346638528859811704183484516925440\n0\n0\n+Inf\n-Inf\nNaN\n"},
      {{"exp", "3"}, "125 1\n125 -1\n375 0\n340 38\n140 -45\n000 -1\n+Inf\n-Inf\nNaN\n"},
      {{"free"}, "125 1\n125 -1\n375 0\n34028235 38\n1 -45\n0 0\n+Inf\n-Inf\nNaN\n"},
  };
  for (const auto& c : cases) {
    const corvex::support::run_result result = probe(c.args, patterns);
    EXPECT_EQ(result.status, 0) << c.args[0] << " " << result.abnormal;
    EXPECT_EQ(result.out, c.output) << c.args[0];
    EXPECT_EQ(result.err, "") << c.args[0];
  }
}

TEST(ProbeDigits, RejectsBadArgumentsAndLines) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string output;
  } cases[] = {
      {{"fixed"}, "41480000\n", ""},
      {{"fixed", "-1"}, "41480000\n", ""},
      {{"exp", "0"}, "41480000\n", ""},
      {{"free", "3"}, "41480000\n", ""},
      {{"free"}, "41480000\n4148000\n41480000\n", "125 1\n"},
      {{"free"}, "41480000\n4148000G\n", "125 1\n"},
      {{"free"}, "\n", ""},
  };
  for (const auto& c : cases) {
    const corvex::support::run_result result = probe(c.args, c.input);
    EXPECT_EQ(result.status, 2) << c.args[0] << " " << c.input;
    EXPECT_EQ(result.out, c.output) << c.args[0] << " " << c.input;
    EXPECT_NE(result.err, "") << c.args[0] << " " << c.input;
  }
}

}  // namespace
