/*
 * Predicts how the program ends when its snapshot is cut off at a given byte, runs it on that cut
 * and describes every difference found. make_cut_snapshot generates the text and labels its lines,
 * in order, with the statements that read them; expected_cut turns a cut offset into status,
 * failing statement and completed blocks; check_cut compares a real run with that. The labels from
 * role_builder are matched to lines purely by position, so they must follow the generated layout
 * exactly. An empty string from check_cut means agreement.
 */
#include "tests/support/snapshot_cuts.h"

#include <sstream>

namespace corvex::support {

namespace {

// Single-item records ahead of the first block, all read by statement 33.
constexpr int preamble_reads = 326;

// Neighbouring slots whose name and values are read by the same two statements.
struct value_run {
  int first_slot;
  int slots;
  int name_statement;
  int value_statement;
};

// The water-column slots in file order, in runs with their statement pairs.
constexpr value_run water_runs[] = {
    {1, 6, 66, 67},  {9, 1, 73, 74},  {11, 4, 78, 79},   {16, 1, 84, 85},
    {18, 4, 89, 90}, {23, 5, 95, 96}, {30, 7, 101, 102},
};

// Lists the records in file order. `instance` numbers statement executions, not lines, so records
// taken by one execution share a number.
struct role_builder {
  std::vector<cut_record> roles;
  int instance = 0;

