// The format lexer and parser, the node pool, and the format diagnostic.
#include "recio/format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "diag/diag.h"
#include "recio/statement.h"

namespace corvex {

fnode f_array[fnode_pool_size];
std::int32_t avail = 0;
fnode colon_node = {FNODE_COLON, 1, nullptr, 0, 0, nullptr, 0, nullptr, -1, 0, nullptr, nullptr};

namespace {

// Texts of the parse failures.
constexpr const char* msg_missing_lparen = "Missing initial left parenthesis in format";
constexpr const char* msg_unexpected_end = "Unexpected end of format string";
constexpr const char* msg_unexpected_element = "Unexpected element in format";
constexpr const char* msg_expected_p = "Expected P edit descriptor in format";
constexpr const char* msg_positive_width = "Positive width required in format";
constexpr const char* msg_nonnegative_width = "Nonnegative width required in format";
constexpr const char* msg_period_required = "Period required in format";
constexpr const char* msg_positive_exponent = "Positive exponent width required in format";
constexpr const char* msg_unterminated = "Unterminated character constant in format";
constexpr const char* msg_p_needs_factor = "P descriptor requires leading scale factor";

// Tokens of the notation. TOKEN_NONE marks an empty push-back slot.
enum format_token : int {
  TOKEN_NONE = 0,
  TOKEN_END,
  TOKEN_LPAREN,
  TOKEN_RPAREN,
  TOKEN_COMMA,
  TOKEN_PERIOD,
  TOKEN_SLASH,
  TOKEN_COLON,
  TOKEN_ZERO,      // a number that is 0
  TOKEN_POSITIVE,  // a number above 0
  TOKEN_SIGNED,    // a number written with a sign
  TOKEN_STRING,    // quoted text
  TOKEN_A,
  TOKEN_E,
  TOKEN_EN,
  TOKEN_ES,
  TOKEN_F,
  TOKEN_P,
  TOKEN_X,
  TOKEN_UNKNOWN,
};

// The lexer state: one instance, valid because statements never overlap.
struct format_lexer {
  const char* format_string;       // the cursor
  std::int32_t format_string_len;  // characters left behind the cursor
  format_token saved_token;        // one pushed-back token
  std::int32_t value;              // number of the last numeric token, length of a quoted text
  const char* t_string;            // first character of the last quoted text
  const char* error;               // message of a pending parse failure
};

format_lexer lexer;

constexpr int end_of_text = -1;

// Characters.

int read_char() {
  if (lexer.format_string_len <= 0) return end_of_text;
  --lexer.format_string_len;
  return static_cast<unsigned char>(*lexer.format_string++);
}

// The next character outside quoted text: blanks and tabs skipped, letters in
// upper case.
int next_char() {
  int c;
  do c = read_char();
  while (c == ' ' || c == '\t');
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return c;
}

// Steps the cursor back over the character just read, so that it starts the
// next token; nothing is given back at the end of the text.
void unget_char(int c) {
  if (c == end_of_text) return;
  --lexer.format_string;
  ++lexer.format_string_len;
}

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

std::int32_t cursor_index() {
  return static_cast<std::int32_t>(lexer.format_string - ioparm->format);
}

// Tokens.

// A number from its first digit on; blanks between digits are skipped. Values
// beyond the 32-bit range stay at its maximum.
format_token lex_number(int first) {
  std::int32_t v = first - '0';
  int c;
  while (is_digit(c = next_char())) {
    const int digit = c - '0';
    v = v > (INT32_MAX - digit) / 10 ? INT32_MAX : v * 10 + digit;
  }
  unget_char(c);
  lexer.value = v;
  return v == 0 ? TOKEN_ZERO : TOKEN_POSITIVE;
}

format_token lex_signed(int sign) {
  const int c = next_char();
  if (!is_digit(c)) {
    unget_char(c);
    return TOKEN_UNKNOWN;
  }
  lex_number(c);
  if (sign == '-') lexer.value = -lexer.value;
  return TOKEN_SIGNED;
}

// Quoted text up to the matching quote; a doubled quote stands for one.
// `value` becomes the length of the text it stands for.
format_token lex_string(int quote) {
  lexer.t_string = lexer.format_string;
  std::int32_t length = 0;
  for (;;) {
    int c = read_char();
    if (c == end_of_text) {
      lexer.error = msg_unterminated;
      return TOKEN_END;
    }
    if (c == quote) {
      c = read_char();
      if (c != quote) {
        unget_char(c);
        break;
      }
    }
    ++length;
  }
  lexer.value = length;
  return TOKEN_STRING;
}

// E, or EN or ES when the next letter completes one.
format_token lex_e() {
  const int c = next_char();
  if (c == 'N') return TOKEN_EN;
  if (c == 'S') return TOKEN_ES;
  unget_char(c);
  return TOKEN_E;
}

format_token lex_token() {
  const int c = next_char();
  switch (c) {
    case end_of_text:
      return TOKEN_END;
    case '(':
      return TOKEN_LPAREN;
    case ')':
      return TOKEN_RPAREN;
    case ',':
      return TOKEN_COMMA;
    case '.':
      return TOKEN_PERIOD;
    case '/':
      return TOKEN_SLASH;
    case ':':
      return TOKEN_COLON;
    case '+':
    case '-':
      return lex_signed(c);
    case '\'':
    case '"':
      return lex_string(c);
    case 'A':
      return TOKEN_A;
    case 'E':
      return lex_e();
    case 'F':
      return TOKEN_F;
    case 'P':
      return TOKEN_P;
    case 'X':
      return TOKEN_X;
    default:
      return is_digit(c) ? lex_number(c) : TOKEN_UNKNOWN;
  }
}

format_token format_lex() {
  const format_token saved = lexer.saved_token;
  if (saved == TOKEN_NONE) return lex_token();
  lexer.saved_token = TOKEN_NONE;
  return saved;
}

void unget_token(format_token t) {
  lexer.saved_token = t;
}

// Nodes.

bool in_pool(const fnode* f) {
  const auto address = reinterpret_cast<std::uintptr_t>(f);
  return address >= reinterpret_cast<std::uintptr_t>(f_array) &&
         address < reinterpret_cast<std::uintptr_t>(f_array + fnode_pool_size);
}

// A zeroed node with repeat -1, from the pool while it lasts, else the heap.
fnode* new_fnode() {
  fnode* f =
      avail < fnode_pool_size ? &f_array[avail++] : static_cast<fnode*>(get_mem(sizeof(fnode)));
  *f = fnode{};
  f->repeat = -1;
  return f;
}

// The list being built: its group and its last node. Nodes are linked as soon
// as they are made, so that a failed parse still releases every one of them.
struct node_list {
  fnode* group;
  fnode* tail;
};

fnode* add_node(node_list* list, fnode_kind kind, std::int32_t repeat) {
  fnode* f = new_fnode();
  f->kind = kind;
  f->repeat = repeat;
  f->position = cursor_index();
  if (list->tail != nullptr) {
    list->tail->next = f;
  } else {
    list->group->first_child = f;
  }
  list->tail = f;
  return f;
}

void release_list(fnode* f) {
  while (f != nullptr) {
    fnode* const next = f->next;
    if (f->kind == FNODE_GROUP) release_list(f->first_child);
    if (!in_pool(f)) free_mem(f);
    f = next;
  }
}

// Parsing: a list is a loop over three states.

enum parse_state {
  STATE_ELEMENT,
  STATE_AFTER_ELEMENT,
  STATE_AFTER_CONTROL,
  STATE_DONE,
  STATE_FAILED
};

// Records the first failure; a later one (such as the end of the text after an
// unterminated quote) does not replace it.
parse_state fail(const char* message) {
  if (lexer.error == nullptr) lexer.error = message;
  return STATE_FAILED;
}

parse_state parse_list(fnode* group);

parse_state parse_group(node_list* list, std::int32_t repeat) {
  fnode* const group = add_node(list, FNODE_GROUP, repeat);
  // Where a reversion resumes: the root's last group child.
  if (list->group == ioparm->format_root) list->group->last_group = group;
  return parse_list(group) == STATE_DONE ? STATE_AFTER_ELEMENT : STATE_FAILED;
}

parse_state add_x(node_list* list, std::int32_t distance) {
  add_node(list, FNODE_X, 1)->width = distance;
  return STATE_AFTER_ELEMENT;
}

parse_state add_control(node_list* list, fnode_kind kind, std::int32_t repeat) {
  add_node(list, kind, repeat);
  return STATE_AFTER_CONTROL;
}

parse_state add_string(node_list* list) {
  fnode* const f = add_node(list, FNODE_STRING, 1);
  f->width = lexer.value;
  f->text = lexer.t_string;
  return STATE_AFTER_ELEMENT;
}

// A with an optional width; the node is made behind the token that follows A.
parse_state parse_a(node_list* list, std::int32_t repeat) {
  const format_token t = format_lex();
  std::int32_t width = -1;
  if (t == TOKEN_POSITIVE) {
    width = lexer.value;
  } else {
    unget_token(t);
  }
  add_node(list, FNODE_A, repeat)->width = width;
  return STATE_AFTER_ELEMENT;
}

// The optional exponent part Ee of Ew.d.
parse_state parse_exponent_width(fnode* f) {
  const format_token t = format_lex();
  if (t != TOKEN_E) {
    unget_token(t);
    return STATE_AFTER_ELEMENT;
  }
  if (format_lex() != TOKEN_POSITIVE) return fail(msg_positive_exponent);
  f->exponent_width = lexer.value;
  return STATE_AFTER_ELEMENT;
}

// Fw.d and Ew.d[Ee]. A zero width is accepted for F, and for E in a WRITE.
parse_state parse_fe(node_list* list, format_token letter, std::int32_t repeat) {
  fnode* const f = add_node(list, letter == TOKEN_F ? FNODE_F : FNODE_E, repeat);
  f->exponent_width = -1;
  const bool zero_ok = letter == TOKEN_F || ioparm->is_write != 0;
  format_token t = format_lex();
  if (t != TOKEN_POSITIVE && !(t == TOKEN_ZERO && zero_ok)) {
    return fail(zero_ok ? msg_nonnegative_width : msg_positive_width);
  }
  f->width = lexer.value;
  if (format_lex() != TOKEN_PERIOD) return fail(msg_period_required);
  t = format_lex();
  if (t != TOKEN_ZERO && t != TOKEN_POSITIVE) return fail(msg_nonnegative_width);
  f->digits = lexer.value;
  return letter == TOKEN_E ? parse_exponent_width(f) : STATE_AFTER_ELEMENT;
}

parse_state parse_descriptor(node_list* list, format_token letter, std::int32_t repeat) {
  return letter == TOKEN_A ? parse_a(list, repeat) : parse_fe(list, letter, repeat);
}

// A positive number and what it counts: a group, slashes, the distance of X,
// or the repeat of a data descriptor. Scale factors and Hollerith texts are
// not part of this notation's supported set.
parse_state parse_repeated(node_list* list, std::int32_t n) {
  const format_token t = format_lex();
  switch (t) {
    case TOKEN_LPAREN:
      return parse_group(list, n);
    case TOKEN_SLASH:
      return add_control(list, FNODE_SLASH, n);
    case TOKEN_X:
      return add_x(list, n);
    case TOKEN_A:
    case TOKEN_F:
    case TOKEN_E:
      return parse_descriptor(list, t, n);
    default:
      return fail(msg_unexpected_element);
  }
}

// A zero or signed number can only be a scale factor, which is refused.
parse_state parse_scale_factor() {
  if (format_lex() != TOKEN_P) return fail(msg_expected_p);
  return fail(msg_unexpected_element);
}

parse_state parse_element(node_list* list) {
  const format_token t = format_lex();
  switch (t) {
    case TOKEN_COMMA:
      return STATE_ELEMENT;
    case TOKEN_RPAREN:
      return STATE_DONE;
    case TOKEN_END:
      return fail(msg_unexpected_end);
    case TOKEN_SLASH:
      return add_control(list, FNODE_SLASH, 1);
    case TOKEN_COLON:
      return add_control(list, FNODE_COLON, 1);
    case TOKEN_LPAREN:
      return parse_group(list, 1);
    case TOKEN_X:
      return add_x(list, 1);
    case TOKEN_A:
    case TOKEN_F:
    case TOKEN_E:
      return parse_descriptor(list, t, 1);
    case TOKEN_STRING:
      return add_string(list);
    case TOKEN_POSITIVE:
      return parse_repeated(list, lexer.value);
    case TOKEN_ZERO:
    case TOKEN_SIGNED:
      return parse_scale_factor();
    case TOKEN_P:
      return fail(msg_p_needs_factor);
    default:
      return fail(msg_unexpected_element);
  }
}

// Behind a descriptor, a group or an X: the comma may be left out.
parse_state after_element(node_list* list) {
  const format_token t = format_lex();
  switch (t) {
    case TOKEN_COMMA:
      return STATE_ELEMENT;
    case TOKEN_SLASH:
      return add_control(list, FNODE_SLASH, 1);
    case TOKEN_COLON:
      return add_control(list, FNODE_COLON, 1);
    case TOKEN_RPAREN:
      return STATE_DONE;
    case TOKEN_END:
      return fail(msg_unexpected_end);
    default:
      unget_token(t);
      return STATE_ELEMENT;
  }
}

// Behind a slash or a colon.
parse_state after_control() {
  const format_token t = format_lex();
  if (t == TOKEN_COMMA) return STATE_ELEMENT;
  if (t == TOKEN_RPAREN) return STATE_DONE;
  unget_token(t);
  return STATE_ELEMENT;
}

// Parses elements into `group` up to its closing parenthesis.
parse_state parse_list(fnode* group) {
  node_list list = {group, nullptr};
  parse_state state = STATE_ELEMENT;
  for (;;) {
    switch (state) {
      case STATE_ELEMENT:
        state = parse_element(&list);
        break;
      case STATE_AFTER_ELEMENT:
        state = after_element(&list);
        break;
      case STATE_AFTER_CONTROL:
        state = after_control();
        break;
      case STATE_DONE:
      case STATE_FAILED:
        return state;
    }
  }
}

// The format diagnostic.

char* append(char* out, const char* end, const char* text, std::size_t n) {
  const std::size_t room = static_cast<std::size_t>(end - out);
  if (n > room) n = room;
  std::memcpy(out, text, n);
  return out + n;
}

char* append_repeated(char* out, const char* end, char c, std::int32_t n) {
  while (n-- > 0 && out < end) *out++ = c;
  return out;
}

// message LF excerpt LF caret: the excerpt shows up to 80 characters of the
// format from 40 before index p when p is beyond 60, and the caret stands
// under the character at index p - 1.
void compose_format_message(char* text, std::size_t size, const char* message, std::int32_t p) {
  const char* const format = ioparm->format != nullptr ? ioparm->format : "";
  const std::int32_t length = ioparm->format != nullptr ? ioparm->format_len : 0;
  const std::int32_t start = p > 60 ? p - 40 : 0;
  std::int32_t excerpt = length - start;
  if (excerpt > 80) excerpt = 80;
  if (excerpt < 0) excerpt = 0;
  const char* const end = text + size - 1;
  char* out = append(text, end, message, std::strlen(message));
  out = append(out, end, "\n", 1);
  out = append(out, end, format + start, static_cast<std::size_t>(excerpt));
  out = append(out, end, "\n", 1);
  out = append_repeated(out, end, ' ', p - start - 1);
  out = append(out, end, "^", 1);
  *out = '\0';
}

// ---------------------------------------------------------------------------
// Parsed trees kept across statements. The run's statements pass the same
// constant format texts again and again; a tree parsed once serves every later
// statement with the same text at the same address, in the same direction (a
// zero width of E is taken only in a WRITE), after its walk state is reset.
// The text is compared in full, so a caller's buffer that now holds another
// format is parsed anew. A tree serves one statement at a time; a statement
// that starts while another holds it parses its own tree in the pool.

constexpr int format_cache_entries = 8;
constexpr std::int32_t cached_text_max = 64;
constexpr std::int32_t cached_nodes_max = 8;

struct cached_format {
  const char* address;         // the format text as the statement passed it
  std::int32_t length;         // its length
  std::int32_t is_write;       // the direction it was parsed for
  char text[cached_text_max];  // a copy of the text, to compare against
  format_lexer final_lexer;    // the lexer where the parse ended, for walk messages
  std::int32_t node_count;     // nodes[0] is the root; 0: the entry is empty
  bool in_use;                 // a statement holds the tree
  fnode nodes[cached_nodes_max];
};

cached_format format_cache[format_cache_entries];
int format_cache_next = 0;  // the entry the next tree replaces

bool is_cached(const fnode* f) {
  const auto address = reinterpret_cast<std::uintptr_t>(f);
  return address >= reinterpret_cast<std::uintptr_t>(&format_cache[0]) &&
         address < reinterpret_cast<std::uintptr_t>(&format_cache[format_cache_entries]);
}

// The entry whose tree has `root` (a cached tree's root is its first node).
cached_format* cache_entry_of(fnode* root) {
  return reinterpret_cast<cached_format*>(reinterpret_cast<char*>(root) -
                                          offsetof(cached_format, nodes));
}

// True when the free entry `c` holds the current statement's format text.
inline bool holds_statement_format(const cached_format& c) {
  const std::int32_t length = ioparm->format_len;
  return c.node_count != 0 && c.address == ioparm->format && c.length == length &&
         c.is_write == ioparm->is_write && !c.in_use &&
         same_text(c.text, ioparm->format, static_cast<std::size_t>(length));
}

int format_cache_last = 0;  // the entry found last: statements repeat their formats

// The free entry that holds the current statement's format text, or nullptr.
cached_format* find_cached_format() {
  if (holds_statement_format(format_cache[format_cache_last])) {
    return &format_cache[format_cache_last];
  }
  for (int i = 0; i < format_cache_entries; ++i) {
    if (holds_statement_format(format_cache[i])) {
      format_cache_last = i;
      return &format_cache[i];
    }
  }
  return nullptr;
}

// A relocated copy of a node pointer: `from` lies in the block that starts at
// `old_base`, the copy in the block that starts at `new_base`.
fnode* relocate(fnode* from, const fnode* old_base, fnode* new_base) {
  return from == nullptr ? nullptr : new_base + (from - old_base);
}

// Keeps the tree just parsed, when it is small and wholly in the pool (where
// it occupies the nodes from its root to avail).
void remember_format(fnode* root) {
  const std::int32_t length = ioparm->format_len;
  if (!in_pool(root) || length < 0 || length > cached_text_max) return;
  const auto count = static_cast<std::int32_t>(f_array + avail - root);
  if (count > cached_nodes_max) return;
  cached_format* c = &format_cache[format_cache_next];
  if (c->in_use) return;
  format_cache_next = (format_cache_next + 1) % format_cache_entries;
  c->address = ioparm->format;
  c->length = length;
  c->is_write = ioparm->is_write;
  std::memcpy(c->text, ioparm->format, static_cast<std::size_t>(length));
  c->final_lexer = lexer;
  for (std::int32_t i = 0; i < count; ++i) {
    c->nodes[i] = root[i];
    c->nodes[i].next = relocate(root[i].next, root, c->nodes);
    c->nodes[i].first_child = relocate(root[i].first_child, root, c->nodes);
    c->nodes[i].current_child = nullptr;
    c->nodes[i].last_group = relocate(root[i].last_group, root, c->nodes);
  }
  c->node_count = count;
}

// Hands a kept tree to the statement with its walk state fresh, as a parse
// leaves it; the lexer stands where that parse ended. Every node slot of the
// entry is cleared, the unused ones too, in straight-line stores: cheaper than
// a loop over the tree's own nodes.
void take_cached_format(cached_format* c) {
#pragma GCC unroll 8
  for (fnode& f : c->nodes) {
    f.counter = 0;
    f.current_child = nullptr;
  }
  c->in_use = true;
  lexer = c->final_lexer;
  ioparm->format_root = &c->nodes[0];
}

}  // namespace

void parse_format() {
  ioparm->reversion_ok = 1;
  ioparm->reversion_flag = 0;
  ioparm->saved_node = nullptr;
  if (ioparm->format != nullptr) {
    if (cached_format* c = find_cached_format()) {
      take_cached_format(c);
      return;
    }
  }
  lexer = format_lexer{ioparm->format, ioparm->format_len, TOKEN_NONE, 0, nullptr, nullptr};
  if (lexer.format_string == nullptr) lexer.format_string_len = 0;

  fnode* const root = new_fnode();
  root->kind = FNODE_GROUP;
  root->repeat = 1;
  ioparm->format_root = root;

  // Characters behind the parenthesis that closes the root are never read.
  if (format_lex() != TOKEN_LPAREN) {
    fail(msg_missing_lparen);
  } else {
    parse_list(root);
  }
  if (lexer.error != nullptr) {
    format_error(nullptr, lexer.error);
    return;
  }
  remember_format(root);
}

void free_fnodes() {
  if (ioparm == nullptr) return;
  fnode* const root = ioparm->format_root;
  ioparm->format_root = nullptr;
  ioparm->saved_node = nullptr;
  if (root == nullptr) return;
  if (is_cached(root)) {
    cache_entry_of(root)->in_use = false;
    return;
  }
  release_list(root->first_child);
  // Pool nodes are handed out last-in first-out: the tree occupies the pool
  // from its root on.
  if (in_pool(root)) {
    avail = static_cast<std::int32_t>(root - f_array);
  } else {
    free_mem(root);
  }
}

void format_error(const fnode* node, const char* message) {
  // Kept beyond this call: a statement with an error branch goes on with the text.
  static char text[1024];
  const std::int32_t p = node != nullptr ? node->position : cursor_index();
  free_fnodes();
  compose_format_message(text, sizeof text, message, p);
  generate_error(ERROR_FORMAT, text);
}

}  // namespace corvex
