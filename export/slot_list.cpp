/*
 * Turns comma-separated slot lists into a selection of variables in two stages. parse_slot_lists
 * splits the lists and checks numbers and ranges at once, which needs no names. resolve_slot_items
 * later turns the items into chosen slots and looks names up in the table passed to it;
 * needs_names tells a caller in between whether that table is wanted. Errors end in fail_usage,
 * and the code after such a call relies on it not returning.
 */
#include "export/slot_list.h"

#include <charconv>

#include "export/report.h"

namespace corvex {

namespace {

// Text of nothing but spaces and tabs gives an empty string, so "1, ,2" reaches parse_item as an
// empty item and fails there.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool all_digits(const std::string& text) {
  // At most nine digits keep the value below 1,000,000,000, which fits a 32-bit int. A longer run
  // of digits is no number here and parse_item takes it for a name.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int number_of(const std::string& digits) {
  int value = 0;
  // The result code needs no check as long as callers pass only text that all_digits accepted.
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

[[noreturn]] void unfilled(group_kind kind, int slot) {
  fail_usage(std::string("no block fills ") + kind_phrase(kind) + " slot " + std::to_string(slot) +
             "; the filled " + kind_phrase(kind) + " slots are " + filled_slots_text(kind));
}

// A range must be filled throughout: with slots 1-6 and 9 filled, "5-9" fails at slot 7.
void check_filled(group_kind kind, int first, int last) {
  for (int slot = first; slot <= last; ++slot)
    if (!filled_slot(kind, slot)) unfilled(kind, slot);
}

// "1-6", "9" or "a-b" with digits on both sides; anything else is a name.
slot_item parse_item(const std::string& text, group_kind kind) {
  if (text.empty()) fail_usage(std::string("empty item in a ") + kind_phrase(kind) + " slot list");
  // Tested before names, so a variable that is itself called "all" can be chosen by number but not
  // by that word.
  if (lower(text) == "all") return {slot_item::ALL, 0, 0, {}};
  if (all_digits(text)) {
    const int slot = number_of(text);
    check_filled(kind, slot, slot);
    return {slot_item::NUMBER, slot, slot, {}};
  }
  // Only the first dash splits the text, and blanks around it are allowed: "2 - 5" gives 2 and 5.
  // "PO4-P" or "-5" fails the digit test on one side and stays a name.
  const std::size_t dash = text.find('-');
  if (dash != std::string::npos) {
    const std::string from = trimmed(text.substr(0, dash));
    const std::string to = trimmed(text.substr(dash + 1));
    if (all_digits(from) && all_digits(to)) {
      const int first = number_of(from);
      const int last = number_of(to);
      if (first > last) fail_usage("bad slot range " + quoted(text) + ": its start passes its end");
      check_filled(kind, first, last);
      return {slot_item::RANGE, first, last, {}};
    }
  }
  return {slot_item::NAME, 0, 0, text};
}

// The filled slots of `kind` whose names match `wanted` (already lower-case):
// all equal names, or else all names that begin with it.
std::vector<int> matching_slots(group_kind kind, const std::string& wanted,
                                const variable_names& names) {
  std::vector<int> equal;
  std::vector<int> beginning;
  for (int slot = 1; slot <= slot_count; ++slot) {
    if (!filled_slot(kind, slot)) continue;
    const std::string name = lower(names.of(kind, slot));
    if (name == wanted) equal.push_back(slot);
    // A name shorter than `wanted` compares unequal, so it is no match. An equal name lands in
    // both lists, and the return prefers `equal`: "no3" picks NO3 even when NO3_flux exists.
    if (name.compare(0, wanted.size(), wanted) == 0) beginning.push_back(slot);
  }
  return equal.empty() ? beginning : equal;
}

std::string candidates(group_kind kind, const std::vector<int>& slots,
                       const variable_names& names) {
  std::string text;
  for (int slot : slots) {
    if (!text.empty()) text += ", ";
    text += std::to_string(slot) + " " + quoted(names.of(kind, slot));
  }
  return text;
}

std::vector<int> filled_slots(group_kind kind) {
  std::vector<int> slots;
  for (int slot = 1; slot <= slot_count; ++slot)
    if (filled_slot(kind, slot)) slots.push_back(slot);
  return slots;
}

// Returns only on exactly one match. Without a match the message lists the filled slots, with
// several just the matching ones.
int resolve_name(const std::string& name, group_kind kind, const variable_names* names) {
  if (names == nullptr) {
    fail_usage(std::string("the snapshot file has no complete block, so no ") + kind_phrase(kind) +
               " variable is named " + quoted(name));
  }
  const std::vector<int> slots = matching_slots(kind, lower(trimmed(name)), *names);
  if (slots.size() == 1) return slots.front();
  if (slots.empty()) {
    fail_usage(std::string("no ") + kind_phrase(kind) + " variable is named " + quoted(name) +
               "; the " + kind_phrase(kind) + " slots are " +
               candidates(kind, filled_slots(kind), *names));
  }
  fail_usage(quoted(name) + " names more than one " + kind_phrase(kind) + " variable: slots " +
             candidates(kind, slots, *names));
}

void choose_items(const std::vector<slot_item>& items, group_kind kind, const variable_names* names,
                  selection& chosen) {
  for (const slot_item& item : items) {
    switch (item.form) {
      case slot_item::ALL:
        for (int slot : filled_slots(kind)) chosen.choose(kind, slot);
        break;
      case slot_item::NAME:
        chosen.choose(kind, resolve_name(item.name, kind, names));
        break;
      // NUMBER and RANGE share this loop, since a NUMBER has first equal to last. parse_item has
      // already checked that the slots are filled.
      default:
        for (int slot = item.first; slot <= item.last; ++slot) chosen.choose(kind, slot);
    }
  }
}

}  // namespace

std::vector<slot_item> parse_slot_lists(const std::vector<std::string>& lists, group_kind kind) {
  std::vector<slot_item> items;
  for (const std::string& list : lists) {
    std::size_t start = 0;
    // Runs once even for a list without a comma. A trailing comma, as in "1,2,", leaves an empty
    // last item, which parse_item rejects.
    for (;;) {
      const std::size_t comma = list.find(',', start);
      const std::size_t end = comma == std::string::npos ? list.size() : comma;
      items.push_back(parse_item(trimmed(list.substr(start, end - start)), kind));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return items;
}

// "all" does not count, because it is resolved from the filled slots alone.
bool needs_names(const std::vector<slot_item>& items) {
  for (const slot_item& item : items)
    if (item.form == slot_item::NAME) return true;
  return false;
}

selection resolve_slot_items(const std::vector<slot_item>& water,
                             const std::vector<slot_item>& sediment, const variable_names* names) {
  selection chosen;
  choose_items(water, KIND_WATER, names, chosen);
  choose_items(sediment, KIND_SEDIMENT, names, chosen);
  return chosen;
}

std::string filled_slots_text(group_kind kind) {
  std::string text;
  const std::vector<int> slots = filled_slots(kind);
  // i is the start of a run of consecutive slots and j its end, so 1, 2, 3, 9 becomes "1-3, 9".
  // The step to the next run is at the foot of the loop.
  for (std::size_t i = 0; i < slots.size();) {
    std::size_t j = i;
    while (j + 1 < slots.size() && slots[j + 1] == slots[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(slots[i]);
    if (j > i) text += "-" + std::to_string(slots[j]);
    i = j + 1;
  }
  return text;
}

}  // namespace corvex
