// The walk over a format tree, with reversion, and the item handler that pairs
// data descriptors with items.
#include <cstdint>

#include "diag/diag.h"
#include "recio/edit.h"
#include "recio/format.h"
#include "recio/statement.h"

namespace corvex {

namespace {

constexpr const char* msg_exhausted = "Exhausted data descriptors in format";
constexpr const char* msg_input_string = "Constant string in input format";

bool is_data_descriptor(fnode_kind kind) {
  return kind == FNODE_A || kind == FNODE_F || kind == FNODE_E;
}

// A node that is not a group is handed out `repeat` times in a row, then
// reports itself exhausted (nullptr) and starts over.
inline fnode* next_leaf(fnode* f) {
  if (f->counter < f->repeat) {
    ++f->counter;
    return f;
  }
  f->counter = 0;
  return nullptr;
}

// A group walks its list `repeat` times, resuming at its current child. The
// children that are not groups are stepped here, without a call.
fnode* next_in_group(fnode* group) {
  if (group->first_child == nullptr) group->counter = group->repeat;
  while (group->counter < group->repeat) {
    fnode* child = group->current_child != nullptr ? group->current_child : group->first_child;
    for (; child != nullptr; child = child->next) {
      fnode* const f = child->kind == FNODE_GROUP ? next_in_group(child) : next_leaf(child);
      if (f != nullptr) {
        group->current_child = child;
        return f;
      }
    }
    group->current_child = nullptr;
    ++group->counter;
  }
  group->counter = 0;
  group->current_child = nullptr;
  return nullptr;
}

// The step of the root, a group, with its common cases inline: the next leaf
// of the current pass, and the end of the last pass, which every statement
// reaches after its last item. At a child that is a group, and at the end of
// an earlier pass, the general step carries on from the state reached here,
// which is the state it would itself have reached.
inline fnode* next_in_root(fnode* root) {
  if (root->first_child == nullptr || root->counter >= root->repeat) return next_in_group(root);
  fnode* child = root->current_child != nullptr ? root->current_child : root->first_child;
  for (; child != nullptr && child->kind != FNODE_GROUP; child = child->next) {
    if (child->counter < child->repeat) {
      ++child->counter;
      root->current_child = child;
      return child;
    }
    child->counter = 0;
  }
  if (child == nullptr) {
    root->current_child = nullptr;
    if (++root->counter >= root->repeat) {
      root->counter = 0;
      return nullptr;
    }
  } else {
    root->current_child = child;
  }
  return next_in_group(root);
}

// Restarts the walk at the last top-level group (with its own repeat), which
// the parser noted in the root, or at the start when there is none. The node
// found waits in saved_node; the colon handed out instead ends the item's call
// when no item is pending.
fnode* revert(fnode* root) {
  ioparm->reversion_ok = 0;
  ioparm->reversion_flag = 1;
  root->current_child = root->last_group;
  root->counter = 0;
  fnode* const f = next_in_root(root);
  if (f == nullptr) return nullptr;
  ioparm->saved_node = f;
  return &colon_node;
}

// The item being edited: its type, the address of its (next) part, the width
// of a part and how many parts are still pending.
struct walk_item {
  int type;
  char* address;
  int size;
  int pending;
};

void write_string(const fnode* f) {
  char* const out = write_block(f->width);
  if (out == nullptr) return;
  const char* text = f->text;
  const char quote = text[-1];
  for (std::int32_t i = 0; i < f->width; ++i, ++text) {
    if (*text == quote) ++text;  // a doubled quote stands for one
    out[i] = *text;
  }
}

void run_slash(fnode* f) {
  for (std::int32_t i = 0; i < f->repeat && ioparm->library_return == LIBRARY_OK; ++i) {
    next_record();
  }
  // Handed out once per pass: the repeat has been carried out here.
  f->counter = f->repeat;
}

void edit_output(const fnode* f, const walk_item* item) {
  switch (f->kind) {
    case FNODE_A:
      write_a(f, item->address, item->size);
      break;
    case FNODE_F:
      write_f(f, item->address, item->size);
      break;
    default:
      write_e(f, item->address, item->size);
      break;
  }
}

void edit_input(const fnode* f, walk_item* item) {
  if (f->kind == FNODE_A) {
    read_a(f, item->address, item->size);
  } else {
    read_f(f, item->address, item->size);
  }
}

// Edits the pending item with a data descriptor. False when its type does not
// suit the descriptor (the mismatch has been reported).
bool edit_item(fnode* f, walk_item* item) {
  const int expected = f->kind == FNODE_A ? TYPE_CHARACTER : TYPE_REAL;
  if (item->type != expected && require_type(expected, item->type, f) != 0) return false;
  if (ioparm->is_write != 0) {
    edit_output(f, item);
  } else {
    edit_input(f, item);
  }
  --item->pending;
  item->address += item->size;
  return true;
}

// Carries out one node. False when the call ends here.
bool run_node(fnode* f, walk_item* item) {
  switch (f->kind) {
    case FNODE_COLON:
      return item->pending > 0;
    case FNODE_SLASH:
      run_slash(f);
      return true;
    case FNODE_X:
      move_character_position(f->width, false);
      return true;
    case FNODE_STRING:
      if (ioparm->is_write == 0) {
        format_error(f, msg_input_string);
        return false;
      }
      write_string(f);
      return true;
    case FNODE_A:
    case FNODE_F:
    case FNODE_E:
      if (item->pending == 0) {
        unget_format(f);  // it serves the next item
        return false;
      }
      return edit_item(f, item);
    default:
      internal_error("Bad format node");
  }
}

}  // namespace

namespace {

// next_format, inline in the item handler.
inline fnode* take_next_node(ioparm_block* p) {
  fnode* f = p->saved_node;
  if (f != nullptr) {
    p->saved_node = nullptr;
  } else {
    fnode* const root = p->format_root;
    if (root == nullptr) return nullptr;
    f = next_in_root(root);
    if (f == nullptr) return p->reversion_ok != 0 ? revert(root) : nullptr;
  }
  if (is_data_descriptor(f->kind)) p->reversion_ok = 1;
  return f;
}

}  // namespace

fnode* next_format() {
  return take_next_node(ioparm);
}

void unget_format(fnode* node) {
  ioparm->saved_node = node;
}

namespace {

// What edit_saved_real did with an item.
enum saved_real_edit {
  REAL_NOT_EDITED,    // not such an item: nothing done
  REAL_EDITED,        // edited; the look-ahead to the next node is still to be made
  REAL_EDITED_AHEAD,  // edited, and the same node saved again for the next item
};

// The common REAL item of a WRITE: its F or E edit is the node that the
// last call looked ahead to, with no reversion pending. Edits it and, when
// that node is a child of the root with repeats left, looks ahead to it
// again, as the walk would: the next call then starts the same way.
inline saved_real_edit edit_saved_real(ioparm_block* p, void* item, int size) {
  fnode* const f = p->saved_node;
  if (f == nullptr || (f->kind != FNODE_F && f->kind != FNODE_E) || p->is_write == 0 ||
      p->reversion_flag != 0 || p->library_return != LIBRARY_OK)
    return REAL_NOT_EDITED;
  p->saved_node = nullptr;
  p->reversion_ok = 1;
  if (f->kind == FNODE_F) {
    write_f(f, item, size);
  } else {
    write_e(f, item, size);
  }
  fnode* const root = p->format_root;
  if (p->library_return != LIBRARY_OK || root == nullptr || root->first_child == nullptr ||
      root->counter >= root->repeat || root->current_child != f || f->counter >= f->repeat)
    return REAL_EDITED;
  ++f->counter;
  p->saved_node = f;
  return REAL_EDITED_AHEAD;
}

}  // namespace

void formatted_transfer(int type, void* item, int size) {
  walk_item current = {type == TYPE_COMPLEX ? TYPE_REAL : type, static_cast<char*>(item), size,
                       type == TYPE_NONE ? 0 : (type == TYPE_COMPLEX ? 2 : 1)};
  if (type == TYPE_REAL) {
    const saved_real_edit edit = edit_saved_real(ioparm, item, size);
    if (edit == REAL_EDITED_AHEAD) return;
    // Edited: the walk goes on to the next data edit.
    if (edit == REAL_EDITED) current.pending = 0;
  }
  while (ioparm->library_return == LIBRARY_OK) {
    fnode* const f = take_next_node(ioparm);
    if (f == nullptr) {
      if (current.pending > 0) format_error(nullptr, msg_exhausted);
      return;
    }
    // After a reversion every further item starts a new record.
    if (ioparm->reversion_flag != 0 && current.pending > 0) {
      ioparm->reversion_flag = 0;
      next_record();
      if (ioparm->library_return != LIBRARY_OK) return;
    }
    if (!run_node(f, &current)) return;
  }
}

}  // namespace corvex
