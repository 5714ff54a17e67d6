// The statement protocol: parameter blocks, READ and WRITE begin, item
// transfer, READ and WRITE end, and the statement end.
#include "recio/statement.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "diag/diag.h"
#include "recio/edit.h"
#include "recio/format.h"
#include "recio/list_read.h"
#include "recio/list_write.h"

namespace corvex {

ioparm_block* ioparm = nullptr;
unit* current_unit = nullptr;
const char* filename = nullptr;
std::int32_t line = 0;
std::int32_t library_return = LIBRARY_OK;

namespace {

// The block of an outermost statement; nested statements allocate theirs.
ioparm_block outer_block;

// Holds the unit number that replaces -1 (the default unit) of a statement.
std::int32_t default_unit_number = 0;

bool statement_failed() {
  return ioparm->library_return != LIBRARY_OK;
}

// Points a READ or WRITE that names the default unit -1 at the standard input
// (READ) or output (WRITE) unit.
void resolve_default_unit(bool is_write) {
  if (statement_unit_number() != -1) return;
  default_unit_number = static_cast<std::int32_t>(is_write ? stdout_unit : stdin_unit);
  ioparm->unit = &default_unit_number;
  ioparm->unit_kind = 4;
}

// A READ from a write-only connection, or a WRITE to a read-only one.
bool action_allowed(bool is_write) {
  if (is_write && current_unit->flags.action == ACTION_READ) {
    generate_error(ERROR_BAD_ACTION, "Cannot write to file opened for READ");
    return false;
  }
  if (!is_write && current_unit->flags.action == ACTION_WRITE) {
    generate_error(ERROR_BAD_ACTION, "Cannot read from file opened for WRITE");
    return false;
  }
  return true;
}

// The statement options agree with each other. Of the checks, only an END
// branch on a WRITE can be asked for through the parameter block.
bool options_consistent(bool is_write) {
  if (is_write && ioparm->end_branch) {
    generate_error(ERROR_OPTION_CONFLICT, "END specification cannot appear in a write statement");
    return false;
  }
  return true;
}

void reset_statement_modes() {
  ioparm->decimal_status = current_unit->flags.decimal;
  ioparm->advance_status = 0;
  ioparm->blank_status = current_unit->flags.blank;
  ioparm->sign_status = 0;
  ioparm->scale_factor = 0;
  ioparm->seen_dollar = 0;
  ioparm->item_count = 0;
  ioparm->first_item = 1;
}

transfer_handler choose_handler(bool is_write) {
  if (!ioparm->list_format) return formatted_transfer;
  return is_write ? list_formatted_write : list_formatted_read;
}

// Every WRITE starts an empty record; every READ a fresh record, unless its
// unit has already reached the end of its file.
void start_record(bool is_write) {
  if (current_unit->continue_record) return;
  if (is_write) {
    init_write();
  } else if (current_unit->endfile == NO_ENDFILE) {
    read_next_record();
  }
}

// The common begin of READ and WRITE.
void data_transfer_init(bool is_write) {
  ioparm->is_write = is_write ? 1 : 0;
  resolve_default_unit(is_write);
  current_unit = get_unit();
  if (current_unit == nullptr) {
    // Only connected units take transfers: a unit that no OPEN connected is
    // refused rather than used.
    if (!statement_failed()) generate_error(ERROR_BAD_UNIT, nullptr);
    return;
  }
  if (!action_allowed(is_write) || statement_failed()) return;
  if (ioparm->format != nullptr) {
    parse_format();
    if (statement_failed()) return;
  }
  if (!options_consistent(is_write)) return;
  reset_statement_modes();
  ioparm->transfer = choose_handler(is_write);
  start_record(is_write);
  current_unit->continue_record = ioparm->advance_status;
  if (ioparm->format != nullptr && !statement_failed()) {
    formatted_transfer(TYPE_NONE, nullptr, 0);
  }
}

// An item of a READ on a sequential unit past its end of file.
[[gnu::noinline]] void past_end_of_file(unit* u) {
  if (u->endfile == AT_ENDFILE) {
    u->endfile = AFTER_ENDFILE;
    generate_error(ERROR_END, nullptr);
  } else {
    generate_error(ERROR_ENDFILE, nullptr);
  }
}

// The end-of-file check made before each item of a READ.
void start_transfer() {
  if (ioparm->is_write || statement_failed() || current_unit == nullptr) return;
  unit* const u = current_unit;
  if (u->endfile != NO_ENDFILE && u->flags.access == ACCESS_SEQUENTIAL) [[unlikely]]
    past_end_of_file(u);
}

void transfer_item(int type, void* item, int size) {
  start_transfer();
  ++ioparm->item_count;
  if (!statement_failed() && ioparm->transfer != nullptr) ioparm->transfer(type, item, size);
}

// Drops the item handler, finishes a list-directed READ and releases the format.
void finalize_transfer() {
  ioparm->transfer = nullptr;
  if (current_unit != nullptr && ioparm->list_format && !ioparm->is_write) finish_list_read();
  if (ioparm->format != nullptr) free_fnodes();
}

// The file ends at the last record written: a sequential file is cut there
// after its first WRITE.
void mark_written(unit* u) {
  if (u->flags.access != ACCESS_SEQUENTIAL) return;
  if (u->endfile == NO_ENDFILE) {
    if (!truncate_file(u->stream)) {
      generate_error(ERROR_OS, nullptr);
      return;
    }
    u->endfile = AT_ENDFILE;
  } else if (u->endfile == AFTER_ENDFILE) {
    u->endfile = AT_ENDFILE;
  }
}

}  // namespace

std::int64_t statement_unit_number_of_width() {
  const void* number = ioparm->unit;
  if (number == nullptr) internal_error("Missing unit number in I/O statement");
  switch (ioparm->unit_kind) {
    case 1: {
      std::int8_t value;
      std::memcpy(&value, number, sizeof value);
      return value;
    }
    case 2: {
      std::int16_t value;
      std::memcpy(&value, number, sizeof value);
      return value;
    }
    case 8: {
      std::int64_t value;
      std::memcpy(&value, number, sizeof value);
      return value;
    }
    default: {
      std::int32_t value;
      std::memcpy(&value, number, sizeof value);
      return value;
    }
  }
}

namespace {

// Clears a new block. On x86 by 16-byte stores of zero, one after another
// (a loop would be turned into a string instruction whose start-up costs
// more than the whole clear), where a copy of a cleared block would load
// every byte as well.
#if defined(__SSE2__)
template <std::size_t... wide>
[[gnu::always_inline]] inline void store_zeros(unsigned char* bytes, std::index_sequence<wide...>) {
  const __m128i zero = _mm_setzero_si128();
  (_mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16 * wide), zero), ...);
  if constexpr (sizeof(ioparm_block) % 16 != 0)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + 16 * sizeof...(wide)), zero);
}
#endif

