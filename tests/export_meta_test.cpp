// The side file of units and labels: CSV as spreadsheets and editors write
// it (quotes, line ends of every kind, a byte-order mark, blanks, Windows
// bytes) read into units, long names and box labels; every malformed file a
// usage error at its line and column; names resolved against a run's names.
#include <gtest/gtest.h>

#include "export/meta.h"
#include "tests/support/files.h"

namespace corvex {
namespace {

const std::string header = "kind,slot,units,long_name\n";

// For texts that must parse. The check is an EXPECT because gtest's ASSERT macros cannot be used
// in a function that returns a value, so after a failure the caller still gets the table as the
// parser left it.
meta_table parsed(const std::string& text) {
  meta_table table;
  std::string error;
  EXPECT_TRUE(parse_meta(text, "meta.csv", &table, &error)) << error;
  return table;
}

TEST(MetaFile, ReadsWhatSpreadsheetsWrite) {
  const meta_table t = parsed(
      "\xEF\xBB\xBF"
      "Kind , Slot,UNITS,Long_Name\r\n"
      "water,4,mg/L,Dissolved oxygen\r\n"
      "\r\n"
      ",,,\r\n"
      "  WATER , 1 ,\"g/m3\",\"Nitrate, \"\"total\"\"\"\r\n"
      "sediment,20,g/m2,\"two\nlines\"\r"
      "box,7,,Harbour mouth\n"
      "box,30,,Temp\xE9rature du large\n"
      "sediment,SED_VARIABLE_3,  ,\" padded \"\n"
      "water,2,,\n");
  const meta_variable& oxygen = t.variables[KIND_WATER][4];
  EXPECT_TRUE(oxygen.given);
  EXPECT_EQ(oxygen.units, "mg/L");
  EXPECT_EQ(oxygen.long_name, "Dissolved oxygen");
  EXPECT_EQ(oxygen.line, 2);
  EXPECT_EQ(t.variables[KIND_WATER][1].units, "g/m3");
  EXPECT_EQ(t.variables[KIND_WATER][1].long_name, "Nitrate, \"total\"");
  EXPECT_EQ(t.variables[KIND_SEDIMENT][20].long_name, "two\nlines");
  // A record that spans lines is known by the line it starts on, here 6 and not 7.
  EXPECT_EQ(t.variables[KIND_SEDIMENT][20].line, 6);
  EXPECT_FALSE(t.variables[KIND_SEDIMENT][1].given);
  EXPECT_FALSE(t.variables[KIND_WATER][5].given);
  // A record with neither units nor a name still marks its slot as given, which sets slot 2 apart
  // from slot 5, which no record mentions.
  EXPECT_TRUE(t.variables[KIND_WATER][2].given);
  EXPECT_EQ(t.variables[KIND_WATER][2].units, "");
  EXPECT_EQ(t.box_labels[7], "Harbour mouth");
  // The lone byte E9 is not valid UTF-8, so the label is read as Windows-1252 and stored as the
  // two UTF-8 bytes C3 A9.
  EXPECT_EQ(t.box_labels[30], "Temp\xC3\xA9rature du large");
  EXPECT_EQ(t.box_labels[1], "");
  // A slot written as a name cannot be placed without a run's names, so its record waits in
  // `named` and fills no entry of `variables`.
  ASSERT_EQ(t.named.size(), 1u);
  EXPECT_EQ(t.named[0].kind, KIND_SEDIMENT);
  EXPECT_EQ(t.named[0].name, "SED_VARIABLE_3");
  // Blanks around an unquoted field are trimmed, so units of two blanks become empty, while the
  // quoted long name keeps its blanks.
  EXPECT_EQ(t.named[0].units, "");
  EXPECT_EQ(t.named[0].long_name, " padded ");
  EXPECT_EQ(t.named[0].line, 10);
}

struct malformed_case {
  const char* name;
  std::string text;
  const char* error;  // the whole message, or its beginning up to "..."
};

TEST(MetaFile, MalformedFileNamesItsLineAndColumn) {
  // Columns count from 1 and point at the field's first character past any blanks: in "water, 7 ,"
  // the comma is column 6, the blank 7 and the digit 8. In the TextAfterQuote case the quote opens
  // at 9 and closes at 12, so the stray L is at 13. Slots compare as numbers, which makes "04" a
  // repeat of "4".
  const malformed_case cases[] = {
      {"Empty", "",
       "meta.csv:1:1: the side file is empty: it needs the header "
       "kind,slot,units,long_name"},
      {"BlankLinesOnly", "\n\r\n", "meta.csv:1:1: the side file is empty..."},
      {"WrongHeader", "kind,slot,units\nwater,1,a,b\n",
       "meta.csv:1:1: the first line must be the header kind,slot,units,long_name"},
      {"ThreeFields", header + "water,4,mg/L\n",
       "meta.csv:2:1: a record has the 4 fields kind,slot,units,long_name; this one has 3"},
      {"FiveFields", header + "water,4,mg/L,a,b\n", "meta.csv:2:1: a record has ... has 5"},
      {"UnknownKind", header + "river,4,,x\n",
       "meta.csv:2:1: the kind is water, sediment or box, not \"river\""},
      {"SlotPastTheTable", header + "water,37,,x\n",
       "meta.csv:2:7: no block fills water-column "
       "slot 37; the blocks fill 1 to 6, 9, 11 to "
       "14, 16, 18 to 21, 23 to 27, 30 to 36"},
      {"UnfilledWaterSlot", header + "water, 7 ,,x\n",
       "meta.csv:2:8: no block fills "
       "water-column slot 7; ..."},
      {"UnfilledSedimentSlot", header + "sediment,21,,x\n",
       "meta.csv:2:10: no block fills sediment slot 21; the blocks fill 1 to 20"},
      {"EmptySlot", header + "water,,a,b\n", "meta.csv:2:7: the slot is empty"},
      {"BoxPastTheTable", header + "box,31,,x\n",
       "meta.csv:2:5: a box is a number from 1 to 30, not \"31\""},
      {"BoxByName", header + "box,mouth,,x\n", "meta.csv:2:5: a box is a number ..."},
      {"BoxWithUnits", header + "box,3,m,x\n",
       "meta.csv:2:7: a box has no units: its label goes in long_name"},
      {"BoxWithoutLabel", header + "box,3,,\n", "meta.csv:2:8: box 3 has no label"},
      {"SlotTwice", header + "water,4,a,b\nwater,04,c,d\n",
       "meta.csv:3:7: water-column slot 4 is given again (first on line 2)"},
      {"BoxTwice", header + "box,3,,a\r\nbox,3,,b\r\n",
       "meta.csv:3:5: box 3 is given again (first on line 2)"},
      {"UnclosedQuote", header + "water,4,\"mg/L,x\nwater,5,,y\n",
       "meta.csv:2:9: the quote that opens here is not closed"},
      {"TextAfterQuote", header + "water,4,\"mg\"L,x\n",
       "meta.csv:2:13: text after the closing quote of a field"},
      {"LinesOfAQuotedField", header + "water,1,\"a\r\nb\",x\nwater,40,,\n",
       "meta.csv:4:7: no block fills ..."},
      {"CarriageReturnsAlone", "kind,slot,units,long_name\rbox,0,,x\r",
       "meta.csv:2:5: a box is a number ..."},
  };
  for (const malformed_case& c : cases) {
    // A failed EXPECT does not end the loop, so the trace tells which case a failure belongs to.
    SCOPED_TRACE(c.name);
    meta_table table;
    std::string error;
    EXPECT_FALSE(parse_meta(c.text, "meta.csv", &table, &error));
    const std::string expected = c.error;
    const std::size_t dots = expected.find("...");
    if (dots == std::string::npos) {
      EXPECT_EQ(error, expected);
    } else {
      // The text before the dots must open the message and the text after them must close it. For
      // "a record has ... has 5" the tail is " has 5", the last 6 characters. When the dots come
      // last the tail is empty and matches at the very end. A message shorter than the tail would
      // wrap the unsigned subtraction, and substr would throw, which also fails the test.
      EXPECT_EQ(error.substr(0, dots), expected.substr(0, dots));
      EXPECT_EQ(error.substr(error.size() - (expected.size() - dots - 3)),
                expected.substr(dots + 3));
    }
  }
}

// A run whose water-column slot 4 is "OXYGEN" and sediment slot 3 "POC".
int run_slot(group_kind kind, const std::string& name, std::string* why) {
  if (kind == KIND_WATER && name == "OXYGEN") return 4;
  if (kind == KIND_SEDIMENT && name == "POC") return 3;
  *why = "no variable is called " + name;
  // 0 stands for "no such variable", which is free to use because slots count from 1. `why` is
  // written on this path only, and its text ends up in the resolver's message.
  return 0;
}

TEST(MetaFile, NamesResolvedAgainstTheRunsNames) {
  meta_table t = parsed(header + "water,OXYGEN,mg/L,Oxygen\nsediment,POC,g/m2,\nwater,1,a,b\n");
  std::string error;
  ASSERT_TRUE(resolve_meta_names(&t, run_slot, &error)) << error;
  // Resolving moves the named records into `variables`, along with the line they came from, and
  // leaves none waiting.
  EXPECT_TRUE(t.named.empty());
  EXPECT_EQ(t.variables[KIND_WATER][4].units, "mg/L");
  EXPECT_EQ(t.variables[KIND_WATER][4].line, 2);
  EXPECT_EQ(t.variables[KIND_SEDIMENT][3].units, "g/m2");
  EXPECT_EQ(t.variables[KIND_WATER][1].long_name, "b");

  const std::pair<std::string, const char*> failures[] = {
      {header + "water,1,a,b\nsediment, OXYGEN ,c,d\n",
       "meta.csv:3:11: no variable is called OXYGEN"},
      {header + "water,4,a,b\nwater,OXYGEN,c,d\n",
       "meta.csv:3:7: water-column slot 4 is given again (first on line 2)"},
  };
  for (const auto& [text, message] : failures) {
    meta_table table = parsed(text);
    EXPECT_FALSE(resolve_meta_names(&table, run_slot, &error)) << text;
    EXPECT_EQ(error, message);
  }
}

TEST(MetaFile, LoadedFromDisk) {
  support::scratch_dir dir;
  meta_table t;
  std::string error;
  ASSERT_TRUE(support::write_file(dir.file("meta.csv"), header + "box,2,,Inner bay\n"));
  EXPECT_EQ(load_meta(dir.file("meta.csv"), &t, &error), META_OK) << error;
  EXPECT_EQ(t.box_labels[2], "Inner bay");

  EXPECT_EQ(load_meta(dir.file("missing.csv"), &t, &error), META_UNREADABLE);
  // rfind with position 0 can match only at the start, so this tests the beginning of the message
  // without repeating the scratch path that follows.
  EXPECT_EQ(error.rfind("cannot open the side file \"", 0), 0u) << error;

  // A snapshot file given by mistake is refused by size, unread past the limit.
  ASSERT_TRUE(
      support::write_file(dir.file("big.csv"), header + std::string(meta_file_limit, '\n')));
  // The file is longer than the limit by just the header's 26 bytes. Header and blank lines are
  // otherwise well formed, so size is the one reason to refuse it.
  EXPECT_EQ(load_meta(dir.file("big.csv"), &t, &error), META_MALFORMED);
  EXPECT_NE(error.find("at most 1048576 bytes"), std::string::npos) << error;
  ASSERT_TRUE(support::write_file(dir.file("kpr_snp.opt"), " corvex box model run\n"));
  EXPECT_EQ(load_meta(dir.file("kpr_snp.opt"), &t, &error), META_MALFORMED);
  // A small file of the wrong kind passes the size check and fails on its header instead. The
  // message begins with the scratch path, so only the part from the position on is searched for.
  EXPECT_NE(error.find(":1:1: the first line must be the header"), std::string::npos) << error;
}

}  // namespace
}  // namespace corvex
