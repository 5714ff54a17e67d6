// The side file of units and labels: a CSV file (RFC 4180) that says what
// the snapshot file does not, the units and long names of its variables and
// the names of its boxes.
//
//     kind,slot,units,long_name
//     water,4,mg/L,Dissolved oxygen
//     sediment,SED_VARIABLE_3,g/m2,"Organic carbon, labile"
//     box,7,,Harbour mouth
//
// The header is those four names (case and surrounding blanks aside). Each
// further record has four fields: `kind` is water, sediment or box; `slot`
// is a slot number or a variable name for water and sediment, a box number
// for box; a box record leaves `units` empty and gives the box's label in
// `long_name`. Records end with LF, CR LF or CR; quoted fields may hold
// commas, doubled quotes and line ends; blanks around an unquoted field, a
// byte-order mark and empty records are passed over. Texts are made UTF-8
// by the rule of export/name_text.h. A slot or box given twice is an error.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/walk.h"

namespace corvex {

// The largest side file read: a record per variable and box is far less.
inline constexpr std::size_t meta_file_limit = 1 << 20;

struct meta_variable {
  bool given;  // a record gave this slot
  std::string units;
  std::string long_name;
  int line;  // the line of that record
};

// A record whose slot is a variable name, until the run's names are known.
struct meta_named_record {
  group_kind kind;
  std::string name;
  std::string units;
  std::string long_name;
  int line;
  int column;  // of the name
};

struct meta_table {
  std::string file_name;                       // as messages name it
  meta_variable variables[2][slot_count + 1];  // by kind and slot
  std::string box_labels[box_count + 1];       // by box number; "" for none
  int box_lines[box_count + 1];                // the line that gave each label
  std::vector<meta_named_record> named;        // records that name their slot
};

enum meta_status : int {
  META_OK,
  META_MALFORMED,   // the side file breaks the rules above: a usage error
  META_UNREADABLE,  // it cannot be opened or read
};

// Reads the side file's text into `table`. On failure returns false with
// `error` set to "FILE:LINE:COLUMN: what is wrong".
bool parse_meta(std::string_view text, const std::string& file_name, meta_table* table,
                std::string* error);

// Reads the side file at `path` (at most meta_file_limit bytes) and parses
// it. On failure `error` says why: META_UNREADABLE with the operating
// system's text, META_MALFORMED as parse_meta.
meta_status load_meta(const std::string& path, meta_table* table, std::string* error);

// The slot of `kind` that a variable called `name` fills, or 0 when none
// does (with `why` saying so, such as "no variable is called X; the names
// are ...").
using meta_slot_lookup =
    std::function<int(group_kind kind, const std::string& name, std::string* why)>;

// Moves the records that name their slot to the slots `slot_of` finds, and
// empties `table->named`. On failure returns false with `error` set to
// "FILE:LINE:COLUMN: ..." for the first name not found or slot given twice.
bool resolve_meta_names(meta_table* table, const meta_slot_lookup& slot_of, std::string* error);

}  // namespace corvex