  void add(record_role role, int statement, int values = 0) {
    roles.push_back({0, 0, role, statement, instance, values});
  }
  void single(int statement) {
    add(record_role::single_item, statement);
    ++instance;
  }
  // Four records but two executions: the name statement passes over two records and takes the
  // third, then the value statement reads the fourth.
  void group(int name_statement, int value_statement, int values) {
    add(record_role::name_skipped, name_statement);
    add(record_role::name_skipped, name_statement);
    add(record_role::name_field, name_statement);
    ++instance;
    add(record_role::values, value_statement, values);
    ++instance;
  }
  // One block is 9 + 2 + 3 single and day records, 28 water groups and 20 sediment groups of 4
  // records each: 206 records, read in 9 + 1 + 3 + 56 + 40 = 109 executions.
  void block() {
    for (int i = 0; i < 9; ++i) single(51);
    add(record_role::day_skipped, 55);
    add(record_role::day_field, 55);
    ++instance;
    for (int i = 0; i < 3; ++i) single(61);
    for (const value_run& run : water_runs)
      for (int s = 0; s < run.slots; ++s) group(run.name_statement, run.value_statement, 30);
    for (int s = 0; s < 20; ++s) group(108, 109, 10);
  }
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

bool holds_token(const std::string& text) {
  for (char c : text)
    if (!is_blank(c)) return true;
  return false;
}

int token_count(const std::string& text) {
  int count = 0;
  bool in_token = false;
  for (char c : text) {
    // Counts a token at its first character, so a number cut short still counts: "1.5 2." holds
    // two.
    if (!is_blank(c) && !in_token) ++count;
    in_token = !is_blank(c);
  }
  return count;
}

// Whether the reader of a record cut to `bytes` (no LF) finishes with it; if
// not, it meets the end of the file itself.
bool finishes_with(const cut_record& r, const std::string& bytes) {
  switch (r.role) {
    case record_role::single_item:
      return holds_token(bytes);
    case record_role::day_field:
    case record_role::name_field:
      // A text field needs no minimum length, so any part of the record will do.
      return true;
    case record_role::values:
      return token_count(bytes) >= r.values;
    default:
      // A skipped record has to be complete, so a cut inside it is met by the same statement.
      return false;
  }
}

}  // namespace

cut_snapshot make_cut_snapshot(int blocks, int water_slot, int sediment_slot) {
  snapgen::options opts;
  opts.blocks = blocks;
  opts.crlf = false;
  // These match the 30 and 10 values that block() expects, which puts the values of each group on
  // one line.
  opts.water_per_record = 30;
  opts.sediment_per_record = 10;
  cut_snapshot s{generated(opts, water_slot, sediment_slot, {{-1, true, 20, 10, "7"}}),
                 {},
                 {},
                 water_slot,
                 sediment_slot};
  role_builder b;
  for (int i = 0; i < preamble_reads; ++i) b.single(33);
  for (int k = 0; k < blocks; ++k) {
    b.block();
    // The counter already points past the block, hence the - 1: the first block ends at 326 + 109
    // - 1 = 434.
    s.block_last_instance.push_back(b.instance - 1);
  }
  const std::string& text = s.generated.snapshot.text;
  std::size_t start = 0;
  for (cut_record& r : b.roles) {
    r.start = start;
    // One past the LF, so that the records adjoin without gaps; every labelled record needs its LF
    // in the text.
    r.end = text.find('\n', start) + 1;
    start = r.end;
  }
  s.records = b.roles;
  return s;
}

cut_outcome expected_cut(const cut_snapshot& s, std::size_t cut) {
  const std::string& text = s.generated.snapshot.text;
  int failing = -1;  // the statement execution that meets the end; -1: none
  int statement = 0;
  for (std::size_t i = 0; i < s.records.size() && failing < 0; ++i) {
    const cut_record& r = s.records[i];
    // Records that end at or before the cut are whole; the first one reaching beyond it decides
    // the outcome.
    if (cut >= r.end) continue;
    std::size_t next = i;
    // When the remaining part satisfies its reader, the next record's statement meets the end
    // instead. A single item "123" cut to "12" is still read, whereas a cut at r.start leaves
    // nothing to read.
    if (cut > r.start && finishes_with(r, text.substr(r.start, cut - r.start))) ++next;
    // The last record sufficed although cut, so no statement fails and all blocks count as
    // completed.
    if (next == s.records.size()) break;
    failing = s.records[next].instance;
    statement = s.records[next].statement;
  }
  cut_outcome outcome{0, 0, 0};
  for (int last : s.block_last_instance)
    if (failing < 0 || last < failing) ++outcome.completed;
  // A head read that meets the end is the normal end of the run.
  if (failing >= 0 && statement != 51) {
    outcome.status = 2;
    outcome.statement = statement;
  }
  return outcome;
}

std::string check_cut(const cut_snapshot& s, std::size_t cut) {
  const cut_outcome want = expected_cut(s, cut);
  const std::vector<snapgen::block_values>& all = s.generated.snapshot.blocks;
  // Only the completed blocks enter the expected output and tables.
  const std::vector<snapgen::block_values> kept(all.begin(),
                                                all.begin() + static_cast<long>(want.completed));
  const expected_output e = expected_run(kept, s.water_slot, s.sediment_slot);
  const std::string err =
      want.status == 0 ? "" : fatal_stop(snapshot_location(want.statement), "End of file");
  scratch_dir dir;
  const std::string answers =
      std::to_string(s.water_slot) + "\n" + std::to_string(s.sediment_slot) + "\n";
  const corvex_run run = run_corvex(dir, s.generated.snapshot.text.substr(0, cut), answers);
  std::ostringstream diff;
  // Each mismatch adds its own clause, so one failed cut shows all its differences together.
  if (!run.result.abnormal.empty()) diff << " ended abnormally: " << run.result.abnormal << ";";
  if (run.result.status != want.status)
    diff << " status " << run.result.status << ", want " << want.status << ";";
  if (run.result.err != err) diff << " stderr [" << run.result.err << "], want [" << err << "];";
  // A stop in the preamble comes before the dialogue; after it, the day of an
  // unfinished block may have been echoed too.
  const bool in_preamble = want.status == 2 && want.statement == 33;
  if (in_preamble ? !run.result.out.empty() : run.result.out.compare(0, e.out.size(), e.out) != 0)
    diff << " stdout [" << run.result.out << "];";
  if (run.water != e.water)
    diff << " water table of " << run.water.size() << " bytes, want " << e.water.size() << ";";
  if (run.sediment != e.sediment)
    diff << " sediment table of " << run.sediment.size() << " bytes, want " << e.sediment.size()
         << ";";
  return diff.str();
}

}  // namespace corvex::support