void clear_block(ioparm_block* block) {
#if defined(__SSE2__)
  static_assert(sizeof(ioparm_block) % 8 == 0);
  store_zeros(reinterpret_cast<unsigned char*>(block),
              std::make_index_sequence<sizeof(ioparm_block) / 16>{});
#else
  std::memset(static_cast<void*>(block), 0, sizeof(ioparm_block));
#endif
}

}  // namespace

ioparm_block* get_ioparm() {
  ioparm_block* block = &outer_block;
  if (ioparm != nullptr) block = static_cast<ioparm_block*>(get_mem(sizeof(ioparm_block)));
  clear_block(block);
  block->prev = ioparm;
  block->saved_current_unit = current_unit;
  block->saved_filename = filename;
  block->saved_line = line;
  ioparm = block;
  return block;
}

void st_read() {
  ioparm->library_return = LIBRARY_OK;
  data_transfer_init(false);
}

void st_write() {
  ioparm->library_return = LIBRARY_OK;
  data_transfer_init(true);
}

void transfer_integer(std::int32_t* item, int kind) {
  transfer_item(TYPE_INTEGER, item, kind);
}

// A REAL item of a list-directed READ goes straight to its reader when the
// checks of transfer_item would pass it on to the handler. A READ installs
// its handler only once it has found its unit, so the unit is there; the
// statement outcome and the unit's end-of-file state are tested together.
void transfer_real(float* item, int kind) {
  ioparm_block* const block = ioparm;
  static_assert(LIBRARY_OK == 0 && NO_ENDFILE == 0);
  if (block->transfer == list_formatted_read &&
      (block->library_return | current_unit->endfile) == 0) [[likely]] {
    ++block->item_count;
    list_read_real(item);
    return;
  }
  transfer_item(TYPE_REAL, item, kind);
}

// Runs of plain numbers in a list-directed READ are checked a run at a time;
// any other item goes the way of transfer_real into a value that is dropped.
void transfer_unused_reals(int count, int kind) {
  float value;
  while (count > 0) {
    const ioparm_block* const block = ioparm;
    if (block->transfer == list_formatted_read &&
        (block->library_return | current_unit->endfile) == 0) {
      count -= list_check_reals(count);
      if (count == 0) return;
    }
    transfer_real(&value, kind);
    --count;
  }
}

