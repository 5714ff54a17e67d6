// List-directed input, the in-record readers: the common items taken
// straight from the current record, without the item entry's character
// reader. A REAL item whose number lies in the record after a separator (or,
// first in its statement, after blanks), or in a following record after
// blanks and record ends, is scanned by words in place (list_number.h),
// converted and stored; the first text item of a statement, a plain word, is
// copied from the record. Each is read exactly as the item entry would read
// it; anything else is declined with nothing taken beyond what the separator
// step takes, and handed over to read_item (list_scanners.cpp), which then
// finds the statement exactly where that step would have left it.
#include <cstdint>
#include <cstring>

#include "numconv/convert_double.h"
#include "recio/list_chars.h"
#include "recio/list_number.h"
#include "recio/list_read.h"

namespace corvex {

namespace list_input {

namespace {

// The current record of a unit whose file goes on, with the stop byte behind
// it, when its position is inside it; nullptr otherwise.
LIST_SCAN_INLINE unit* unit_in_record() {
  unit* const u = current_unit;
  if (u == nullptr || u->endfile != NO_ENDFILE) return nullptr;
  if (u->record_pos >= u->record_length) return nullptr;
  return u;
}

// The scanned short number `n` (declined when its end is nullptr) in the
// current record of `u` as the value of a REAL item: converted, stored into
// the item, the record position moved behind it. False, with nothing changed,
// when the conversion leaves it undecided. The value serves this one item
// (repeat_count stays 0), so it goes to the item alone: the list-read state's
// value and type are read only for a value in hand or just scanned by the item
// entry. The item is stored first and the record's address read again after
// it, so that the address need not stay in a register through the scan: the
// in-record REAL reader then saves no registers on its way to declining a
// record end.
LIST_SCAN_INLINE bool take_short_number(unit* u, const short_number& n, void* item) {
  std::uint32_t bits;
  if (n.end == nullptr || !convert_short_decimal(n.digits, n.exponent, n.negative, bits)) {
    return false;
  }
  std::memcpy(item, &bits, sizeof bits);
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  u->record_pos = static_cast<std::int32_t>(n.end - record);
  return true;
}

#if defined(__SSE2__)
// take_short_number for the number at `base`, whose end was found apart
// from its scan, as the first of the value end lanes `ends` from there on
// (value_end_lanes): the record position is set from that end, so the next
// value's start depends on the few steps that found it and not on the scan.
// A number that the scan takes holds only digits, signs, periods and exponent
// letters, none of which is such a lane, and ends at a terminator, which is
// one: so when a lane was found the two ends are the same. Otherwise the
// number is declined.
LIST_SCAN_INLINE bool take_short_number_ending(unit* u, const short_number& n,
                                               const unsigned char* base, std::uint32_t ends,
                                               void* item) {
  const int ahead = std::countr_zero(ends);
  std::uint32_t bits;
  if (n.end == nullptr || ahead == value_end_reach ||
      !convert_short_decimal(n.digits, n.exponent, n.negative, bits)) {
    return false;
  }
  std::memcpy(item, &bits, sizeof bits);
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  u->record_pos = static_cast<std::int32_t>(base - record) + ahead;
  return true;
}
#endif

// The number at `start` in the current record of `u` as the value of a REAL
// item: scanned, converted, stored into the item, the record position moved
// behind it. False, with nothing changed, for anything else (the item entry
// then reads it). No call is made on the way for a short number, so the
// common item costs no saving of registers.
LIST_SCAN_INLINE bool take_number(unit* u, const unsigned char* start, void* item) {
  if (!starts_number(*start)) return false;  // the record end (stop byte), a slash, a comma
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  const short_number n = scan_number_in_buffer(start, record + u->record_length + record_tail_room);
  if (take_short_number(u, n, item)) return true;
  // A number too long for the quick scan, or a short one that the quick
  // conversion leaves undecided: converted the general way, as the item
  // entry would convert it. Whatever that way declines (a repeat count, a
  // bad value) is left to the item entry.
  const unsigned char* const after = convert_long_number(start, record + u->record_length);
  if (after == nullptr) return false;
  u->record_pos = static_cast<std::int32_t>(after - record);
  std::memcpy(item, list_state.value, 4);
  return true;
}

}  // namespace

// The separator (or, before the first value, the step over blanks and
// records) has met the record end after blanks alone, no comma: takes the
// record end mark and the first character of the next record, as that step
// would, and steps back over that character when it is a byte of the record.
// Anything else (the next record's end mark, the end of the file) goes onto
// the pushback stack for the item entry, which then finds the statement
// exactly where that step would have left it. True when the step goes on in
// the new record.
[[gnu::noinline]] bool cross_record_end(unit* u) {
  if (u->eof_seen) {
    // The record end mark of a last line without LF is the end of the file.
    u->record_pos = u->record_length + 1;
    pushback_chars[pushback_count++] = end_of_file;
    return false;
  }
  u->record_pos = u->record_length + 1;  // the blanks and the record end mark
  read_next_record();
  int c = end_of_file;
  if (u->endfile == NO_ENDFILE && ioparm->library_return == LIBRARY_OK) {
    if (u->record_length > 0) return true;  // at the first byte of the new record
    ++u->record_pos;                        // the empty record's end mark
    c = u->eof_seen ? end_of_file : end_of_record;
  }
  pushback_chars[pushback_count++] = c;
  return false;
}

namespace {

// The common item of a value read: a REAL item after an earlier value, with
// no value in hand and nothing pushed back, whose number lies in the current
// record after a separator, or in a following record after blanks and record
// ends. It is read exactly as the item entry would read it; anything else is
// declined with nothing taken beyond what the separator step takes.
LIST_SCAN_INLINE bool read_real_in_record(void* item) {
  if ((list_state.input_complete | pushback_count) != 0 || list_state.repeat_count > 0) {
    return false;
  }
  unit* const u = current_unit;
  if (u == nullptr || u->endfile != NO_ENDFILE) return false;
  for (;;) {
    if (u->record_pos > u->record_length) return false;
    const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
    const unsigned char* p = blanks_in_record(record + u->record_pos);
    if (p != record + u->record_length) {
      if (*p == ',') p = blanks_in_record(p + 1);
      return take_number(u, p, item);
    }
    if (!cross_record_end(u)) return false;
  }
}

// The first item of a value read, when its number lies in the current record
// after blanks: read as the item entry would read it, which leaves the
// statement under way with no slash seen and no value in hand.
LIST_SCAN_INLINE bool read_first_real_in_record(void* item) {
  if (pushback_count != 0) return false;
  unit* const u = unit_in_record();
  if (u == nullptr) return false;
  if (!take_number(
          u, blanks_in_record(reinterpret_cast<const unsigned char*>(u->record) + u->record_pos),
          item)) {
    return false;
  }
  ioparm->first_item = 0;
  list_state.input_complete = 0;
  list_state.repeat_count = 0;
  return true;
}

// The first item of a text read, when its value is a word without quotes
// that does not start with a digit (no repeat count) and lies in the current
// record after blanks: copied straight from the record into the item, blank
// filled or cut to its length, and the record position left on the
// terminator behind the word. This is what the item entry does, which leaves
// the statement under way with no slash seen and no value in hand; the
// snapshot file's skipped records take this path.
LIST_SCAN_INLINE bool read_first_text_in_record(char* item, int size) {
  if (pushback_count != 0) return false;
  unit* const u = unit_in_record();
  if (u == nullptr) return false;
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  const unsigned char* const start = blanks_in_record(record + u->record_pos);
  // A terminator here (the stop byte at the record end included) gives a null
  // value or passes on to the next record.
  if (is_terminator(*start) || is_quote(*start) || is_digit(*start)) return false;
  const unsigned char* end = start + 1;
  while (!is_terminator(*end)) ++end;
  const auto length = static_cast<std::int32_t>(end - start);
  const std::int32_t kept = size < length ? size : length;
  std::memcpy(item, start, static_cast<std::size_t>(kept));
  std::memset(item + kept, ' ', static_cast<std::size_t>(size - kept));
  u->record_pos = static_cast<std::int32_t>(end - record);
  ioparm->first_item = 0;
  list_state.input_complete = 0;
  list_state.repeat_count = 0;
  list_state.saved_type = TYPE_CHARACTER;
  free_saved();
  return true;
}

}  // namespace

// A REAL item by the in-record paths, else by the item entry.
[[gnu::noinline]] void read_real_item(void* item) {
  if (ioparm->first_item == 0 ? read_real_in_record(item) : read_first_real_in_record(item)) return;
  read_item(TYPE_REAL, item, 4);
}

namespace {

// What the in-record REAL reader made of an item.
enum in_record_outcome {
  IN_RECORD_TAKEN,     // the item is read
  IN_RECORD_AT_END,    // only blanks are left in the record: its number lies further on
  IN_RECORD_DECLINED,  // anything else, for the item entry
};

// The most common item of all: a REAL item whose number follows the previous
// value in the same record, after one separator, or stands first in the
// statement's first record after blanks, with room in the buffer for the
// straight-line scan. Read exactly as read_real_in_record and
// read_first_real_in_record read it; for anything else nothing is changed,
// and a record with only blanks left is told apart. No call is made on the
// way.
LIST_SCAN_INLINE in_record_outcome read_next_real_in_record(void* item) {
  // For the first item of a statement these are what the statement before
  // left: its item entry would clear them, so when set they only send the
  // item the long way.
  if ((list_state.input_complete | pushback_count | list_state.repeat_count) != 0) {
    return IN_RECORD_DECLINED;
  }
  ioparm_block* const block = ioparm;
  unit* const u = current_unit;  // connected, and not past its end of file
  const std::int32_t pos = u->record_pos;
  // The record end mark has not been taken yet. Up to the stop byte, every
  // byte of the record is followed by room for the scan.
  static_assert(wide_scan_reach <= record_tail_room);
  if (!words_in_text_order || pos > u->record_length) return IN_RECORD_DECLINED;
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  const unsigned char* p = record + pos;
  p += *p == ' ' ? 1 : 0;  // the usual separator, a single blank
  // A number here had neither blanks nor a comma to pass; anything else is
  // passed over as the separator step would pass it.
  if (!starts_number(*p)) {
    p = blanks_in_record(p);
    if (*p == record_stop_byte) return IN_RECORD_AT_END;
    // Before the first value a comma stands for a null value.
    if (*p == ',' && block->first_item == 0) p = blanks_in_record(p + 1);
    // The stop byte at the record end starts no number.
    if (!starts_number(*p)) return IN_RECORD_DECLINED;
  }
#if defined(__SSE2__)
  if (!take_short_number_ending(u, scan_short_number_wide(p), p, value_end_lanes(p), item)) {
    return IN_RECORD_DECLINED;
  }
#else
  if (!take_short_number(u, scan_short_number_wide(p), item)) return IN_RECORD_DECLINED;
#endif
  block->first_item = 0;
  return IN_RECORD_TAKEN;
}

// A REAL item for which the current record has only blanks left: the record
// end is crossed as the separator step (or, for the first item, the step over
// blanks and records before it) crosses it, and each following record is
// offered to the in-record reader; anything else goes to the item entry. Out
// of line, so that its calls cost the in-record reader no saved registers.
[[gnu::noinline]] void read_real_past_record_end(void* item) {
  while (cross_record_end(current_unit)) {
    const in_record_outcome outcome = read_next_real_in_record(item);
    if (outcome == IN_RECORD_TAKEN) return;
    if (outcome == IN_RECORD_DECLINED) break;
  }
  read_real_item(item);
}
}  // namespace

}  // namespace list_input

using namespace list_input;

void list_formatted_read(int type, void* item, int size) {
  if (type == TYPE_REAL) [[likely]] {
    read_real_item(item);
    return;
  }
  if (type == TYPE_CHARACTER && ioparm->first_item != 0 &&
      read_first_text_in_record(static_cast<char*>(item), size)) {
    return;
  }
  read_item(type, item, size);
}

void list_read_real(float* item) {
  const in_record_outcome outcome = read_next_real_in_record(item);
  if (outcome == IN_RECORD_TAKEN) [[likely]]
    return;
  if (outcome == IN_RECORD_AT_END) {
    read_real_past_record_end(item);
    return;
  }
  read_real_item(item);
}

}  // namespace corvex
