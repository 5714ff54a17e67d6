// The unit table, the console units, OPEN and CLOSE, and disconnecting.
//
// The table is a treap keyed by unit number (heap order on a pseudo-random
// priority, the larger nearer the root), with a cache of the three units found
// most recently in front of it.
#include "recio/unit.h"

#include <cstdlib>
#include <cstring>

#include "diag/diag.h"
#include "recio/statement.h"

namespace corvex {

namespace {

unit* unit_root = nullptr;
unit* unit_cache[3] = {nullptr, nullptr, nullptr};
std::uint32_t priority_state = 0x2545F491u;

// The longest trimmed file name passed to the operating system.
constexpr std::int32_t max_file_name = 259;

std::int32_t next_priority() {
  // xorshift32: any sequence spread over the range balances the treap.
  priority_state ^= priority_state << 13;
  priority_state ^= priority_state >> 17;
  priority_state ^= priority_state << 5;
  return static_cast<std::int32_t>(priority_state >> 1);
}

unit* rotate_right(unit* top) {
  unit* child = top->left;
  top->left = child->right;
  child->right = top;
  return child;
}

unit* rotate_left(unit* top) {
  unit* child = top->right;
  top->right = child->left;
  child->left = top;
  return child;
}

unit* insert_unit(unit* root, unit* u) {
  if (root == nullptr) return u;
  if (u->unit_number == root->unit_number) internal_error("insert(): Duplicate key found!");
  if (u->unit_number < root->unit_number) {
    root->left = insert_unit(root->left, u);
    if (root->left->priority > root->priority) root = rotate_right(root);
  } else {
    root->right = insert_unit(root->right, u);
    if (root->right->priority > root->priority) root = rotate_left(root);
  }
  return root;
}

// Joins two subtrees whose keys are all smaller (a) and all larger (b).
unit* merge_units(unit* a, unit* b) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  if (a->priority > b->priority) {
    a->right = merge_units(a->right, b);
    return a;
  }
  b->left = merge_units(a, b->left);
  return b;
}

unit* remove_unit(unit* root, std::int64_t number) {
  if (root == nullptr) return nullptr;
  if (number < root->unit_number) {
    root->left = remove_unit(root->left, number);
  } else if (number > root->unit_number) {
    root->right = remove_unit(root->right, number);
  } else {
    root = merge_units(root->left, root->right);
  }
  return root;
}

unit* search_tree(std::int64_t number) {
  unit* node = unit_root;
  while (node != nullptr && node->unit_number != number) {
    node = number < node->unit_number ? node->left : node->right;
  }
  return node;
}

void remember_in_cache(unit* u) {
  unit_cache[2] = unit_cache[1];
  unit_cache[1] = unit_cache[0];
  unit_cache[0] = u;
}

void forget_in_cache(const unit* u) {
  for (unit*& entry : unit_cache) {
    if (entry == u) entry = nullptr;
  }
}

unit* allocate_unit(std::int32_t name_length) {
  void* p = std::calloc(1, sizeof(unit) + static_cast<std::size_t>(name_length));
  if (p == nullptr) os_error("Memory allocation failed");
  return static_cast<unit*>(p);
}

void connect_console(std::int64_t number, os_std_stream which, endfile_state endfile) {
  unit* u = allocate_unit(0);
  u->unit_number = number;
  u->stream = open_stream(os_std_handle(which), true);
  u->priority = next_priority();
  u->endfile = endfile;
  u->flags =
      unit_flags{ACCESS_SEQUENTIAL, ACTION_READWRITE, BLANK_NULL, DELIM_NONE,    FORM_FORMATTED,
                 POSITION_ASIS,     STATUS_OLD,       PAD_YES,    DECIMAL_POINT, CONVERT_NATIVE};
  u->recl = default_recl;
  unit_root = insert_unit(unit_root, u);
}

// Keyword values: matched without regard to case, trailing blanks ignored.
struct keyword {
  const char* text;
  std::int32_t code;
};

constexpr keyword open_status_words[] = {{"unknown", STATUS_UNKNOWN},
                                         {"old", STATUS_OLD},
                                         {"new", STATUS_NEW},
                                         {"scratch", STATUS_SCRATCH},
                                         {"replace", STATUS_REPLACE}};
constexpr keyword close_status_words[] = {{"keep", CLOSE_KEEP}, {"delete", CLOSE_DELETE}};

std::int32_t trimmed_length(const char* text, std::int32_t length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}

bool same_word(const char* value, std::int32_t length, const char* word) {
  if (static_cast<std::size_t>(length) != std::strlen(word)) return false;
  for (std::int32_t i = 0; i < length; ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// The code of a keyword value, or -1 when the table has no such value.
template <std::size_t N>
std::int32_t decode_keyword(const char* value, std::int32_t length, const keyword (&words)[N]) {
  const std::int32_t trimmed = trimmed_length(value, length);
  for (const keyword& word : words) {
    if (same_word(value, trimmed, word.text)) return word.code;
  }
  return -1;
}

// A connected unit, other than a console unit, whose stored name is `name`.
bool name_connected(const unit* node, const char* name, std::int32_t length) {
  if (node == nullptr) return false;
  if (node->file_name_length == length && length > 0 &&
      std::memcmp(node->file_name, name, static_cast<std::size_t>(length)) == 0) {
    return true;
  }
  return name_connected(node->left, name, length) || name_connected(node->right, name, length);
}

os_disposition disposition_of(status_code status) {
  switch (status) {
    case STATUS_OLD:
      return OS_OPEN_EXISTING;
    case STATUS_NEW:
      return OS_CREATE_NEW;
    case STATUS_REPLACE:
      return OS_CREATE_ALWAYS;
    default:
      return OS_OPEN_ALWAYS;
  }
}

// Opens the named file with the connection's action and status. A name too
// long to pass on fails as a file that does not exist.
os_handle open_file(const char* name, std::int32_t length, action_code action, status_code status) {
  if (length > max_file_name) {
    os_set_not_found_error();
    return invalid_os_handle;
  }
  char terminated[max_file_name + 1];
  std::memcpy(terminated, name, static_cast<std::size_t>(length));
  terminated[length] = '\0';
  os_access access = OS_ACCESS_READWRITE;
  if (action == ACTION_READ) access = OS_ACCESS_READ;
  if (action == ACTION_WRITE) access = OS_ACCESS_WRITE;
  return os_open(terminated, access, disposition_of(status));
}

// An unspecified action is read for an existing read-only file, else readwrite.
action_code default_action(const char* name, std::int32_t length) {
  if (length > max_file_name) return ACTION_READWRITE;
  char terminated[max_file_name + 1];
  std::memcpy(terminated, name, static_cast<std::size_t>(length));
  terminated[length] = '\0';
  return os_read_only(terminated) == 1 ? ACTION_READ : ACTION_READWRITE;
}

unit_flags default_flags(status_code status, action_code action) {
  return unit_flags{ACCESS_SEQUENTIAL, action, BLANK_NULL, DELIM_NONE,    FORM_FORMATTED,
                    POSITION_ASIS,     status, PAD_YES,    DECIMAL_POINT, CONVERT_NATIVE};
}

// Makes the unit of an open file handle, with its stored name.
void connect_file(std::int64_t number, os_handle handle, unit_flags flags, const char* name,
                  std::int32_t length) {
  unit* u = allocate_unit(length);
  u->unit_number = number;
  u->stream = open_stream(handle, false);
  u->priority = next_priority();
  u->flags = flags;
  u->recl = default_recl;
  u->record_number = 1;
  u->endfile = NO_ENDFILE;
  u->file_name_length = length;
  std::memcpy(u->file_name, name, static_cast<std::size_t>(length));
  unit_root = insert_unit(unit_root, u);
}

// Connects `number` to the named file: the file is opened first, and the unit
// exists only when the open succeeded.
void new_unit(std::int64_t number, status_code status, const char* name, std::int32_t length) {
  if (name_connected(unit_root, name, length)) {
    generate_error(ERROR_ALREADY_OPEN, nullptr);
    return;
  }
  const action_code action = default_action(name, length);
  const os_handle handle = open_file(name, length, action, status);
  if (handle == invalid_os_handle) {
    set_failed_open_name(name, static_cast<std::size_t>(length));
    generate_error(ERROR_OS, nullptr);
    return;
  }
  connect_file(
      number, handle,
      default_flags(status == STATUS_NEW || status == STATUS_REPLACE ? STATUS_OLD : status, action),
      name, length);
}

// Checks the parts of an OPEN that this system does not provide.
bool open_supported(std::int64_t number, status_code status) {
  if (ioparm->file == nullptr) {
    generate_error(ERROR_MISSING_OPTION, "Missing FILE parameter in OPEN statement");
    return false;
  }
  if (status == STATUS_SCRATCH) {
    generate_error(ERROR_OPTION_CONFLICT, "FILE parameter must not be present in OPEN statement");
    return false;
  }
  if (number < 0) {
    generate_error(ERROR_BAD_UNIT, nullptr);
    return false;
  }
  if (find_unit(number, ioparm->unit_kind) != nullptr) {
    generate_error(ERROR_OPTION_CONFLICT, "Cannot reconnect a unit that is already connected");
    return false;
  }
  return true;
}

}  // namespace

void init_units() {
  connect_console(stdin_unit, OS_STDIN, NO_ENDFILE);
  connect_console(stdout_unit, OS_STDOUT, AT_ENDFILE);
  connect_console(stderr_unit, OS_STDERR, AT_ENDFILE);
}

void connect_input(std::int64_t number, os_handle handle, const char* name, std::int32_t length) {
  connect_file(number, handle, default_flags(STATUS_OLD, ACTION_READ), name, length);
}

unit* find_unit(std::int64_t number, int /*kind*/) {
  if (number < -1) {
    generate_error(ERROR_BAD_UNIT, nullptr);
    return nullptr;
  }
  for (unit* entry : unit_cache) {
    if (entry != nullptr && entry->unit_number == number) return entry;
  }
  unit* found = search_tree(number);
  if (found != nullptr) remember_in_cache(found);
  return found;
}

unit* get_unit() {
  return find_unit(statement_unit_number(), ioparm->unit_kind);
}

int close_unit(unit* u) {
  forget_in_cache(u);
  if (current_unit == u) current_unit = nullptr;
  const bool closed = sclose(u->stream);
  std::free(u->record_buffer);
  unit_root = remove_unit(unit_root, u->unit_number);
  std::free(u);
  return closed ? 0 : 1;
}

int close_units() {
  int failed = 0;
  while (unit_root != nullptr) {
    if (close_unit(unit_root) != 0) failed = 1;
  }
  return failed;
}

void st_open() {
  ioparm->library_return = LIBRARY_OK;
  set_failed_open_name(nullptr, 0);
  status_code status = STATUS_UNSPECIFIED;
  if (ioparm->status != nullptr) {
    const std::int32_t code = decode_keyword(ioparm->status, ioparm->status_len, open_status_words);
    if (code < 0) generate_error(ERROR_BAD_OPTION, "Bad STATUS parameter in OPEN statement");
    status = static_cast<status_code>(code);
  }
  if (status == STATUS_UNSPECIFIED) status = STATUS_UNKNOWN;
  if (ioparm->library_return == LIBRARY_OK) {
    const std::int64_t number = statement_unit_number();
    if (open_supported(number, status)) {
      new_unit(number, status, ioparm->file, trimmed_length(ioparm->file, ioparm->file_len));
    }
  }
  library_end();
}

void st_close() {
  ioparm->library_return = LIBRARY_OK;
  std::int32_t status = CLOSE_UNSPECIFIED;
  if (ioparm->status != nullptr) {
    status = decode_keyword(ioparm->status, ioparm->status_len, close_status_words);
    if (status < 0) generate_error(ERROR_BAD_OPTION, "Bad STATUS parameter in CLOSE statement");
  }
  unit* u = nullptr;
  if (ioparm->library_return == LIBRARY_OK)
    u = find_unit(statement_unit_number(), ioparm->unit_kind);
  if (u != nullptr) {
    char name[max_file_name + 1];
    const std::int32_t length = u->file_name_length <= max_file_name ? u->file_name_length : 0;
    std::memcpy(name, u->file_name, static_cast<std::size_t>(length));
    name[length] = '\0';
    const int failed = close_unit(u);
    if (status == CLOSE_DELETE) {
      // The file is not wanted, so bytes that could not be written are no loss.
      if (length > 0) os_delete(name);
    } else if (failed != 0) {
      // The last buffered bytes of the file did not reach it.
      generate_error(ERROR_OS, nullptr);
    }
  }
  library_end();
}

}  // namespace corvex