void transfer_character(char* item, int length) {
  transfer_item(TYPE_CHARACTER, item, length);
}

namespace {

// Whether `text` is a format that st_read_text_in_place takes: "(", up to
// max_buffered_records - 1 slashes, one A edit with a width of 1 to 9999 (in
// either case, no leading zero), ")" as its last character, and no blanks.
// Out: the count of slashes and the width.
bool slashes_then_a(const char* text, std::int32_t length, int* slashes, std::int32_t* width) {
  const char* const end = text + length;
  if (length < 4 || *text != '(' || end[-1] != ')') return false;
  const char* p = text + 1;
  int count = 0;
  while (p < end && *p == '/') ++p, ++count;
  if (count >= max_buffered_records || p == end || (*p != 'a' && *p != 'A')) return false;
  ++p;
  const char* const digits = p;
  std::int32_t w = 0;
  while (p < end - 1 && *p >= '0' && *p <= '9' && p - digits < 4) w = w * 10 + (*p++ - '0');
  if (p != end - 1 || p == digits || *digits == '0') return false;
  *slashes = count;
  *width = w;
  return true;
}

// The last format that slashes_then_a took, with what it found: a run's
// name reads repeat one format, which is then compared, not parsed again.
struct taken_slashes_then_a {
  static constexpr std::int32_t text_max = 16;
  std::int32_t length = 0;  // 0 while no format is kept; a kept one has at least 4 bytes
  char text[text_max];
  int slashes;
  std::int32_t width;
};
taken_slashes_then_a last_taken;

// slashes_then_a, for a format that was taken last without parsing it again.
bool known_slashes_then_a(const char* text, std::int32_t length, int* slashes,
                          std::int32_t* width) {
  taken_slashes_then_a& last = last_taken;
  if (last.length != 0 && length == last.length &&
      same_text(text, last.text, static_cast<std::size_t>(length))) {
    *slashes = last.slashes;
    *width = last.width;
    return true;
  }
  if (!slashes_then_a(text, length, slashes, width)) return false;
  if (length <= taken_slashes_then_a::text_max) {
    std::memcpy(last.text, text, static_cast<std::size_t>(length));
    last.length = length;
    last.slashes = *slashes;
    last.width = *width;
  }
  return true;
}

}  // namespace

bool st_read_text_in_place(char* item, int length) {
  ioparm_block* const block = ioparm;
  int slashes = 0;
  std::int32_t width = 0;
  if (block->format == nullptr || block->list_format != 0 ||
      !known_slashes_then_a(block->format, block->format_len, &slashes, &width))
    return false;
  // The default unit, and a number that no unit can have, go the statement's way.
  if (block->unit == nullptr || block->unit_kind != 4 || *block->unit < 0) return false;
  unit* const u = get_unit();
  if (u == nullptr || u->flags.action == ACTION_WRITE || u->flags.access != ACCESS_SEQUENTIAL ||
      u->continue_record != 0 || u->endfile != NO_ENDFILE)
    return false;
  current_unit = u;
  // The statement's first record, then one for each slash.
  if (!take_buffered_records(slashes + 1)) return false;
  block->library_return = LIBRARY_OK;
  block->is_write = 0;
  block->item_count = 1;
  if (slashes > 0) u->pending_nonadvancing_write = 0;
  fnode edit{};
  edit.kind = FNODE_A;
  edit.repeat = 1;
  edit.width = width;
  read_a(&edit, item, length);
  return true;
}

void st_read_done() {
  finalize_transfer();
  unit* u = current_unit;
  if (u != nullptr && u->eof_seen && !statement_failed() && ioparm->item_count == 0) {
    // A READ without items that ended on the empty record at the end of the file.
    u->endfile = AFTER_ENDFILE;
    generate_error(ERROR_END, nullptr);
  }
  library_end();
}

void st_write_done() {
  finalize_transfer();
  unit* u = current_unit;
  if (u != nullptr && !statement_failed()) {
    write_record();
    u->high_water = 0;
    if (!statement_failed()) mark_written(u);
  }
  library_end();
}

void library_end() {
  library_return = ioparm->library_return;
  ioparm_block* block = ioparm;
  ioparm = block->prev;
  if (ioparm == nullptr) {
    current_unit = nullptr;
    filename = nullptr;
    line = 0;
  } else {
    current_unit = block->saved_current_unit;
    filename = block->saved_filename;
    line = block->saved_line;
  }
  if (block != &outer_block) free_mem(block);
}

}  // namespace corvex
