// Format strings: the trees that texts parse to, the diagnostics of malformed
// formats, the walk with reversion, and whole formatted statements on files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "recio/format.h"
#include "recio/statement.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/formatted_statement.h"

namespace corvex {
namespace {

using support::real_item;
using support::statement_item;
using support::text_item;

// A statement without a unit that parses `text` and keeps its tree until the
// record goes out of scope.
struct parsed_format {
  std::string text;
  explicit parsed_format(const std::string& format, bool is_write = true) : text(format) {
    ioparm_block* p = get_ioparm();
    filename = "corvex_series";
    line = 1;
    p->is_write = is_write ? 1 : 0;
    p->format = text.c_str();
    p->format_len = static_cast<std::int32_t>(text.size());
    parse_format();
  }
  ~parsed_format() {
    free_fnodes();
    library_end();
  }
  const fnode* root() const { return ioparm->format_root; }
};

std::string describe_list(const fnode* f);

// A node as the notation would write it: "2/", "25X", "31A10", "F8.1",
// "10E10.3E2", "2(...)", ":", and 'n for a quoted text standing for n characters.
std::string describe(const fnode* f) {
  const std::string r = f->repeat == 1 ? "" : std::to_string(f->repeat);
  const std::string w = std::to_string(f->width);
  const std::string d = std::to_string(f->digits);
  switch (f->kind) {
    case FNODE_GROUP:
      return r + "(" + describe_list(f->first_child) + ")";
    case FNODE_SLASH:
      return r + "/";
    case FNODE_COLON:
      return ":";
    case FNODE_X:
      return w + "X";
    case FNODE_STRING:
      return "'" + w;
    case FNODE_A:
      return r + "A" + (f->width < 0 ? "" : w);
    case FNODE_F:
      return r + "F" + w + "." + d;
    case FNODE_E:
      return r + "E" + w + "." + d +
             (f->exponent_width < 0 ? "" : "E" + std::to_string(f->exponent_width));
  }
  return "?";
}

std::string describe_list(const fnode* f) {
  std::string text;
  for (; f != nullptr; f = f->next) text += (text.empty() ? "" : " ") + describe(f);
  return text;
}

struct tree_case {
  const char* format;
  const char* tree;
};

// Test names show the format with its blanks and tabs made visible.
std::string visible(const std::string& text) {
  std::string shown;
  for (const char c : text) shown += c == ' ' ? "_" : c == '\t' ? "\\t" : std::string(1, c);
  return shown;
}

void PrintTo(const tree_case& c, std::ostream* os) {
  *os << visible(c.format);
}

class FormatTree : public testing::TestWithParam<tree_case> {};

TEST_P(FormatTree, ParsesToTree) {
  const parsed_format parsed(GetParam().format);
  ASSERT_NE(parsed.root(), nullptr);
  EXPECT_EQ(parsed.root()->kind, FNODE_GROUP);
  EXPECT_EQ(parsed.root()->repeat, 1);
  EXPECT_EQ(describe_list(parsed.root()->first_child), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTree,
    testing::Values(
        // The system's six formats.
        tree_case{"(31A10)", "31A10"}, tree_case{"(11A10)", "11A10"},
        tree_case{"(/25x,f8.1)", "/ 25X F8.1"}, tree_case{"(//a22)", "/ / A22"},
        tree_case{"(f10.2,30f10.4)", "F10.2 30F10.4"},
        tree_case{"(f10.2,10e10.3)", "F10.2 10E10.3"},
        // Case and blanks make no difference outside quoted text, numbers included.
        tree_case{"(/25X,F8.1)", "/ 25X F8.1"}, tree_case{" ( / 2 5 x , f 8 . 1 ) ", "/ 25X F8.1"},
        tree_case{"(\t1 0 e 1 0 . 3 e 2)", "10E10.3E2"},
        // The comma between elements may be left out; slashes and colons need none.
        tree_case{"(2A10F8.1)", "2A10 F8.1"}, tree_case{"(A1/A2:A3)", "A1 / A2 : A3"},
        tree_case{"(3/A)", "3/ A"}, tree_case{"(A,X)", "A 1X"},
        tree_case{"(F0.0,E5.0E1)", "F0.0 E5.0E1"},
        // Groups nest; a repeat before "(" belongs to the group.
        tree_case{"(F8.1,2(A10,F10.4))", "F8.1 2(A10 F10.4)"},
        tree_case{"((2(X)),())", "(2(1X)) ()"},
        // Quoted texts with doubled quotes, in both quote characters.
        tree_case{"('it''s',\"say \"\"hi\"\"\")", "'4 '8"}, tree_case{"(\"a'b\")", "'3"},
        // Nothing after the closing parenthesis is read.
        tree_case{"(A5)  junk ( 'unterminated", "A5"}, tree_case{"()", ""}));

// Parse failures: the message, the format's excerpt and a caret under the last
// character read.
struct error_case {
  std::string format;
  bool is_write;
  const char* message;
  int caret;  // index of the character under the caret
};

void PrintTo(const error_case& c, std::ostream* os) {
  *os << visible(c.format) << (c.is_write ? "_write" : "_read");
}

class FormatError : public testing::TestWithParam<error_case> {};

void parse_only(const error_case& c) {
  const parsed_format parsed(c.format, c.is_write);
}

TEST_P(FormatError, StopsWithExcerptAndCaret) {
  const error_case& c = GetParam();
  const std::string text =
      std::string(c.message) + "\n" + c.format + "\n" + std::string(c.caret, ' ') + "^";
  EXPECT_EXIT(parse_only(c), testing::ExitedWithCode(2), support::runtime_error_line(text));
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, FormatError,
    testing::Values(error_case{"A10", true, "Missing initial left parenthesis in format", 0},
                    error_case{"(A10", true, "Unexpected end of format string", 3},
                    error_case{"(A10,", true, "Unexpected end of format string", 4},
                    error_case{"(0A10)", true, "Expected P edit descriptor in format", 2},
                    error_case{"(+2X)", true, "Expected P edit descriptor in format", 3},
                    error_case{"(F10)", true, "Period required in format", 4},
                    error_case{"(A10 F10)", true, "Period required in format", 8},
                    error_case{"(F10.)", true, "Nonnegative width required in format", 5},
                    error_case{"(F.2)", true, "Nonnegative width required in format", 2},
                    error_case{"(E.2)", true, "Nonnegative width required in format", 2},
                    error_case{"(E.2)", false, "Positive width required in format", 2},
                    error_case{"(E0.2)", false, "Positive width required in format", 2},
                    error_case{"(E10.3E)", true, "Positive exponent width required in format", 7},
                    error_case{"(E10.3E0)", true, "Positive exponent width required in format", 7},
                    error_case{"('abc)", true, "Unterminated character constant in format", 5},
                    error_case{"(I5)", true, "Unexpected element in format", 1},
                    error_case{"(.5)", true, "Unexpected element in format", 1},
                    error_case{"(2Q)", true, "Unexpected element in format", 2},
                    error_case{"(2'a')", true, "Unexpected element in format", 4},
                    error_case{"(ES10.3)", true, "Unexpected element in format", 2},
                    error_case{"(1PE10.3)", true, "Unexpected element in format", 2},
                    error_case{"(-1P,F8.1)", true, "Unexpected element in format", 3},
                    error_case{"(P)", true, "P descriptor requires leading scale factor", 1}));

// Beyond column 60 the excerpt starts 40 characters before the failure and
// runs for at most 80 characters.
TEST(FormatErrorExcerpt, LongFormatShowsWindowAroundFailure) {
  std::string prefix = "(";
  for (int i = 0; i < 30; ++i) prefix += "A1,";
  std::string format = prefix + "Q";
  for (int i = 0; i < 30; ++i) format += "A1,";
  format += ")";
  const int p = static_cast<int>(prefix.size()) + 1;  // behind the Q
  const std::string text = "Unexpected element in format\n" + format.substr(p - 40, 80) + "\n" +
                           std::string(39, ' ') + "^";
  EXPECT_EXIT(parse_only(error_case{format, true, "", 0}), testing::ExitedWithCode(2),
              support::runtime_error_line(text));
}

// The walk: what next_format hands out, call by call. "R" is the colon of a
// reversion, "-" the end of the walk.
std::string walk(const std::string& format, int calls) {
  const parsed_format parsed(format);
  std::string steps;
  for (int i = 0; i < calls; ++i) {
    const fnode* f = next_format();
    std::string step = f == nullptr ? "-" : f == &colon_node ? "R" : describe(f);
    steps += (steps.empty() ? "" : " ") + step;
  }
  return steps;
}

TEST(FormatWalk, RevertsToStartWithoutGroup) {
  EXPECT_EQ(walk("(2A5)", 5), "2A5 2A5 R 2A5 2A5");
  EXPECT_EQ(walk("(2X,F5.1)", 6), "2X F5.1 R 2X F5.1 R");
}

TEST(FormatWalk, RevertsToLastTopLevelGroupWithItsRepeat) {
  EXPECT_EQ(walk("(F8.1,2(A10,F10.4))", 14),
            "F8.1 A10 F10.4 A10 F10.4 R A10 F10.4 A10 F10.4 R A10 F10.4 A10");
  EXPECT_EQ(walk("(A1,(A2),(A3),A4)", 8), "A1 A2 A3 A4 R A3 A4 R");
  // A group nested deeper does not count.
  EXPECT_EQ(walk("(A1,2(X,(A2)))", 11), "A1 1X A2 1X A2 R 1X A2 1X A2 R");
}

TEST(FormatWalk, RefusesReversionWithoutDataDescriptor) {
  EXPECT_EQ(walk("()", 3), "- - -");
  EXPECT_EQ(walk("(/)", 4), "/ R / -");
  EXPECT_EQ(walk("(X,:)", 5), "1X : R 1X :");
}

TEST(FormatWalk, GivenBackNodeComesFirst) {
  const parsed_format parsed("(A1,F2.1)");
  fnode* a = next_format();
  unget_format(a);
  EXPECT_EQ(next_format(), a);
  EXPECT_EQ(describe(next_format()), "F2.1");
}

// Formats beyond the pool take the rest of their nodes from the heap; the pool
// is free again when the statement ends.
TEST(FormatPool, SpillsToHeapAndResets) {
  std::string format = "(";
  for (int i = 0; i < 250; ++i) format += "1X,";
  format += "A1)";
  const std::int32_t before = avail;
  {
    const parsed_format parsed(format);
    EXPECT_EQ(avail, fnode_pool_size);
    std::string tree;
    for (int i = 0; i < 250; ++i) tree += "1X ";
    EXPECT_EQ(describe_list(parsed.root()->first_child), tree + "A1");
  }
  EXPECT_EQ(avail, before);
  std::string expected(250, ' ');
  expected += "z\r\n";
  EXPECT_EQ(support::written_bytes(format, {text_item("z")}), expected);
  // Every heap node went back.
  EXPECT_EXIT(
      {
        memory_done();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// Parsed trees are kept from statement to statement for the same text at the
// same address; each statement still walks a fresh tree of its own text.

// A statement that parses the format text at `text` itself, not a copy.
struct format_at {
  explicit format_at(const char* text) {
    ioparm_block* p = get_ioparm();
    filename = "corvex_series";
    line = 1;
    p->is_write = 1;
    p->format = text;
    p->format_len = static_cast<std::int32_t>(std::strlen(text));
    parse_format();
  }
  ~format_at() {
    free_fnodes();
    library_end();
  }
  const fnode* root() const { return ioparm->format_root; }
};

TEST(FormatCache, TextChangedInPlaceIsParsedAnew) {
  std::string format = "(A1,1X,A2)";
  EXPECT_EQ(support::written_bytes(format, {text_item("a"), text_item("bc")}), "a bc\r\n");
  format = "(A2,1X,A1)";  // same length, same buffer
  EXPECT_EQ(support::written_bytes(format, {text_item("ab"), text_item("c")}), "ab c\r\n");
}

// One changed character, at any place of a text of any length a tree is kept
// for, makes the text parsed anew: a slash written into the blanks adds a
// record, and the blank put back takes it away again.
TEST(FormatCache, ChangeAtEveryPlaceIsParsedAnew) {
  for (const std::size_t length : {5, 7, 8, 9, 15, 16, 17, 33, 64}) {
    std::string format = "(A1" + std::string(length - 4, ' ') + ")";
    for (std::size_t place = 3; place + 1 < length; ++place) {
      SCOPED_TRACE("length " + std::to_string(length) + ", place " + std::to_string(place));
      EXPECT_EQ(support::written_bytes(format, {text_item("x")}), "x\r\n");
      format[place] = '/';  // same length, same buffer
      EXPECT_EQ(support::written_bytes(format, {text_item("x")}), "x\r\n\r\n");
      format[place] = ' ';
    }
  }
}

TEST(FormatCache, EveryStatementWalksFromTheStart) {
  const std::string format = "(F8.1,2(A10,F10.4))";
  const std::vector<statement_item> items = {real_item(1.5f), text_item("a"),  real_item(2.0f),
                                             text_item("b"),  real_item(3.0f), text_item("c"),
                                             real_item(4.0f)};
  const std::string expected =
      "     1.5         a    2.0000         b    3.0000\r\n"
      "         c    4.0000\r\n";
  // The first statement leaves its walk after a reversion; the later ones
  // must not start there.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(support::written_bytes(format, items), expected);
}

TEST(FormatCache, WalkFailureShowsTheCaretOfItsOwnText) {
  const std::string format = "()";
  EXPECT_EQ(support::written_bytes(format, {}), "\r\n");
  EXPECT_EQ(support::written_bytes("(A20,A20,A20)", {}), "\r\n");  // moves the lexer on
  EXPECT_EXIT(support::written_bytes(format, {text_item("x")}), testing::ExitedWithCode(2),
              support::runtime_error_line("Exhausted data descriptors in format\n()\n ^"));
}

TEST(FormatCache, NestedStatementsWalkTreesOfTheirOwn) {
  static const char text[] = "(A1,2(X,A2))";
  { const format_at first(text); }
  const format_at outer(text);
  const fnode* const outer_root = outer.root();
  const format_at inner(text);
  EXPECT_NE(inner.root(), outer_root);
  EXPECT_EQ(describe_list(inner.root()->first_child), "A1 2(1X A2)");
  EXPECT_EQ(describe_list(outer_root->first_child), "A1 2(1X A2)");
}

// Whole statements.

std::string f_field(const char* conversion, float value) {
  char text[64];
  std::snprintf(text, sizeof text, conversion, static_cast<double>(value));
  return text;
}

TEST(FormattedWrite, ReversionStartsNewRecordAtFormatStart) {
  std::vector<statement_item> items;
  std::string first;
  for (int i = 1; i <= 31; ++i) {
    const float v = static_cast<float>(i) * 1.25f;
    items.push_back(real_item(v));
    first += f_field(i == 1 ? "%10.2f" : "%10.4f", v);
  }
  items.push_back(real_item(-7.5f));
  EXPECT_EQ(support::written_bytes("(f10.2,30f10.4)", items), first + "\r\n" + "     -7.50\r\n");
}

// Runs of F and E edits with control edits between and after them: each
// item gets its own edit, and a reversion starts a new record.
TEST(FormattedWrite, RepeatedRealEditsWithControlEditsBetween) {
  const std::vector<statement_item> items = {real_item(1.25f), real_item(2.5f),   real_item(3.75f),
                                             real_item(5.0f),  real_item(-6.25f), real_item(7.5f)};
  EXPECT_EQ(support::written_bytes("(2F6.2,1X,3E10.3,'|')", items),
            "  1.25  2.50  0.375E+01 0.500E+01-0.625E+01|\r\n"
            "  7.50\r\n");
}

TEST(FormattedWrite, ExactItemCountWritesOneRecord) {
  std::vector<statement_item> items = {text_item("Day")};
  std::string expected = "       Day";
  for (int k = 1; k <= 30; ++k) {
    std::string label = "box_" + std::to_string(k);
    label.resize(6, ' ');
    items.push_back(text_item(label));
    expected += "    " + label;
  }
  EXPECT_EQ(support::written_bytes("(31A10)", items), expected + "\r\n");
}

TEST(FormattedWrite, ReversionToGroupOnNewRecord) {
  const std::string bytes = support::written_bytes(
      "(F8.1,2(A10,F10.4))", {real_item(1.5f), text_item("a"), real_item(2.0f), text_item("b"),
                              real_item(3.0f), text_item("c"), real_item(4.0f)});
  EXPECT_EQ(bytes,
            "     1.5         a    2.0000         b    3.0000\r\n"
            "         c    4.0000\r\n");
}

TEST(FormattedWrite, ControlDescriptorsAroundItems) {
  // A slash after the last data descriptor ends the item's record, so the
  // statement's end writes a further, empty one.
  EXPECT_EQ(support::written_bytes("(A3,/)", {text_item("abc")}), "abc\r\n\r\n");
  EXPECT_EQ(support::written_bytes("(A1,3X,A1)", {text_item("a"), text_item("b")}), "a   b\r\n");
  // Skipped positions belong to the record only when something follows them.
  EXPECT_EQ(support::written_bytes("(A1,5X)", {text_item("a")}), "a\r\n");
  EXPECT_EQ(support::written_bytes("(2/A1)", {text_item("a")}), "\r\n\r\na\r\n");
  EXPECT_EQ(support::written_bytes("(A1:'never')", {text_item("a")}), "a\r\n");
  EXPECT_EQ(support::written_bytes("('Day ''',F4.1,\"\"\"\")", {real_item(2.5f)}),
            "Day ' 2.5\"\r\n");
  EXPECT_EQ(support::written_bytes("(A2)trailing'text", {text_item("ok")}), "ok\r\n");
}

// A format that yields no data descriptor after its first pass stops the item
// that is still pending; the records completed before remain in the file.
TEST(FormattedWrite, ExhaustedFormatStops) {
  const support::scratch_dir dir;
  const std::string path = dir.file("out.txt");
  auto write_one = [&](const char* format) {
    support::open_unit(20, path, "replace");
    std::vector<statement_item> items = {text_item("x")};
    support::formatted_write(20, format, items);
  };
  EXPECT_EXIT(write_one("()"), testing::ExitedWithCode(2),
              support::runtime_error_line("Exhausted data descriptors in format\n()\n ^"));
  // One record at the beginning, one for the reversion, one for the slash again.
  EXPECT_EXIT(write_one("(/)"), testing::ExitedWithCode(2),
              support::runtime_error_line("Exhausted data descriptors in format\n(/)\n  ^"));
  EXPECT_EQ(support::read_file(path), "\r\n\r\n\r\n");
}

TEST(FormattedWrite, ItemTypeMustSuitDescriptor) {
  EXPECT_EXIT(support::written_bytes("(F5.1)", {text_item("x")}), testing::ExitedWithCode(2),
              "Expected REAL for item 1 in formatted transfer, got CHARACTER");
  EXPECT_EXIT(support::written_bytes("(A5)", {real_item(1.0f)}), testing::ExitedWithCode(2),
              "Expected CHARACTER for item 1 in formatted transfer, got REAL");
}

// Reads: which records each statement consumes.
struct read_file_fixture : testing::Test {
  support::scratch_dir dir;
  void SetUp() override {
    support::open_input(10, dir.file("in.txt"),
                        {"record 1", "record 2", "                         12345", "record 4",
                         "record 5", "record 6", "record 7", "record 8"});
  }
  void TearDown() override { support::close_unit_number(10); }
  std::string read_text(const char* format, int length) {
    std::vector<statement_item> items = {text_item(std::string(length, '?'))};
    support::formatted_read(10, format, items);
    return items[0].text;
  }
};

using FormattedRead = read_file_fixture;

TEST_F(FormattedRead, SlashesBeforeItemSkipRecords) {
  std::vector<statement_item> day = {real_item(-1.0f)};
  support::formatted_read(10, "(//25x,f8.1)", day);
  EXPECT_EQ(day[0].real, 1234.5f);
  EXPECT_EQ(read_text("(a8)", 8), "record 4");
  EXPECT_EQ(read_text("(//a22)", 22), "record 7              ");
  EXPECT_EQ(read_text("(a8)", 8), "record 8");
}

// Text reads in place after one another, under formats of one length: each
// read edits with its own format's width, not with the one read before.
TEST_F(FormattedRead, InPlaceReadsUnderFormatsOfOneLengthKeepTheirOwnWidths) {
  EXPECT_EQ(read_text("(a8)", 8), "record 1");  // the unit's first record
  const struct {
    const char* format;
    const char* text;
  } reads[] = {{"(/a8)", "        "}, {"(/a3)", "rec     "}, {"(/A8)", "record 7"}};
  for (const auto& read : reads) {
    std::string text(8, '?');
    bool taken = false;
    support::text_read_in_place(10, read.format, text, &taken);
    EXPECT_TRUE(taken) << read.format;
    EXPECT_EQ(text, read.text) << read.format;
  }
}

// An empty format text is no format of the short way, also when no format
// has been taken in place before (a process of its own: the run's first): it
// goes the statement's way, which refuses it.
TEST_F(FormattedRead, InPlaceReadRefusesAnEmptyFormatText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        read_text("(a8)", 8);
        std::string text(8, '?');
        bool taken = false;
        support::text_read_in_place(10, "", text, &taken);
        std::fprintf(stderr, "taken %d\n", taken ? 1 : 0);
        std::exit(taken ? 3 : 0);
      },
      testing::ExitedWithCode(2), "Missing initial left parenthesis in format");
}

TEST_F(FormattedRead, SlashAfterLastItemConsumesRecord) {
  EXPECT_EQ(read_text("(A8,/)", 8), "record 1");
  EXPECT_EQ(read_text("(A30)", 30), std::string(25, ' ') + "12345");
}

TEST_F(FormattedRead, QuotedTextIsRefused) {
  EXPECT_EXIT(read_text("('x',A1)", 1), testing::ExitedWithCode(2),
              support::runtime_error_line("Constant string in input format\n('x',A1)\n   ^"));
}

// The short way of a text read under slashes and one A edit
// (st_read_text_in_place) against the statement itself, on the same file:
// the same text, the same line, and the same record next. The file's first
// record is read first, as the preamble is, so that the unit has its record.
struct in_place_case {
  const char* name;
  std::string after_first;  // the bytes behind the first record
  const char* format;
  int length;     // of the item
  bool taken;     // whether the short way takes it
  bool has_next;  // whether a record follows the ones read
};

void PrintTo(const in_place_case& c, std::ostream* os) {
  *os << c.name;
}

struct in_place_outcome {
  std::string text;
  std::int64_t line = 0;
  std::string next;
  bool taken = false;
};

in_place_outcome read_text_once(const std::string& path, const in_place_case& c, bool short_way) {
  support::open_unit(10, path, "old");
  std::vector<statement_item> first = {text_item(std::string(5, '?'))};
  support::formatted_read(10, "(a5)", first);
  in_place_outcome out;
  out.text = std::string(static_cast<std::size_t>(c.length), '?');
  if (short_way) {
    support::text_read_in_place(10, c.format, out.text, &out.taken);
  } else {
    std::vector<statement_item> items = {text_item(out.text)};
    support::formatted_read(10, c.format, items);
    out.text = items[0].text;
  }
  out.line = record_line(find_unit(10, 4));
  if (c.has_next) {
    std::vector<statement_item> next = {text_item(std::string(12, '?'))};
    support::formatted_read(10, "(a12)", next);
    out.next = next[0].text;
  }
  support::close_unit_number(10);
  return out;
}

class TextReadInPlace : public testing::TestWithParam<in_place_case> {};

TEST_P(TextReadInPlace, TakesWhatTheStatementTakes) {
  const in_place_case& c = GetParam();
  const support::scratch_dir dir;
  const std::string path = dir.file("in.txt");
  ASSERT_TRUE(support::write_file(path, "first\n" + c.after_first));
  const in_place_outcome statement = read_text_once(path, c, false);
  const in_place_outcome in_place = read_text_once(path, c, true);
  EXPECT_EQ(in_place.taken, c.taken);
  EXPECT_EQ(visible(in_place.text), visible(statement.text));
  EXPECT_EQ(in_place.line, statement.line);
  EXPECT_EQ(visible(in_place.next), visible(statement.next));
}

INSTANTIATE_TEST_SUITE_P(
    ShortWay, TextReadInPlace,
    testing::Values(
        in_place_case{"name_read",
                      "  ----\n  sediment variable 1\nSED_1    (g/m3) and more\nnext\n", "(//a22)",
                      22, true, true},
        in_place_case{"cr_lf", "a\r\nb\r\nSED_2\r\nnext\r\n", "(//a22)", 22, true, true},
        in_place_case{"empty_records", "\n\r\n\nnext\n", "(//A22)", 22, true, true},
        in_place_case{"cr_kept_inside", "x\ny\nab\r\r\nnext\n", "(//a4)", 4, true, true},
        in_place_case{"field_wider_than_item", "abcdefgh\nnext\n", "(A8)", 5, true, true},
        in_place_case{"field_narrower_than_item", "abcdefgh\nnext\n", "(a3)", 6, true, true},
        in_place_case{"seven_slashes", "1\n2\n3\n4\n5\n6\n7\nlast\nnext\n", "(///////a4)", 4, true,
                      true},
        in_place_case{"last_line_without_lf", "x\ny\nlast", "(//a6)", 6, false, false},
        in_place_case{"eight_slashes", "1\n2\n3\n4\n5\n6\n7\n8\nlast\nnext\n", "(////////a4)", 4,
                      false, true},
        in_place_case{"blank_between", "x\ny\nname\nnext\n", "(/ /a22)", 22, false, true},
        in_place_case{"no_width", "x\ny\nname\nnext\n", "(//a)", 22, false, true},
        in_place_case{"leading_zero", "x\ny\nname\nnext\n", "(//a022)", 22, false, true},
        in_place_case{"repeated_slash", "x\ny\nname\nnext\n", "(2/a22)", 22, false, true},
        in_place_case{"second_edit", "x\ny\nname\nnext\n", "(//a2,a2)", 4, false, true},
        in_place_case{"text_behind", "x\ny\nname\nnext\n", "(//a22) ", 22, false, true}),
    support::case_name());

}  // namespace
}  // namespace corvex
