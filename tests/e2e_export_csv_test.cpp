// corvex_export names and csv, end to end on generated snapshot files: the
// names the generator wrote, every value's bits, one pass against separate
// runs, agreement with corvex_series's tables, standard input, and usage
// errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/corvex_run.h"
#include "tests/support/export_run.h"

namespace corvex::support {
namespace {

using snapgen::options;

// The fixed seed makes repeated calls with the same block count describe the same snapshot, so a
// test can generate the text once and compare several runs on it. With 30 water boxes at 8 to a
// record and 10 sediment boxes at 4, a group's values spread over several records, unlike those of
// one_record_groups.
options mixed(int blocks) {
  options opts;
  opts.blocks = blocks;
  opts.seed = 11;
  opts.style = snapgen::value_style::mix;
  opts.water_per_record = 8;
  opts.sediment_per_record = 4;
  return opts;
}

// Slot numbers are not padded here, while the CSV file names pad them to two digits: slot 9 is
// WC_VARIABLE_9 but its file is water_09.csv.
std::string generator_name(bool sediment, int slot) {
  return (sediment ? "SED_VARIABLE_" : "WC_VARIABLE_") + std::to_string(slot);
}

// Water slots come from a list because they have gaps (7, 8 and 10 are among those not filled),
// while sediment slots run from 1 without a gap.
std::string names_csv() {
  std::string text = "kind,slot,name\n";
  for (int slot : snapgen::water_slots)
    text += "water," + std::to_string(slot) + "," + generator_name(false, slot) + "\n";
  for (int slot = 1; slot <= snapgen::sediment_slots; ++slot)
    text += "sediment," + std::to_string(slot) + "," + generator_name(true, slot) + "\n";
  return text;
}

// Writes the snapshot into the directory and runs the export there.
run_result export_on(const scratch_dir& dir, const std::string& snapshot,
                     const std::vector<std::string>& args) {
  // The argument lists passed here name no snapshot, so the file has to stand under the name the
  // export looks for by default.
  write_file(dir.file(snapshot_name), snapshot);
  return run_export(dir, args);
}

TEST(ExportNames, ListEveryFilledSlotWithTheNameOfItsFirstGroup) {
  scratch_dir dir;
  const std::string snapshot = snapgen::generate(mixed(2));
  const run_result csv = export_on(dir, snapshot, {"names", "--csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  EXPECT_EQ(csv.out, names_csv());

  // Runs on the snapshot that export_on left in the directory, now without --csv.
  const run_result table = run_export(dir, {"names"});
  EXPECT_EQ(table.status, 0);
  const std::vector<std::string> lines = split_records(table.out);
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(lines[0], "kind      slot  name");
  EXPECT_EQ(lines[1], "water        1  WC_VARIABLE_1");
  EXPECT_EQ(lines[28], "water       36  WC_VARIABLE_36");
  EXPECT_EQ(lines[48], "sediment    20  SED_VARIABLE_20");
}

// A name is the 22 columns of its record, trailing blanks removed; in CSV a
// name with a comma or a quote is quoted. Later blocks' names do not count.
TEST(ExportNames, NamesAreCutTrimmedAndQuoted) {
  std::vector<std::string> records = split_records(snapgen::generate(one_record_groups(2)));
  bool edited = false;
  for (std::string& record : records) {
    // The blank after the 2 keeps WC_VARIABLE_20 and its neighbours from matching. The flag limits
    // the edit to the first block, so the second block still carries the old name and would show
    // up if later names counted.
    if (record.rfind("WC_VARIABLE_2 ", 0) == 0 && !edited) {
      // The text up to and including "(mg/l)" is exactly 22 characters, so " and more" falls
      // outside the name.
      record = "O2, \"dissolved\" (mg/l) and more";
      edited = true;
    }
  }
  ASSERT_TRUE(edited);
  scratch_dir dir;
  const run_result run = export_on(dir, join_records(records), {"names", "--csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The comma and the quotes force the field into quotes, and each quote inside it is doubled.
  EXPECT_NE(run.out.find("\nwater,2,\"O2, \"\"dissolved\"\" (mg/l)\"\n"), std::string::npos)
      << run.out;

  // The long form carries the name in its fourth field; parsing the CSV has to undo the quoting
  // and give back the plain name.
  const run_result wide = run_export(dir, {"csv", "--long", "-w", "2"});
  EXPECT_EQ(wide.status, 0) << wide.err;
  const auto rows = parse_csv(read_file(dir.file("series.csv")));
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(rows[1][3], "O2, \"dissolved\" (mg/l)");
}

// A missing name is no failure: the slots are still listed, each with an empty last field, and the
// status stays 0 with a warning on standard error.
TEST(ExportNames, FileWithoutBlocksHasNoNames) {
  options opts;
  opts.blocks = 0;
  scratch_dir dir;
  const run_result run = export_on(dir, snapgen::generate(opts), {"names", "--csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "corvex_export: warning: the snapshot file \"kpr_snp.opt\" has no block, so its "
            "variables have no names\n");
  EXPECT_NE(run.out.find("\nwater,1,\n"), std::string::npos);
}

// Every number of every file, days included, is the text std::to_chars
// gives and reads back to the bits the generator's text converts to.
TEST(ExportCsv, EveryValueReadsBackToTheGeneratorsBits) {
  // Keeps the generated values beside the text, so the export is compared with the numbers
  // themselves and not with a second parse of the snapshot.
  const snapgen::snapshot s = snapgen::generate_snapshot(mixed(4));
  scratch_dir dir;
  std::filesystem::create_directory(dir.file("out"));
  const run_result run = export_on(dir, s.text, {"csv", "-w", "all", "-s", "all", "-o", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // One file for each filled slot: 28 water and 20 sediment.
  EXPECT_EQ(directory_entries(dir.file("out")).size(), 48u);
  // Row 0 is the heading and column 0 the day, so block b (from 0) is in row b + 1 and box n is in
  // column n. The value arrays count slots and boxes from 0, hence the - 1 on both.
  const auto check = [&](bool sediment, int slot, int boxes) {
    const std::string file = std::string(sediment ? "sediment_" : "water_") +
                             (slot < 10 ? "0" : "") + std::to_string(slot) + ".csv";
    const auto rows = parse_csv(read_file(dir.file("out/" + file)));
    ASSERT_EQ(rows.size(), s.blocks.size() + 1) << file;
    ASSERT_EQ(rows[0].size(), static_cast<std::size_t>(boxes) + 1);
    EXPECT_EQ(rows[0][0], "day");
    EXPECT_EQ(rows[0][boxes], "box_" + std::to_string(boxes));
    for (std::size_t b = 0; b < s.blocks.size(); ++b) {
      const snapgen::block_values& v = s.blocks[b];
      ASSERT_EQ(rows[b + 1].size(), static_cast<std::size_t>(boxes) + 1);
      EXPECT_EQ(rows[b + 1][0], shortest(v.day));
      for (int box = 1; box <= boxes; ++box) {
        const float want = sediment ? v.sediment[slot - 1][box - 1] : v.water[slot - 1][box - 1];
        const std::string& text = rows[b + 1][box];
        EXPECT_EQ(text, shortest(want)) << file << " block " << b + 1 << " box " << box;
        // Comparing bits also tells -0 from 0, which compare equal as floats.
        EXPECT_EQ(bits_of(csv_number(text)), bits_of(want)) << file << " " << text;
      }
    }
  };
  for (int slot : snapgen::water_slots) check(false, slot, 30);
  for (int slot = 1; slot <= snapgen::sediment_slots; ++slot) check(true, slot, 10);
}

// Infinities, NaNs, signed zeros, subnormals, overflow and D exponents.
TEST(ExportCsv, ExceptionalValuesKeepTheirMeaning) {
  // Each entry gives the block (from 0), whether it is sediment, the slot, the box and the text to
  // put there. The last one, for instance, sets box 10 of sediment slot 20 in the first block.
  const std::vector<snapgen::value_override> overrides = {
      {0, false, 1, 1, "-0.0"},   {0, false, 1, 2, "1e-45"},   {0, false, 1, 3, "3.4028235E38"},
      {0, false, 1, 4, "1.0E39"}, {0, false, 1, 5, "-1.0E39"}, {0, false, 1, 6, "0.12D+02"},
      {0, false, 1, 7, "7"},      {0, false, 1, 8, "1.4E-46"}, {0, true, 20, 10, "2.4E+06"},
  };
  const generated_case c = generated(one_record_groups(1), 1, 20, overrides);
  scratch_dir dir;
  ASSERT_EQ(export_on(dir, c.snapshot.text, {"csv", "-w", "1", "-s", "20"}).status, 0);
  const auto water = parse_csv(read_file(dir.file("water_01.csv")));
  // 1.0E39 is beyond the largest float, 3.4028235E38, and becomes inf. 1.4E-46 is less than half
  // the smallest subnormal, about 1.4E-45, and becomes 0, while 1e-45 rounds to that subnormal,
  // whose shortest text is 1e-45. The D exponent reads like an E: 0.12D+02 is 12.
  const std::vector<std::string> expected = {"-0", "1e-45", "3.4028235e+38", "inf", "-inf", "12",
                                             "7",  "0"};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(water[1][i + 1], expected[i]);
  // 2.4e+06 and 2400000 are both seven characters long, and std::to_chars takes the fixed form on
  // a tie.
  EXPECT_EQ(parse_csv(read_file(dir.file("sediment_20.csv")))[1][10], "2400000");
}

TEST(ExportCsv, NaNTextsGiveNan) {
  std::string text = snapgen::generate(one_record_groups(1));
  // The blank in the search text keeps WC_VARIABLE_11 from matching. The values start on the
  // record after the name, and the text up to the next blank is the value of box 1.
  const std::size_t values = text.find('\n', text.find("WC_VARIABLE_1 ")) + 1;
  text.replace(values, text.find(' ', values) - values, "-NaN");
  scratch_dir dir;
  ASSERT_EQ(export_on(dir, text, {"csv", "-w", "1"}).status, 0);
  // The sign of the NaN is kept in the output.
  EXPECT_EQ(parse_csv(read_file(dir.file("water_01.csv")))[1][1], "-nan");
}

// One pass over several variables writes what separate runs write, and the
// long form holds the same values in file order.
TEST(ExportCsv, OnePassEqualsSeparateRunsAndTheLongForm) {
  const std::string snapshot = snapgen::generate(mixed(3));
  scratch_dir together;
  // Mixes the ways to choose a slot: a name in lower case, a number and a range. The water slots
  // are given out of order on purpose.
  ASSERT_EQ(export_on(together, snapshot, {"csv", "-w", "wc_variable_9,1", "-s", "3-4"}).status, 0);
  const std::vector<std::string> files = {"sediment_03.csv", "sediment_04.csv", "water_01.csv",
                                          "water_09.csv"};
  // The whole directory is compared, so a leftover temporary file or an unrequested variable would
  // fail here as well.
  EXPECT_EQ(directory_entries(together.path()),
            std::vector<std::string>({"kpr_snp.opt", files[0], files[1], files[2], files[3]}));
  // Runs parallel to files: entry i must produce files[i], or the comparison below looks at the
  // wrong file.
  const std::vector<std::vector<std::string>> separate = {
      {"csv", "-s", "3"}, {"csv", "-s", "4"}, {"csv", "-w", "1"}, {"csv", "-w", "9"}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    scratch_dir alone;
    ASSERT_EQ(export_on(alone, snapshot, separate[i]).status, 0);
    EXPECT_EQ(read_file(alone.file(files[i])), read_file(together.file(files[i]))) << files[i];
  }

  scratch_dir tidy;
  // Slots are asked for as 9,1 and 4,3, yet the rows are expected as 1, 9, 3, 4 within each block:
  // the order of the request does not matter.
  ASSERT_EQ(export_on(tidy, snapshot, {"csv", "--long", "-w", "9,1", "-s", "4,3"}).status, 0);
  const auto rows = parse_csv(read_file(tidy.file("series.csv")));
  // The heading plus 3 blocks of 80 boxes, two water variables with 30 and two sediment variables
  // with 10, gives 241 rows.
  ASSERT_EQ(rows.size(), 1u + 3 * (30 + 30 + 10 + 10));
  EXPECT_EQ(rows[0], std::vector<std::string>({"day", "kind", "slot", "name", "box", "value"}));
  // Runs on across blocks and variables, since the long form is one sequence; it starts at 1 to
  // pass the heading.
  std::size_t row = 1;
  for (int block = 1; block <= 3; ++block) {
    for (const auto& [kind, slot, file] :
         {std::tuple{"water", 1, files[2]}, std::tuple{"water", 9, files[3]},
          std::tuple{"sediment", 3, files[0]}, std::tuple{"sediment", 4, files[1]}}) {
      const auto wide = parse_csv(read_file(together.file(file)));
      for (std::size_t box = 1; box < wide[0].size(); ++box, ++row) {
        const std::vector<std::string> want = {
            wide[block][0],       kind,
            std::to_string(slot), generator_name(std::string(kind) == "sediment", slot),
            std::to_string(box),  wide[block][box]};
        // Stops at the first difference, because one missing or extra row would shift the rows
        // after it and fail them too.
        ASSERT_EQ(rows[row], want) << "row " << row;
      }
    }
  }
}

// Every row of corvex_series's tables is the export's values under F10.2,
// F10.4 and E10.3, for the same file and slots.
TEST(ExportCsv, AgreesWithCorvexSeries) {
  options opts = mixed(3);
  opts.list_forms = true;
  opts.blank_records = true;
  const std::string snapshot = snapgen::generate(opts);
  // The pairs take the first and last slot of each kind and one from between.
  for (const auto& [water, sediment] : {std::pair{1, 1}, std::pair{36, 20}, std::pair{16, 7}}) {
    scratch_dir dir;
    const corvex_run series =
        run_corvex(dir, snapshot, std::to_string(water) + "\n" + std::to_string(sediment) + "\n");
    ASSERT_EQ(series.result.status, 0);
    const run_result run =
        run_export(dir, {"csv", "-w", std::to_string(water), "-s", std::to_string(sediment)});
    ASSERT_EQ(run.status, 0) << run.err;
    // Rebuilds a whole table from an export file: the helper's header in place of the CSV heading,
    // then the day and the boxes in their fixed-width fields, each row ending in CR LF. This can
    // match the other program's table exactly because the CSV text reads back to the same float.
    const auto format_rows = [&](const std::string& file, bool sediment_table) {
      std::string text = sediment_table ? sediment_header() : water_header();
      const auto rows = parse_csv(read_file(dir.file(file)));
      for (std::size_t r = 1; r < rows.size(); ++r) {
        text += f10_field(csv_number(rows[r][0]), 2);
        for (std::size_t box = 1; box < rows[r].size(); ++box) {
          const float value = csv_number(rows[r][box]);
          text += sediment_table ? e10_3_field(value) : f10_field(value, 4);
        }
        text += "\r\n";
      }
      return text;
    };
    // File names pad the slot to two digits: 1 gives "01" and 16 stays "16".
    const std::string number = [](int slot) {
      return (slot < 10 ? "0" : "") + std::to_string(slot);
    }(water);
    EXPECT_EQ(format_rows("water_" + number + ".csv", false), series.water);
    const std::string sediment_number = (sediment < 10 ? "0" : "") + std::to_string(sediment);
    EXPECT_EQ(format_rows("sediment_" + sediment_number + ".csv", true), series.sediment);
  }
}

TEST(ExportCsv, StandardInputGivesTheSameFiles) {
  const std::string snapshot = snapgen::generate(mixed(2));
  scratch_dir from_file;
  ASSERT_EQ(export_on(from_file, snapshot, {"csv", "-w", "2", "-s", "5"}).status, 0);
  scratch_dir from_input;
  // The "-" makes the export read the snapshot from standard input. No snapshot file is written to
  // this directory, so the values cannot have come from the default one.
  const run_result run = run_export(from_input, {"csv", "-w", "2", "-s", "5", "-"}, snapshot);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(from_input.file("water_02.csv")), read_file(from_file.file("water_02.csv")));
  EXPECT_EQ(read_file(from_input.file("sediment_05.csv")),
            read_file(from_file.file("sediment_05.csv")));
}

#ifdef _WIN32
// Windows paths name folders with backslashes, for the snapshot and for -o.
TEST(ExportCsv, BackslashPathsName) {
  scratch_dir dir;
  std::filesystem::create_directory(dir.file("in"));
  std::filesystem::create_directory(dir.file("out"));
  write_file(dir.file("in/kpr_snp.opt"), snapgen::generate(one_record_groups(2)));
  const run_result run = run_export(dir, {"csv", "-s", "4", "-o", "out\\", "in\\kpr_snp.opt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // A heading and one row for each of the two blocks.
  EXPECT_EQ(parse_csv(read_file(dir.file("out/sediment_04.csv"))).size(), 3u);
}
#endif

// A usage error names what is wrong, points to --help, writes nothing and
// leaves status 2.
struct usage_case {
  // The message is only the start of the expected error text; what follows it is not compared,
  // apart from the pointer to --help.
  std::vector<std::string> args;
  const char* message;
};

// A range is refused as a whole if one of its slots is unfilled: 1-7 fails on slot 7 with the same
// message as 7 alone. Part of a name is enough to choose a variable as long as it fits just one,
// so "sed_var" is refused as ambiguous and the matches are listed. The expected text ends after
// the second match.
const usage_case usage_cases[] = {
    {{"csv"}, "corvex_export: choose variables with -w (water column) or -s (sediment), or both\n"},
    {{"csv", "-w", "7"},
     "corvex_export: no block fills water-column slot 7; the filled water-column slots are 1-6, "
     "9, 11-14, 16, 18-21, 23-27, 30-36\n"},
    {{"csv", "-s", "21"},
     "corvex_export: no block fills sediment slot 21; the filled sediment slots are 1-20\n"},
    {{"csv", "-w", "1-7"},
     "corvex_export: no block fills water-column slot 7; the filled water-column slots are 1-6, "
     "9, 11-14, 16, 18-21, 23-27, 30-36\n"},
    {{"csv", "-w", "5-2"}, "corvex_export: bad slot range \"5-2\": its start passes its end\n"},
    {{"csv", "-w", "1,,2"}, "corvex_export: empty item in a water-column slot list\n"},
    {{"csv", "-s", "sed_var"},
     "corvex_export: \"sed_var\" names more than one sediment variable: slots 1 "
     "\"SED_VARIABLE_1\", 2 \"SED_VARIABLE_2\", "},
    {{"csv", "-w", "oxygen"}, "corvex_export: no water-column variable is named \"oxygen\"; "},
    {{"csv", "-w", "1", "--bogus"},
     "corvex_export: The following argument was not expected: --bogus\n"},
    {{}, "corvex_export: A subcommand is required\n"},
};

TEST(ExportUsage, ErrorsNameTheProblemAndExitWithStatusTwo) {
  const std::string snapshot = snapgen::generate(one_record_groups(1));
  for (const usage_case& c : usage_cases) {
    // A new directory for each case keeps one case's files from hiding or causing a failure in the
    // next.
    scratch_dir dir;
    const run_result run = export_on(dir, snapshot, c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("corvex_export --help"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // Only the snapshot may be there: a refused command line must not leave even an empty output
    // file.
    EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>({"kpr_snp.opt"}));
  }
}

TEST(ExportUsage, HelpAndVersionGoToStandardOutput) {
  // The directory stays empty, so both options have to work without a snapshot.
  scratch_dir dir;
  const run_result help = run_export(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
  EXPECT_NE(help.out.find("corvex_export csv -w"), std::string::npos);
  const run_result version = run_export(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  // Leaves the version number itself open, so a release does not break the test.
  EXPECT_EQ(version.out.rfind("corvex_export ", 0), 0u);
}

TEST(ExportFiles, MissingSnapshotIsAFileError) {
  scratch_dir dir;
  const run_result run = run_export(dir, {"csv", "-w", "1", "none.opt"});
  // File errors have a status of their own, 3, apart from 2 for usage errors. The comparison stops
  // at the colon because the system's text after it differs between platforms.
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err.rfind("corvex_export: cannot open \"none.opt\": ", 0), 0u) << run.err;
}

// -o names a place that may not exist yet: its missing directories are made,
// for a CSV directory and for a chart's file alike.
TEST(ExportFiles, MissingOutputDirectoriesAreMade) {
  scratch_dir dir;
  write_file(dir.file("kpr_snp.opt"), snapgen::generate(one_record_groups(2)));
  // Neither results nor run1 exists yet, so more than one level has to be made. For csv, -o names
  // a directory; for plot below it names the file, and only the part before s4.svg becomes
  // directories.
  const run_result csv = run_export(dir, {"csv", "-s", "4", "-o", "results/run1"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(parse_csv(read_file(dir.file("results/run1/sediment_04.csv"))).size(), 3u);
  const run_result plot = run_export(dir, {"plot", "-s", "4", "-o", "results/charts/s4.svg"});
  ASSERT_EQ(plot.status, 0) << plot.err;
  // The chart must be the only entry, with no temporary file beside it.
  EXPECT_EQ(directory_entries(dir.file("results/charts")), std::vector<std::string>({"s4.svg"}));
}

TEST(ExportFiles, OutputDirectoryThatCannotBeMadeIsAFileError) {
  scratch_dir dir;
  write_file(dir.file("kpr_snp.opt"), snapgen::generate(one_record_groups(2)));
  // A plain file stands where a parent directory is needed, so run1 cannot be made below it. The
  // error names "taken", the part that failed, and not the whole path.
  write_file(dir.file("taken"), "a file, not a directory\n");
  const run_result run = run_export(dir, {"csv", "-s", "4", "-o", "taken/run1"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err.rfind("corvex_export: cannot create the directory \"taken\": ", 0), 0u)
      << run.err;
  // The file in the way is still there, and the failed run has added nothing.
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>({"kpr_snp.opt", "taken"}));
}

}  // namespace
}  // namespace corvex::support
