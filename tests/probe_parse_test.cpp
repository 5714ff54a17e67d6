// `numconv parse`: one line of 8 upper-case hex digits per input line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

// Runs the converter once per input in a fresh scratch directory and compares its whole standard
// output with the expected bit patterns. The tests also require exit status 0, even where a line
// is empty, overflows or has trailing junk.
corvex::support::run_result parse(const std::string& input) {
  corvex::support::scratch_dir dir;
  return corvex::support::run_program(NUMCONV_BIN, {"parse"}, dir.path(), input);
}

TEST(ProbeParse, OneResultPerLine) {
  // The long line starts with exactly 1 + 2^-24, halfway between 3F800000 and 3F800001. Only the
  // final 1, after 300000 zeros, breaks the tie upwards, so dropping the tail would give 3F800000.
  const struct {
    const char* name;
    std::string input;
    std::string output;
  } cases[] = {
      {"LF lines", "0.1\n-1e39\n365\n", "3DCCCCCD\nFF800000\n43B68000\n"},
      {"CR LF lines", "0.1\r\n-0\r\n", "3DCCCCCD\n80000000\n"},
      {"last line without LF", "1.5\n2.5e-1", "3FC00000\n3E800000\n"},
      {"empty lines are empty texts", "\n\n-\n", "00000000\n00000000\n80000000\n"},
      {"no input", "", ""},
      {"text ends at a blank", "1.5 junk\n", "3FC00000\n"},
      {"a line longer than any buffer",
       "1.000000059604644775390625" + std::string(300000, '0') + "1\n0.3\n",
       "3F800001\n3E99999A\n"},
  };
  for (const auto& c : cases) {
    const corvex::support::run_result result = parse(c.input);
    EXPECT_EQ(result.status, 0) << c.name << " " << result.abnormal;
    EXPECT_EQ(result.out, c.output) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

TEST(ProbeParse, ManyLines) {
  std::string input;
  std::string output;
  // Alternating LF and CR LF endings make 1,000,000 bytes of input and 1,800,000 of output.
  for (int i = 0; i < 200000; ++i) {
    input += i % 2 == 0 ? "0.1\n" : "-1.5\r\n";
    output += i % 2 == 0 ? "3DCCCCCD\n" : "BFC00000\n";
  }
  const corvex::support::run_result result = parse(input);
  EXPECT_EQ(result.status, 0) << result.abnormal;
  // EXPECT_TRUE keeps a mismatch from printing both huge strings; the size alone hints at lost
  // output.
  EXPECT_TRUE(result.out == output) << "output of " << result.out.size() << " bytes";
}

}  // namespace
