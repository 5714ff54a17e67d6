// The statement protocol and the record model.
//
// Every I/O statement obtains a fresh parameter block (get_ioparm), records its
// location (filename, line), fills its options, begins (st_open, st_close,
// st_read, st_write), hands over its items one at a time (transfer_*), ends
// (st_read_done, st_write_done) and may read the outcome (library_return).
#pragma once

#include <cstdint>

#include "recio/unit.h"

namespace corvex {

struct fnode;

// Item types of the transfer interface.
enum item_type : int {
  TYPE_NONE = 0,
  TYPE_INTEGER = 1,
  TYPE_LOGICAL = 2,
  TYPE_CHARACTER = 3,
  TYPE_REAL = 4,
  TYPE_COMPLEX = 5,
};

// The name that messages use for an item type ("INTEGER", "REAL", ...).
const char* type_name(int type);

// Statement outcomes.
enum library_outcome : std::int32_t {
  LIBRARY_OK = 0,
  LIBRARY_ERROR = 1,
  LIBRARY_END = 2,
  LIBRARY_EOR = 3,
};

// The handler that takes the items of a statement: formatted_transfer,
// list_formatted_read or list_formatted_write.
using transfer_handler = void (*)(int type, void* item, int size);

// The per-statement parameter block.
struct ioparm_block {
  std::int32_t* unit;  // the integer that holds the unit number
  std::int32_t unit_kind;
  std::int32_t err_branch;
  std::int32_t end_branch;
  std::int32_t eor_branch;
  std::int32_t list_format;
  std::int32_t library_return;

  const char* file;
  std::int32_t file_len;
  const char* status;
  std::int32_t status_len;
  const char* format;
  std::int32_t format_len;

  ioparm_block* prev;
  transfer_handler transfer;
  struct unit* saved_current_unit;
  const char* saved_filename;
  std::int32_t saved_line;

  // Format walk state.
  fnode* format_root;
  fnode* saved_node;
  std::int32_t reversion_ok;
  std::int32_t reversion_flag;

  std::int32_t scale_factor;
  std::int32_t seen_dollar;
  std::int32_t first_item;
  std::int32_t advance_status;
  std::int32_t blank_status;
  std::int32_t sign_status;
  std::int32_t is_write;
  std::int32_t decimal_status;
  std::int32_t item_count;
};

// Global statement state: the block and unit of the statement in progress, its
// location, and the outcome of the last completed statement.
extern ioparm_block* ioparm;
extern unit* current_unit;
extern const char* filename;
extern std::int32_t line;
extern std::int32_t library_return;

// The caller's side of a statement.
ioparm_block* get_ioparm();
void st_read();
void st_write();
void transfer_integer(std::int32_t* item, int kind);
void transfer_real(float* item, int kind);
void transfer_character(char* item, int length);
// `count` REAL items of `kind` bytes whose values the program does not use:
// each is read and checked as transfer_real reads it, with the same
// outcomes, failures and item numbers, but its value is not stored.
void transfer_unused_reals(int count, int kind);
// A formatted READ of one CHARACTER item under slashes and one A edit, such
// as "(//a22)", taken whole in place of st_read and the item's transfer when
// the records it consumes all lie whole in the unit's stream buffer: the
// same records are consumed, the item gets the same text, and the unit and
// its stream are left as the statement would leave them, without the format
// walk. False, with nothing done, when the statement must run as usual: a
// format of another shape, the default unit, a unit that is missing, cannot
// be read or has met its end, records not yet read. Either way st_read_done
// ends the statement.
bool st_read_text_in_place(char* item, int length);
void st_read_done();
void st_write_done();

// The unit number of the statement in progress, read from `unit` with the
// width `unit_kind` and sign-extended. The 4-byte integer that every statement
// of the run passes is read inline; the other widths, and a missing number,
// take the general reader.
std::int64_t statement_unit_number_of_width();
inline std::int64_t statement_unit_number() {
  if (ioparm->unit != nullptr && ioparm->unit_kind == 4) [[likely]]
    return *ioparm->unit;
  return statement_unit_number_of_width();
}
// Statement end: publishes the outcome and clears (or restores) the statement state.
void library_end();

// Record operations, all on current_unit.

// Takes a field of up to n characters from the input record; n out: the count
// delivered. The address is inside the record buffer, valid until the next
// record operation; nullptr after a raised condition.
const char* read_block(std::int32_t* n);
// The next input character: 0..255, 10 at the end of a record, -1 at the end of
// the file.
int next_list_char();
// Leaves the current record: on input reads the next one, on output emits the
// current one and starts an empty one.
void next_record();
// Reserves n characters at record_pos of the output record; nullptr after a
// raised condition.
char* write_block(std::int32_t n);
// Tab or skip: absolute: go to column n (1-based); relative: move n positions.
void move_character_position(std::int32_t n, bool absolute);
void read_next_record();
// Takes the next `count` input records (1 to max_buffered_records), as
// that many read_next_record calls would take them, when all of them lie
// whole in the unit's stream buffer; false, with nothing taken, when one of
// them does not (or the unit has no record yet, or has met its end of file).
inline constexpr int max_buffered_records = 8;
bool take_buffered_records(int count);
void init_write();
void write_record();
// Writes the record terminator, CR LF, to the unit's stream and ends the
// output request that the record's bytes began. False on failure.
bool terminate_record(unit* u);
// Checks an item's type against a data edit; nonzero after reporting a mismatch.
int require_type(int expected, int actual, fnode* node);

}  // namespace corvex
