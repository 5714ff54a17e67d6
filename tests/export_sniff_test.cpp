// What a file given as the snapshot file is: compressed files made by the
// real compressors named with the pipe that reads them, other formats by
// their published first bytes, files that are not text, the tables the
// programs write; a real snapshot file gets no remark.
#include <gtest/gtest.h>

#include "export/sniff.h"
#include "tests/support/export_checkers.h"

namespace corvex {
namespace {

// Ends in a slash so that file names can be appended directly.
const std::string example_dir = std::string(CORVEX_SOURCE_DIR) + "/examples/";

// Returns only the beginning of the file, at most `sniff_length` bytes. An unreadable file is
// recorded as a failure, yet the caller goes on with whatever `head` holds.
std::string head_of(const std::string& path) {
  std::string head;
  EXPECT_TRUE(read_file_head(path, &head)) << path;
  return head;
}

struct compressor_case {
  const char* program;  // makes run.opt.EXTENSION of run.opt
  const char* extension;
  const char* expected;
};

TEST(Sniff, CompressedSnapshotsNameThePipe) {
  const compressor_case cases[] = {
      {"/usr/bin/gzip", "gz",
       "It is gzip-compressed data: decompress it into corvex_export's standard input, for "
       "example gzip -dc run.opt.gz | corvex_export csv ... -"},
      {"/usr/bin/zstd", "zst",
       "It is zstd-compressed data: decompress it into corvex_export's standard input, for "
       "example zstd -dc run.opt.zst | corvex_export csv ... -"},
      {"/usr/bin/xz", "xz",
       "It is xz-compressed data: decompress it into corvex_export's standard input, for "
       "example xz -dc run.opt.xz | corvex_export csv ... -"},
      {"/usr/bin/bzip2", "bz2",
       "It is bzip2-compressed data: decompress it into corvex_export's standard input, for "
       "example bzip2 -dc run.opt.bz2 | corvex_export csv ... -"},
  };
  // Counts the compressors that could run. A missing one is passed over and the others are still
  // checked; the test is skipped as a whole only when this stays 0.
  int made_here = 0;
  for (const compressor_case& c : cases) {
    if (!support::checker_missing(c.program).empty()) continue;
    ++made_here;
    // Each pass gets its own directory and a fresh copy of run.opt, because gzip, xz and bzip2
    // remove their input once it is compressed.
    support::scratch_dir dir;
    ASSERT_TRUE(
        support::write_file(dir.file("run.opt"), support::read_file(example_dir + "kpr_snp.opt")));
    const support::run_result made =
        support::run_program(c.program, {"-q", "run.opt"}, dir.path(), "");
    ASSERT_EQ(made.status, 0) << c.program << made.err;
    const std::string name = std::string("run.opt.") + c.extension;
    // The head is read through the full path, but the bare name is passed on, because the advice
    // repeats the name it is given and the expected text must not depend on the scratch directory.
    EXPECT_EQ(sniff_snapshot(head_of(dir.file(name)), name, "csv"), c.expected);
  }
  if (made_here == 0) GTEST_SKIP() << "no compressor of the build machine runs here";
}

TEST(Sniff, PipeNamesThePathAsAShellWord) {
  // The two magic bytes of gzip and the method byte 8 (deflate) are enough to be recognised; no
  // complete stream is needed.
  const std::string gzip = "\x1F\x8B\x08";
  // Standard input has no path to repeat, so the example command says FILE instead.
  EXPECT_EQ(sniff_snapshot(gzip, "-", "plot"),
            "It is gzip-compressed data: decompress it into corvex_export's standard input, for "
            "example gzip -dc FILE | corvex_export plot ... -");
  // The blank in the path would split it into two shell words, so the command quotes it. A plain
  // name such as runs.zip below stays bare.
  EXPECT_NE(sniff_snapshot(gzip, "my run/k.opt.gz", "netcdf")
                .find("gzip -dc \"my run/k.opt.gz\" | corvex_export netcdf ... -"),
            std::string::npos);
  EXPECT_EQ(sniff_snapshot("PK\x03\x04rest", "runs.zip", "csv"),
            "It is a zip archive: take the snapshot file out of it, for example unzip -p "
            "runs.zip | corvex_export csv ... -");
}

struct head_case {
  // A std::string and not a C string, because several heads contain NUL bytes and must keep their
  // full length.
  std::string head;
  const char* expected;
};

TEST(Sniff, OtherFilesByTheirFirstBytes) {
  using namespace std::string_literals;
  // The s suffix takes the length from the literal, so bytes after an embedded NUL are kept. Byte
  // positions in the messages count from 1: in " corvex\0box" the blank is byte 1, the name fills
  // 2 to 7 and the NUL is byte 8. A head without a line end draws a remark at the full 4096 bytes,
  // but not at 100. The last case holds the control characters that still pass as text: tab, CR,
  // LF, form feed and 1A.
  const head_case cases[] = {
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "It is a PNG image, not a snapshot file."},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "It is a JPEG image, not a snapshot file."},
      {"GIF89a\x01\0"s, "It is a GIF image, not a snapshot file."},
      {"%PDF-1.7\n"s, "It is a PDF document, not a snapshot file."},
      {"CDF\x01\0\0\0\0"s, "It is a netCDF file, not a snapshot file."},
      {"CDF\x02\0\0\0\0"s, "It is a netCDF file, not a snapshot file."},
      {"\x89HDF\r\n\x1A\n\0"s, "It is a netCDF-4 (HDF5) file, not a snapshot file."},
      {"\xFF\xFE \0c\0o\0"s, "It is UTF-16 text, not a snapshot file."},
      {"PK\x05\x06\0\0"s, "It is an empty zip archive, not a snapshot file."},
      {" corvex\0box"s, "It is not a text file: byte 8 is a NUL byte."},
      {"ab\x01"s, "It is not a text file: byte 3 is a control byte."},
      {""s, "It is empty."},
      // "BZh" that no block size follows is text.
      {"BZh is a word\n"s, ""},
      {"\xEF\xBB\xBF  day,box_1,box_2\n"s,
       "It is a CSV table such as corvex_export csv writes, not a snapshot file."},
      {"day,kind,slot,name,box,value\n"s,
       "It is a CSV table such as corvex_export csv --long writes, not a snapshot file."},
      {"kind,slot,units,long_name\r\n"s,
       "It is a side file of units and labels, not a snapshot file."},
      {"<?xml version=\"1.0\"?>\n<svg"s, "It is an XML document, not a snapshot file."},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\">"s, "It is an SVG image, not a snapshot file."},
      {"netcdf series {\ndimensions:\n"s, "It is a netCDF text dump, not a snapshot file."},
      {std::string(sniff_length, 'x'),
       "Its first 4096 bytes hold no line end: a snapshot file is text in lines."},
      {std::string(100, 'x'), ""},
      {" time of this output (d)    365.0\r\n\t\f\x1A"s, ""},
  };
  for (const head_case& c : cases) {
    EXPECT_EQ(sniff_snapshot(c.head, "k.opt", "csv"), c.expected) << c.head;
  }
}

