// The console dialogue end to end: prompts, echo lines, and every way an
// answer can be unusable. The snapshot file holds only its preamble, so each
// accepted dialogue ends normally with both tables at their header rows.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/corvex_run.h"

namespace corvex::support {
namespace {

// The expected outputs below are joined from these prompts and the echo lines, so the leading
// blank and the CR LF are part of what is checked.
const std::string prompt_1 = " what variable?\r\n";
const std::string prompt_2 = " what sediment variable?\r\n";

// Takes the text the program should print, which can differ from the text typed: "0020" is echoed
// as 20, "+7" as 7, and a null answer as 0.
std::string echo_1(const char* slot) {
  return std::string(" variable ") + slot + " requested\r\n";
}
std::string echo_2(const char* slot) {
  return std::string(" sediment variable ") + slot + " requested\r\n";
}

// The statement number tells which answer failed: the table passes 39 for the first one and 44 for
// the second.
std::string console_stop(int statement, const std::string& message) {
  return fatal_stop("At line " + std::to_string(statement) + " of file corvex_series (Unit 5)",
                    message);
}

struct dialogue_case {
  const char* name;
  const char* input;
  std::string out;
  std::string err;
  int status;
};

// Strings and table are initialized in the order they are defined, so whatever dialogue_cases uses
// has to stay above it.
const std::string bad_integer = "Bad integer for item 1 in list input";
const std::string overflow = "Integer overflow while reading item 1";
const std::string range = " is outside the valid range 1 to 36";

// The slot is echoed before its range is checked, and a bad water slot stops the run before the
// second prompt. So "37\n3\n" expects the echo of 37 and no prompt_2, though the 3 is there to
// read. 2147483647 still reads as an integer and fails the range check, while 2147483648 already
// fails as an overflow.
const dialogue_case dialogue_cases[] = {
    {"plain", "7\n3\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("3"), "", 0},
    {"edges", "36\n1\n", prompt_1 + echo_1("36") + prompt_2 + echo_2("1"), "", 0},
    {"blank_lines_first", "\n   \n\t\n7\n\n3\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("3"),
     "", 0},
    {"trailing_text", "7 and more\n3,9 x\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("3"), "",
     0},
    {"signs_and_zeros", "  +7\n0020\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("20"), "", 0},
    {"crlf_answers", "7\r\n3\r\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("3"), "", 0},
    {"bad_integer_first", "x\n", prompt_1, console_stop(39, bad_integer), 2},
    {"real_for_integer", "7.0\n", prompt_1, console_stop(39, bad_integer), 2},
    {"bad_integer_second", "7\n3x\n", prompt_1 + echo_1("7") + prompt_2,
     console_stop(44, bad_integer), 2},
    {"overflow_first", "2147483648\n", prompt_1, console_stop(39, overflow), 2},
    {"overflow_second", "7\n-2147483648\n", prompt_1 + echo_1("7") + prompt_2,
     console_stop(44, overflow), 2},
    {"no_input", "", prompt_1, console_stop(39, "End of file"), 2},
    {"only_blank_lines", "\n\n", prompt_1, console_stop(39, "End of file"), 2},
    {"input_ends_after_first", "7\n", prompt_1 + echo_1("7") + prompt_2,
     console_stop(44, "End of file"), 2},
    {"water_zero", "0\n3\n", prompt_1 + echo_1("0"), fatal_stop("", "Water-column slot 0" + range),
     2},
    {"water_37", "37\n3\n", prompt_1 + echo_1("37"), fatal_stop("", "Water-column slot 37" + range),
     2},
    {"water_negative", "-1\n3\n", prompt_1 + echo_1("-1"),
     fatal_stop("", "Water-column slot -1" + range), 2},
    {"water_largest", "2147483647\n3\n", prompt_1 + echo_1("2147483647"),
     fatal_stop("", "Water-column slot 2147483647" + range), 2},
    {"water_null_answer", "/\n3\n", prompt_1 + echo_1("0"),
     fatal_stop("", "Water-column slot 0" + range), 2},
    {"sediment_zero", "7\n0\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("0"),
     fatal_stop("", "Sediment slot 0" + range), 2},
    {"sediment_37", "7\n37\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("37"),
     fatal_stop("", "Sediment slot 37" + range), 2},
    {"sediment_negative", "7\n-1\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("-1"),
     fatal_stop("", "Sediment slot -1" + range), 2},
    {"sediment_null_answer", "7\n,\n", prompt_1 + echo_1("7") + prompt_2 + echo_2("0"),
     fatal_stop("", "Sediment slot 0" + range), 2},
};

class Dialogue : public ::testing::TestWithParam<dialogue_case> {};

// With no blocks in the snapshot, the same two header rows are expected for each case, including
// those where the dialogue stops with status 2.
TEST_P(Dialogue, ConsoleAndTables) {
  const dialogue_case& c = GetParam();
  snapgen::options opts;
  opts.blocks = 0;
  scratch_dir dir;
  const corvex_run run = run_corvex(dir, snapgen::generate(opts), c.input);
  expect_run(run, {c.out, water_header(), sediment_header()}, c.err, c.status);
}

// GoogleTest needs the generated names to be unique and made of letters, digits and underscores,
// which limits what a new row may use as its name.
INSTANTIATE_TEST_SUITE_P(Answers, Dialogue, ::testing::ValuesIn(dialogue_cases), case_name{});

}  // namespace
}  // namespace corvex::support
