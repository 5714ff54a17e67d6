/*
 * Reads a side file, splits it into CSV records and checks each one before storing it in a
 * meta_table. load_meta passes the bytes to parse_meta, which takes the first non-empty record as
 * the header and gives later ones to take_record, which chooses take_variable or take_box by kind.
 * One meta_parse carries the reading position, the table and the first error through these steps,
 * and a false return stops the work. Records that name their variable wait in table->named until
 * resolve_meta_names, which must run after parsing, puts them in their slots.
 */
#include "export/meta.h"

#include <charconv>
#include <cstring>

#include "export/name_text.h"
#include "export/report.h"
#include "platform/platform.h"

namespace corvex {

namespace {

constexpr const char* header_names[] = {"kind", "slot", "units", "long_name"};
constexpr int field_count = 4;

struct csv_cell {
  std::string text;
  // Line and column, both from 1, of the field's first character after blanks; for a quoted field
  // that is the opening quote.
  int line;
  int column;
};

// A place in the side file's text.
struct csv_reader {
  // A view, so the caller's bytes must outlive the reader.
  std::string_view text;
  std::size_t at;
  int line;
  std::size_t line_start;  // where the line of `at` begins
};

// Parsing stops at the first fault, which is kept here.
struct meta_parse {
  csv_reader reader;
  meta_table* table;
  std::string error;
};

// Returns false in every case, so that a caller can record the error and give up in one return
// statement.
bool fault(meta_parse& p, int line, int column, const std::string& message) {
  p.error = p.table->file_name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
            message;
  return false;
}

// Columns count bytes from 1, so a two-byte UTF-8 letter moves the column on by two.
int column_of(const csv_reader& r) {
  return static_cast<int>(r.at - r.line_start) + 1;
}

bool at_end(const csv_reader& r) {
  return r.at >= r.text.size();
}

bool at_line_end(const csv_reader& r) {
  return !at_end(r) && (r.text[r.at] == '\n' || r.text[r.at] == '\r');
}

// Passes over one line end: LF, CR LF or CR.
void take_line_end(csv_reader& r) {
  // CR LF must count as one line end, or the line numbers in messages would run ahead. The caller
  // makes sure that `at` is on a line end.
  if (r.text[r.at] == '\r' && r.at + 1 < r.text.size() && r.text[r.at + 1] == '\n') ++r.at;
  ++r.at;
  ++r.line;
  r.line_start = r.at;
}

void skip_blanks(csv_reader& r) {
  while (!at_end(r) && (r.text[r.at] == ' ' || r.text[r.at] == '\t')) ++r.at;
}

// A quoted field from its opening quote: doubled quotes stand for one, line
// ends are part of the text.
bool read_quoted(meta_parse& p, csv_cell& cell) {
  csv_reader& r = p.reader;
  ++r.at;
  for (;;) {
    // The message points at the opening quote, since the end of the text says nothing about where
    // the mistake is.
    if (at_end(r))
      return fault(p, cell.line, cell.column, "the quote that opens here is not closed");
    const char c = r.text[r.at];
    // Tested before the lone quote, which would otherwise close the field too early: "a""b" reads
    // as a"b.
    if (c == '"' && r.at + 1 < r.text.size() && r.text[r.at + 1] == '"') {
      cell.text += '"';
      r.at += 2;
    } else if (c == '"') {
      ++r.at;
      return true;
    } else if (at_line_end(r)) {
      // The line end is copied as it stands, while take_line_end keeps the line count right for
      // later messages.
      const std::size_t start = r.at;
      take_line_end(r);
      cell.text.append(r.text.substr(start, r.at - start));
    } else {
      cell.text += c;
      ++r.at;
    }
  }
}

// Leading blanks are already passed by read_cell; trailing ones are cut here. A quote inside an
// unquoted field is kept as ordinary text.
void read_plain(csv_reader& r, csv_cell& cell) {
  const std::size_t start = r.at;
  while (!at_end(r) && r.text[r.at] != ',' && !at_line_end(r)) ++r.at;
  std::size_t end = r.at;
  while (end > start && (r.text[end - 1] == ' ' || r.text[end - 1] == '\t')) --end;
  cell.text.assign(r.text.substr(start, end - start));
}

// One field and what ends it; true when a comma follows, so that another
// field of the record comes.
bool read_cell(meta_parse& p, std::vector<csv_cell>& record, bool* more) {
  csv_reader& r = p.reader;
  skip_blanks(r);
  csv_cell cell{"", r.line, column_of(r)};
  if (!at_end(r) && r.text[r.at] == '"') {
    if (!read_quoted(p, cell)) return false;
    skip_blanks(r);
    if (!at_end(r) && r.text[r.at] != ',' && !at_line_end(r)) {
      return fault(p, r.line, column_of(r), "text after the closing quote of a field");
    }
  } else {
    read_plain(r, cell);
  }
  record.push_back(std::move(cell));
  *more = !at_end(r) && r.text[r.at] == ',';
  if (*more) {
    // After a comma another field is read even at the end of the text, so "a," gives two fields,
    // the second empty.
    ++r.at;
  } else if (!at_end(r)) {
    take_line_end(r);
  }
  return true;
}

// The next record; false at the end of the text or on a fault (then
// p.error is set).
bool read_record(meta_parse& p, std::vector<csv_cell>& record) {
  record.clear();
  // A line end that closes the file therefore starts no further record.
  if (at_end(p.reader)) return false;
  bool more = true;
  while (more)
    if (!read_cell(p, record, &more)) return false;
  return true;
}

// A line of commas alone, such as ",,,", counts as empty too, whatever its number of fields.
bool empty_record(const std::vector<csv_cell>& record) {
  for (const csv_cell& cell : record)
    if (!cell.text.empty()) return false;
  return true;
}

// Only the text is folded to lower case, and only its ASCII letters, so `word` must be given in
// lower case.
bool same_word(const std::string& text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

bool check_field_count(meta_parse& p, const std::vector<csv_cell>& record) {
  if (record.size() == field_count) return true;
  // record[0] exists even for a blank line, because read_cell adds a field before it looks for the
  // end.
  return fault(p, record[0].line, 1,
               "a record has the 4 fields kind,slot,units,long_name; this one has " +
                   std::to_string(record.size()));
}

bool check_header(meta_parse& p, const std::vector<csv_cell>& record) {
  bool same = record.size() == field_count;
  // `same` stops the loop at once when the count is wrong, so no missing field is read.
  for (int i = 0; same && i < field_count; ++i) same = same_word(record[i].text, header_names[i]);
  if (same) return true;
  return fault(p, record[0].line, 1, "the first line must be the header kind,slot,units,long_name");
}

// A number of decimal digits alone, from 1 to `highest`; 0 when the text is
// not digits alone or the number is out of that range; -1 when it is digits
// but out of range.
int number_in(const std::string& text, int highest) {
  // A sign, blank or letter gives 0, which take_variable reads as "this is a name"; leading zeros
  // are accepted, so "007" is 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  int number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Digits too long for an int fail in from_chars and give -1, as do 0 and numbers above
  // `highest`.
  if (ec != std::errc() || number < 1 || number > highest) return -1;
  return number;
}

// "water-column slot 7", "sediment slot 3".
std::string slot_phrase(group_kind kind, const std::string& slot) {
  return std::string(kind == KIND_WATER ? "water-column" : "sediment") + " slot " + slot;
}

// The slots that the blocks fill, as runs: "1 to 6, 9, 11 to 14".
std::string filled_slots(group_kind kind) {
  std::string text;
  for (int slot = 1; slot <= slot_count; ++slot) {
    // A run starts at a filled slot whose lower neighbour is not filled, so the rest of a run is
    // skipped: 1, 2, 3 and 5 give "1 to 3, 5". This relies on filled_slot answering false just
    // outside the slot range.
    if (!filled_slot(kind, slot) || filled_slot(kind, slot - 1)) continue;
    int last = slot;
    while (filled_slot(kind, last + 1)) ++last;
    text += (text.empty() ? "" : ", ") + std::to_string(slot);
    if (last > slot) text += " to " + std::to_string(last);
  }
  return text;
}

// Puts a record's units and long name in the slot's place, refusing a
// second record for one slot.
bool place_variable(meta_parse& p, group_kind kind, int slot, const std::string& units,
                    const std::string& long_name, int line, int column) {
  meta_variable& v = p.table->variables[kind][slot];
  // Numbered and named records both end here, so a slot given once by number and once by name is
  // caught as well.
  if (v.given) {
    return fault(p, line, column,
                 slot_phrase(kind, std::to_string(slot)) + " is given again (first on line " +
                     std::to_string(v.line) + ")");
  }
  v = meta_variable{true, units, long_name, line};
  return true;
}

bool take_box(meta_parse& p, const std::vector<csv_cell>& record) {
  const csv_cell& box_cell = record[1];
  const int box = number_in(box_cell.text, box_count);
  // Covers both failures of number_in, since a box can't be given by name.
  if (box <= 0) {
    return fault(p, box_cell.line, box_cell.column,
                 "a box is a number from 1 to " + std::to_string(box_count) + ", not " +
                     quoted(box_cell.text));
  }
  if (!record[2].text.empty()) {
    return fault(p, record[2].line, record[2].column,
                 "a box has no units: its label goes in long_name");
  }
  // An empty label marks a box not yet given, so accepting one would defeat the test for repeated
  // boxes below.
  if (record[3].text.empty()) {
    return fault(p, record[3].line, record[3].column, "box " + box_cell.text + " has no label");
  }
  meta_table& t = *p.table;
  if (!t.box_labels[box].empty()) {
    return fault(p, box_cell.line, box_cell.column,
                 "box " + std::to_string(box) + " is given again (first on line " +
                     std::to_string(t.box_lines[box]) + ")");
  }
  t.box_labels[box] = utf8_text(record[3].text);
  t.box_lines[box] = box_cell.line;
  return true;
}

bool take_variable(meta_parse& p, const std::vector<csv_cell>& record, group_kind kind) {
  const csv_cell& slot_cell = record[1];
  const std::string units = utf8_text(record[2].text);
  const std::string long_name = utf8_text(record[3].text);
  // number_in gives 0 for an empty text, which would otherwise be kept as a variable with no name.
  if (slot_cell.text.empty())
    return fault(p, slot_cell.line, slot_cell.column, "the slot is empty");
  const int slot = number_in(slot_cell.text, slot_count);
  // Not a number, so a name: it is kept with its place, so that resolve_meta_names can still point
  // to it in an error.
  if (slot == 0) {
    p.table->named.push_back(
        {kind, utf8_text(slot_cell.text), units, long_name, slot_cell.line, slot_cell.column});
    return true;
  }
  // The sign is tested first, so filled_slot is asked only about slots from 1 to slot_count.
  if (slot < 0 || !filled_slot(kind, slot)) {
    return fault(p, slot_cell.line, slot_cell.column,
                 "no block fills " + slot_phrase(kind, slot_cell.text) + "; the blocks fill " +
                     filled_slots(kind));
  }
  return place_variable(p, kind, slot, units, long_name, slot_cell.line, slot_cell.column);
}

bool take_record(meta_parse& p, const std::vector<csv_cell>& record) {
  // Must come first: the functions below index all four fields without checking.
  if (!check_field_count(p, record)) return false;
  const std::string& kind = record[0].text;
  if (same_word(kind, "water")) return take_variable(p, record, KIND_WATER);
  if (same_word(kind, "sediment")) return take_variable(p, record, KIND_SEDIMENT);
  if (same_word(kind, "box")) return take_box(p, record);
  return fault(p, record[0].line, record[0].column,
               "the kind is water, sediment or box, not " + quoted(kind));
}

// A byte-order mark, which some spreadsheets write before UTF-8 text.
std::size_t byte_order_mark(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// The whole file, up to one byte past the limit; false when it cannot be read.
bool read_whole(const std::string& path, std::string* bytes, std::string* error) {
  const os_handle file = os_open(path.c_str(), OS_ACCESS_READ, OS_OPEN_EXISTING);
  if (file == invalid_os_handle) {
    *error = "cannot open the side file " + quoted(path) + ": " + os_failure_text();
    return false;
  }
  char buffer[65536];
  for (;;) {
    const std::int64_t count = os_read(file, buffer, sizeof buffer);
    // The system's failure text is taken before the handle is closed, so that closing cannot
    // change it.
    if (count < 0) {
      *error = "cannot read the side file " + quoted(path) + ": " + os_failure_text();
      os_close(file);
      return false;
    }
    // Stopping once the limit is passed bounds the memory used, and what has been read is enough
    // for load_meta to see that the file is too large.
    if (count == 0 || bytes->size() > meta_file_limit) break;
    bytes->append(buffer, static_cast<std::size_t>(count));
  }
  os_close(file);
  return true;
}

}  // namespace

bool parse_meta(std::string_view text, const std::string& file_name, meta_table* table,
                std::string* error) {
  *table = meta_table{};
  table->file_name = file_name;
  const std::size_t start = byte_order_mark(text);
  // The line starts after the byte-order mark, so the first visible character is still column 1.
  meta_parse p{{text, start, 1, start}, table, ""};
  std::vector<csv_cell> record;
  bool header_seen = false;
  while (read_record(p, record)) {
    // Empty records are passed over before the header as well as after it.
    if (empty_record(record)) continue;
    const bool taken = header_seen ? take_record(p, record) : check_header(p, record);
    if (!taken) break;
    header_seen = true;
  }
  if (p.error.empty() && !header_seen) {
    fault(p, 1, 1, "the side file is empty: it needs the header kind,slot,units,long_name");
  }
  *error = p.error;
  // On failure the table keeps the records taken before the fault, so it should be used only when
  // this returns true.
  return p.error.empty();
}

meta_status load_meta(const std::string& path, meta_table* table, std::string* error) {
  std::string bytes;
  if (!read_whole(path, &bytes, error)) return META_UNREADABLE;
  // Tested before parsing, because the bytes may be only the beginning of the file.
  if (bytes.size() > meta_file_limit) {
    *error = path + ": a side file of units and labels holds at most " +
             std::to_string(meta_file_limit) + " bytes; this one is larger";
    return META_MALFORMED;
  }
  return parse_meta(bytes, path, table, error) ? META_OK : META_MALFORMED;
}

bool resolve_meta_names(meta_table* table, const meta_slot_lookup& slot_of, std::string* error) {
  // There is no text to read here; the parse state serves only to let fault and place_variable
  // build their messages.
  meta_parse p{{}, table, ""};
  for (const meta_named_record& r : table->named) {
    std::string why;
    const int slot = slot_of(r.kind, r.name, &why);
    if (slot == 0) {
      fault(p, r.line, r.column, why);
      break;
    }
    if (!place_variable(p, r.kind, slot, r.units, r.long_name, r.line, r.column)) break;
  }
  // Emptied on failure too, so the names cannot be resolved a second time without parsing again.
  table->named.clear();
  *error = p.error;
  return p.error.empty();
}

}  // namespace corvex
