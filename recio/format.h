// Format strings: lexer, parser into a tree of format nodes, the walk with
// reversion, and the item handler of formatted statements.
//
// A format tree lives for one statement: parse_format builds it at the begin,
// formatted_transfer walks it item by item, free_fnodes releases it at the end
// (or before a format error is raised).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvex {

template <typename Word>
inline Word load_word(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The n bytes at a and b are equal. Compared by words, the last word
// overlapping the one before, no byte read beyond either text: the format
// texts that statements repeat are short, and a library call would cost more
// than the comparison itself.
inline bool same_text(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (load_word<std::uint64_t>(a + i) != load_word<std::uint64_t>(b + i)) return false;
    }
    return load_word<std::uint64_t>(a + n - 8) == load_word<std::uint64_t>(b + n - 8);
  }
  if (n >= 4) {
    return load_word<std::uint32_t>(a) == load_word<std::uint32_t>(b) &&
           load_word<std::uint32_t>(a + n - 4) == load_word<std::uint32_t>(b + n - 4);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// What a format node stands for.
enum fnode_kind : std::int32_t {
  FNODE_GROUP = 1,  // r(...) or (...)
  FNODE_SLASH,      // r/ or /
  FNODE_COLON,      // :
  FNODE_X,          // nX or X
  FNODE_STRING,     // quoted text
  FNODE_A,          // rAw, rA, Aw or A
  FNODE_F,          // rFw.d
  FNODE_E,          // rEw.d or rEw.dEe
};

// One element of a parsed format string.
struct fnode {
  fnode_kind kind;
  std::int32_t repeat;    // repeat count; 1 where the text gives none
  fnode* next;            // next sibling in the same list, or nullptr
  std::int32_t position;  // index into the format text just behind the element, for messages
  std::int32_t width;     // w; -1 for a bare A; the distance of X; the length of a quoted text
  fnode* first_child;     // group: the first node of its list
  std::int32_t digits;    // d of Fw.d and Ew.d
  const char* text;       // quoted text: its first character inside the quotes
  std::int32_t exponent_width;  // e of Ew.dEe; -1 when not given
  std::int32_t counter;         // walk: hand-outs in this pass; group: completed passes
  fnode* current_child;         // walk: the child a group is working on, or nullptr
  fnode* last_group;            // root: the last group among its own children, or nullptr
};

// Formats of up to this many elements take their nodes from the fixed pool
// f_array, released by resetting the cursor avail; longer ones spill to the heap.
inline constexpr std::int32_t fnode_pool_size = 200;
extern fnode f_array[fnode_pool_size];
extern std::int32_t avail;

// The colon that next_format hands out when the walk reverts; never changed.
extern fnode colon_node;

// Parses the format text of the current ioparm (format, format_len) into a
// tree rooted at ioparm->format_root, clears saved_node and reversion_flag and
// sets reversion_ok. A malformed format raises the format error (code 205).
void parse_format();

// Releases the statement's format tree (pool nodes by resetting avail, heap
// nodes one by one) and clears format_root and saved_node. Safe to repeat.
void free_fnodes();

// The next node the walk must process; nullptr when the format is exhausted
// and may not revert. A reversion hands out colon_node and keeps the node it
// found for the following call.
fnode* next_format();

// Gives a node back: the next next_format() returns it. One slot.
void unget_format(fnode* node);

// Releases the tree and raises code 205 with `message`, an excerpt of the
// format text and a caret line under the place of `node` (nullptr: the place
// where parsing stopped).
void format_error(const fnode* node, const char* message);

// The item handler of a formatted statement; called once per item, and once
// with no item (type TYPE_NONE, item nullptr) by the statement begin. Runs
// every control descriptor up to the data descriptor that edits the item, that
// edit, and the control descriptors after it up to the next data descriptor,
// a colon, or the end of the format.
void formatted_transfer(int type, void* item, int size);

}  // namespace corvex
