// A snapshot file cut short, as a crashed simulation leaves it: at every
// record boundary, at every byte of the records where a cut changes what
// happens, and at a sample of other bytes. Each run ends normally or with
// "End of file" at the statement that met the end, and the tables hold their
// header rows and exactly the rows of the blocks completed before it. The cut
// at every byte is e2e_fault_exhaustive_test.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/peak_memory.h"
#include "tests/support/snapshot_cuts.h"

namespace corvex::support {
namespace {

constexpr int preamble = 326;
constexpr int block_records = 206;

// Records of the second block, counted from its first: the ninth head record,
// the two day records, the third middle record, the first water-column group
// (two skipped records, its name, its values), the last water-column group's
// values, the first sediment group's first record and the last values.
constexpr int chosen_records[] = {8, 9, 10, 13, 14, 15, 16, 17, 125, 126, 205};

// The cuts inside a record that can differ: all of a text record; for a value
// record its first bytes and its last two values, where the count of values
// left crosses the count the read needs.
void cuts_inside(const cut_snapshot& s, const cut_record& r, std::set<std::size_t>& cuts) {
  std::size_t from = r.start;
  if (r.role == record_role::values) {
    for (std::size_t cut = r.start; cut < r.start + 3; ++cut) cuts.insert(cut);
    const std::string& text = s.generated.snapshot.text;
    from = text.rfind(' ', text.rfind(' ', r.end - 3) - 1);
  }
  for (std::size_t cut = from; cut < r.end; ++cut) cuts.insert(cut);
}

std::set<std::size_t> sampled_cuts(const cut_snapshot& s) {
  std::set<std::size_t> cuts;
  for (const cut_record& r : s.records) cuts.insert(r.start);
  for (int offset : chosen_records)
    cuts_inside(s, s.records[preamble + block_records + offset], cuts);
  const std::size_t size = s.generated.snapshot.text.size();
  for (std::size_t cut = 0; cut <= size; cut += 211) cuts.insert(cut);
  cuts.insert(size);
  return cuts;
}

// A sanitized program, and a program run by a Windows loader on Linux, start
// slowly; there every eighth cut of the sample runs.
#ifdef _WIN32
constexpr std::size_t sample_step = 8;
#else
constexpr std::size_t sample_step = sanitized_build ? 8 : 1;
#endif

TEST(CutSnapshot, EveryRunKeepsTheCompletedBlocks) {
  const cut_snapshot s = make_cut_snapshot(2, 36, 20);
  int failures = 0;
  std::size_t index = 0;
  for (std::size_t cut : sampled_cuts(s)) {
    if (index++ % sample_step != 0) continue;
    const std::string diff = check_cut(s, cut);
    EXPECT_EQ(diff, "") << "cut at byte " << cut;
    if (!diff.empty() && ++failures == 10) break;
  }
}

// The model itself, on cuts whose outcome is known from the layout.
TEST(CutSnapshot, ModelAgreesWithTheLayout) {
  const cut_snapshot s = make_cut_snapshot(2, 36, 20);
  const auto at = [&](int block, int offset) {
    return s.records[static_cast<std::size_t>(preamble + block * block_records + offset)];
  };
  struct known {
    std::size_t cut;
    int status;
    int statement;
    std::size_t completed;
  };
  const known cases[] = {
      {0, 2, 33, 0},                                // nothing at all
      {at(0, 0).start, 0, 0, 0},                    // the preamble alone
      {at(0, 9).start, 2, 55, 0},                   // nine head records
      {at(0, 9).start + 1, 2, 55, 0},               // inside the skipped day record
      {at(0, 10).start + 3, 2, 61, 0},              // a day record cut short is read
      {at(0, 17).start + 5, 2, 67, 0},              // values of the first group cut short
      {at(1, 0).start, 0, 0, 1},                    // one whole block
      {at(1, 0).start - 1, 0, 0, 1},                // the last record without its LF
      {at(1, 0).start - 3, 2, 109, 0},              // its last value cut away
      {s.generated.snapshot.text.size(), 0, 0, 2},  // the whole file
  };
  for (const known& k : cases) {
    const cut_outcome o = expected_cut(s, k.cut);
    EXPECT_EQ(o.status, k.status) << k.cut;
    EXPECT_EQ(o.statement, k.statement) << k.cut;
    EXPECT_EQ(o.completed, k.completed) << k.cut;
  }
}

}  // namespace
}  // namespace corvex::support