TEST(Sniff, TheProgramsOwnFiles) {
  // An empty answer means there is nothing to remark on, which is what a real snapshot file must
  // get.
  EXPECT_EQ(sniff_snapshot(head_of(example_dir + "kpr_snp.opt"), "kpr_snp.opt", "csv"), "");
  // The names given here and below are single letters without an extension, so the answer has to
  // come from the bytes alone.
  EXPECT_EQ(sniff_snapshot(head_of(example_dir + "corvex_series.wqopt"), "t", "csv"),
            "It is a table such as corvex_series writes, not a snapshot file.");
  EXPECT_EQ(sniff_snapshot(head_of(example_dir + "water_01.png"), "p", "csv"),
            "It is a PNG image, not a snapshot file.");
  EXPECT_EQ(sniff_snapshot(head_of(example_dir + "water_01.svg"), "s", "csv"),
            "It is an SVG image, not a snapshot file.");
  std::string head;
  // Standard input is refused just like a path that does not exist, so callers get false and no
  // head to sniff.
  EXPECT_FALSE(read_file_head("-", &head));
  EXPECT_FALSE(read_file_head(example_dir + "no such file", &head));
  // The example is longer than the sniffed part, so its head is cut at exactly `sniff_length`.
  EXPECT_EQ(head_of(example_dir + "kpr_snp.opt").size(), sniff_length);
}

}  // namespace
}  // namespace corvex
