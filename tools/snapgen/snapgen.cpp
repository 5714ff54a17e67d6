/*
 * Writes a synthetic snapshot record by record and keeps, beside the text, the float tables that a
 * reader of it should end up with. Both generate functions build an emitter and a generator and
 * call run, which writes the preamble, the blocks and the tail. For each group, choose_tokens
 * picks the texts and updates the tables, then write_tokens lays the texts out on records; the
 * sink sees the tables after each block. All random choices draw from one sequence, so adding,
 * dropping or reordering a draw changes the output that follows it for the same seed.
 */
#include "tools/snapgen/snapgen.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace corvex::snapgen {

namespace {

// splitmix64: a small generator whose sequence is the same on every platform.
struct random_source {
  // Starts as the seed and is all the generator remembers. The unsigned arithmetic on it wraps by
  // definition, which keeps the sequence portable.
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform enough in [0, n) for the small n used here.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool one_in(int n) { return below(n) == 0; }
};

// Collects the file's bytes; with a file attached, hands them over in large pieces.
struct emitter {
  // Without a file this grows to the whole text, which generate moves out; with one it holds only
  // the bytes not yet handed over.
  std::string buffer;
  std::FILE* file = nullptr;
  // Counts the bytes put, not those still buffered, so flushing does not disturb the size test in
  // more_blocks.
  std::uint64_t total = 0;
  // Stays set once a write falls short. Generation carries on, and generate_file reports the
  // failure at the end.
  bool failed = false;
  const char* line_end = "\r\n";

  void put(const char* text, std::size_t n) {
    buffer.append(text, n);
    total += n;
  }
  void put(const std::string& text) { put(text.data(), text.size()); }
  void end_record() {
    put(line_end, std::strlen(line_end));
    // The 1 MiB limit is tested only at the end of a record, so a record is never split between
    // two writes.
    if (file != nullptr && buffer.size() >= (1u << 20)) flush();
  }
  void record(const std::string& text) {
    put(text);
    end_record();
  }
  void flush() {
    if (file == nullptr || buffer.empty()) return;
    if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) failed = true;
    buffer.clear();
  }
};

// Holds references only to the options, overrides, sink and emitter, which must outlive it. It is
// initialised by position in two places, so a new or moved member means changing both.
struct generator {
  const options& opts;
  const std::vector<value_override>& overrides;
  const block_sink& sink;
  emitter& out;
  random_source rng;
  // Not cleared between blocks: a box given a null value, or cut off by a slash, keeps its number
  // from an earlier block, or zero.
  block_values values;
  int block = 0;
};

// ---- Numbers as text -------------------------------------------------------

// Appends the decimal digits of v, at least `width` of them (leading zeros).
void append_digits(std::string& text, std::uint64_t v, int width) {
  // The longest 64-bit value has 20 digits. They are stored last digit first and copied out in
  // reverse; v = 5 with width 2 gives "05", and v = 0 still gives one digit.
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 || n < width);
  while (n > 0) text.push_back(digits[--n]);
}

void append_random_digits(std::string& text, random_source& rng, int count) {
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + rng.below(10)));
}

// 1 to 4 integer digits, a point and 4 fraction digits: 123.4567.
void fixed_text(std::string& text, random_source& rng) {
  static const std::uint64_t limits[] = {10, 100, 1000, 10000};
  // Two draws, in this order: one expression would leave their order to the compiler.
  const std::uint64_t limit = limits[rng.below(4)];
  // The limit bounds the value, not its length: with 1000 both 7 and 123 can come out, without
  // leading zeros.
  append_digits(text, rng.next() % limit, 1);
  text.push_back('.');
  append_random_digits(text, rng, 4);
}

// d.dddd, an exponent letter, its sign and two digits: 1.2345E-03.
void exponent_text(std::string& text, random_source& rng) {
  static const char letters[] = {'E', 'e', 'D', 'd'};
  text.push_back(static_cast<char>('1' + rng.below(9)));
  text.push_back('.');
  append_random_digits(text, rng, 4);
  text.push_back(letters[rng.below(4)]);
  // Draws 0 to 24 become -12 to 12, well inside the binary32 range. A draw of 9 gives -3, written
  // as '-' and "03".
  const int exponent = rng.below(25) - 12;
  text.push_back(exponent < 0 ? '-' : '+');
  append_digits(text, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 2);
}

// Up to 3 integer digits and enough fraction digits for 20 to 40 significant ones.
void long_text(std::string& text, random_source& rng) {
  const int integer_digits = rng.below(4);
  if (integer_digits == 0)
    text.push_back('0');
  else
    text.push_back(static_cast<char>('1' + rng.below(9)));
  append_random_digits(text, rng, integer_digits > 0 ? integer_digits - 1 : 0);
  text.push_back('.');
  // Adds 20 to 40 fraction digits. With 3 integer digits and the point a text reaches 44
  // characters, which must stay below the 128 that text_value can hold.
  append_random_digits(text, rng, 20 + rng.below(21));
}

// 4 to 8 significant digits: fixed with up to 4 integer digits (a fraction
// below 1 may start with zeros), or d.ddd... with E, a sign and two digits.
void realistic_text(std::string& text, random_source& rng) {
  if (rng.one_in(5)) text.push_back('-');
  const int significant = 4 + rng.below(5);
  if (rng.below(5) < 3) {
    const int integer_digits = rng.below(5);
    if (integer_digits == 0) {
      text += "0.";
      // Up to two zeros that do not count as significant: with 5 significant digits and two zeros
      // the text looks like 0.0012345.
      text.append(static_cast<std::size_t>(rng.below(3)), '0');
      text.push_back(static_cast<char>('1' + rng.below(9)));
      append_random_digits(text, rng, significant - 1);
      return;
    }
    text.push_back(static_cast<char>('1' + rng.below(9)));
    append_random_digits(text, rng, integer_digits - 1);
    text.push_back('.');
    // Never negative, as there are at least 4 significant and at most 4 integer digits. When both
    // are 4 the text ends in its point, as in "1234.".
    append_random_digits(text, rng, significant - integer_digits);
    return;
  }
  text.push_back(static_cast<char>('1' + rng.below(9)));
  text.push_back('.');
  append_random_digits(text, rng, significant - 1);
  text.push_back('E');
  const int exponent = rng.below(25) - 12;
  text.push_back(exponent < 0 ? '-' : '+');
  append_digits(text, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 2);
}

void integer_text(std::string& text, random_source& rng) {
  if (rng.one_in(2)) text.push_back('-');
  append_digits(text, static_cast<std::uint64_t>(rng.below(1000)), 1);
}

void value_text(std::string& text, value_style style, random_source& rng) {
  switch (style) {
    case value_style::fixed:
      return fixed_text(text, rng);
    case value_style::exponent:
      return exponent_text(text, rng);
    case value_style::negative:
      text.push_back('-');
      return fixed_text(text, rng);
    case value_style::long_digits:
      return long_text(text, rng);
    case value_style::realistic:
      return realistic_text(text, rng);
    case value_style::mix:
      break;
  }
  // Picks 0 to 3 index `plain`, 4 is an integer, and 5 writes a minus sign before entry 0 or 3.
  // Entry 2 must stay out of that last case, since it writes a sign of its own. `plain` has no mix
  // entry, so the recursion ends after one step.
  const int pick = rng.below(6);
  if (pick == 4) return integer_text(text, rng);
  if (pick == 5) text.push_back('-');
  static const value_style plain[] = {value_style::fixed, value_style::exponent,
                                      value_style::negative, value_style::long_digits};
  value_text(text, plain[pick < 4 ? pick : rng.below(2) * 3], rng);
}

// The binary32 value nearest to a plain number's text (D exponents read as E).
float text_value(const std::string& text) {
  char plain[128];
  std::size_t n = 0;
  std::size_t i = (!text.empty() && text[0] == '+') ? 1 : 0;
  for (; i < text.size() && n < sizeof plain; ++i) {
    const char c = text[i];
    plain[n++] = (c == 'D' || c == 'd') ? 'e' : c;
  }
  float value = 0.0f;
  std::from_chars(plain, plain + n, value);
  return value;
}

// ---- Records ---------------------------------------------------------------

void blank_record(generator& g) {
  static const char* const blanks[] = {"", "    ", "\t", " \t  "};
  g.out.record(blanks[g.rng.below(4)]);
}

void maybe_blank(generator& g) {
  // The option is tested before the draw, so with blank records off nothing is taken from the
  // sequence. The other optional forms follow the same pattern.
  if (g.opts.blank_records && g.rng.one_in(6)) blank_record(g);
}

// One record consumed whole by a single-item read.
void single_item(generator& g, const std::string& text) {
  maybe_blank(g);
  if (g.opts.quoted_items && g.rng.one_in(8)) {
    const char quote = g.rng.one_in(2) ? '\'' : '"';
    // The quote opens here and closes on the next record, so one item uses up two records. `text`
    // must not contain a quote character, or the token could end early.
    g.out.record(std::string(1, quote) + "quoted " + text);
    g.out.record("  continued" + std::string(1, quote) + " and ignored");
    return;
  }
  g.out.record(text);
}

std::string numbered(const char* prefix, int n) {
  std::string text(prefix);
  append_digits(text, static_cast<std::uint64_t>(n), 1);
  return text;
}

void preamble(generator& g) {
  for (int r = 1; r <= preamble_records; ++r)
    single_item(g, numbered(" corvex box model run  preamble record ", r));
}

// The day record pair: any text, then 25 columns of text and the day right-aligned in 26 to 33.
void day_records(generator& g) {
  // Counting in tenths keeps the day exact: with the defaults, block 2 gives 10 + 2 * 5 = 20,
  // written "2.0". The modulus holds the day to 999999.9, the 8 characters that its columns allow.
  const long tenths =
      (g.opts.first_day_tenths + static_cast<long>(g.block) * g.opts.day_step_tenths) % 10000000;
  std::string day;
  append_digits(day, static_cast<std::uint64_t>(tenths / 10), 1);
  day.push_back('.');
  append_digits(day, static_cast<std::uint64_t>(tenths % 10), 1);
  g.out.record(numbered("  snapshot ", g.block + 1));
  // Exactly 25 characters, so the padding starts in column 26 and the day ends in column 33; any
  // change to this text must keep its length.
  std::string record = " time of this output (d) ";
  record.append(8 - day.size(), ' ');
  record += day;
  g.out.record(record);
  // Taken from the written text rather than from `tenths`, so that it is rounded just as a reader
  // would round it.
  g.values.day = text_value(day);
}

void group_heading(generator& g, bool sediment, int slot) {
  g.out.record(" ----------------------------------------");
  g.out.record(numbered(sediment ? "  sediment variable " : "  water column variable ", slot));
  std::string name = numbered(sediment ? "SED_VARIABLE_" : "WC_VARIABLE_", slot);
  // The longest name, SED_VARIABLE_20, has 15 characters. One longer than 22 would make this
  // unsigned subtraction wrap.
  name.append(22 - name.size(), ' ');
  g.out.record(name + (slot % 3 == 0 ? "(g/m3) and more text" : ""));
}

// ---- Value reads -----------------------------------------------------------

const std::string* find_override(const generator& g, bool sediment, int slot, int box) {
  for (const value_override& o : g.overrides)
    if ((o.block < 0 || o.block == g.block) && o.sediment == sediment && o.slot == slot &&
        o.box == box)
      return &o.text;
  return nullptr;
}

// One token of a value read and the items it serves.
struct token {
  std::string text;  // empty: a null value
  int items = 1;
};

struct group {
  bool sediment;
  int slot;
  int count;  // values in the group
  float* table;
  std::vector<token> tokens;
  bool slash = false;
};

float* group_table(generator& g, bool sediment, int slot) {
  return sediment ? g.values.sediment[slot - 1] : g.values.water[slot - 1];
}

// A plain value for box `box`, or the caller's text.
token plain_token(generator& g, group& grp, int box) {
  token t;
  // An override takes no draw for its value, so the random values after it differ from those of a
  // run without it.
  const std::string* chosen =
      g.overrides.empty() ? nullptr : find_override(g, grp.sediment, grp.slot, box);
  if (chosen != nullptr)
    t.text = *chosen;
  else
    value_text(t.text, g.opts.style, g.rng);
  return t;
}

bool has_override_from(const generator& g, const group& grp, int box, int last) {
  if (g.overrides.empty()) return false;
  for (int b = box; b <= last; ++b)
    if (find_override(g, grp.sediment, grp.slot, b) != nullptr) return true;
  return false;
}

// Chooses the tokens of a group and stores what they give into the tables.
void choose_tokens(generator& g, group& grp) {
  int box = 1;
  int last = grp.count;
  // A slash drops the boxes after `last`, so none of those may be overridden. The check starts at
  // box 2 because `last` is at least 1: for 10 boxes it falls in 1 to 9, and at least one box is
  // always left out.
  if (g.opts.list_forms && g.rng.one_in(12) && !has_override_from(g, grp, 2, grp.count)) {
    last = 1 + g.rng.below(grp.count - 1);
    grp.slash = true;
  }
  while (box <= last) {
    const int room = last - box + 1;
    // Looks four boxes ahead because the longest repeat covers 4 items; otherwise a repeat could
    // hide an override. The range may run past the group's end.
    const bool free_form = g.opts.list_forms && !has_override_from(g, grp, box, box + 3);
    // Picks 0 to 2 select the special forms and 3 to 11 a plain value. A repeat drawn with only
    // one box left also becomes a plain value.
    const int pick = free_form ? g.rng.below(12) : 11;
    token t;
    if (pick == 0) {                      // a null value: the element keeps what it held
    } else if (pick == 1 && room >= 2) {  // repeated null values
      t.items = 2 + g.rng.below(room >= 3 ? 2 : 1);
      // Text such as "2*" is not empty, so write_tokens separates it with blanks like an ordinary
      // value.
      t.text = numbered("", t.items) + "*";
    } else if (pick == 2 && room >= 2) {  // a repeated value
      // The count never exceeds `room`: 2 for two boxes, 2 or 3 for three, 2 to 4 beyond that.
      t.items = 2 + g.rng.below(room >= 4 ? 3 : room - 1);
      std::string text;
      value_text(text, g.opts.style, g.rng);
      for (int i = 0; i < t.items; ++i) grp.table[box - 1 + i] = text_value(text);
      t.text = numbered("", t.items) + "*" + text;
    } else {
      t = plain_token(g, grp, box);
      grp.table[box - 1] = text_value(t.text);
    }
    box += t.items;
    grp.tokens.push_back(t);
  }
}

// Writes the tokens, `per_record` to a record. Around a null value the
// separator is a comma; a null value at the very end needs a closing comma.
void write_tokens(generator& g, const group& grp, int per_record) {
  maybe_blank(g);
  std::string record;
  int on_record = 0;
  const std::size_t n = grp.tokens.size();
  for (std::size_t i = 0; i < n; ++i) {
    record += grp.tokens[i].text;
    const bool last = i + 1 == n;
    // Blanks alone would make a null value vanish. The tokens "1.5", empty, "2.5" need a comma on
    // both sides of the gap, and so come out with two commas between the numbers.
    const bool comma = !last && (grp.tokens[i].text.empty() || grp.tokens[i + 1].text.empty());
    record += comma ? " , " : " ";
    if (last && grp.tokens[i].text.empty() && !grp.slash) record += ",";
    if (last && grp.slash) record += "/ rest of the record is ignored";
    // Counts tokens, not boxes, so "3*1.5" takes one place. There is no break after the last
    // token, as the record below the loop is still to be written.
    if (++on_record == per_record && !last) {
      g.out.record(record);
      record.clear();
      on_record = 0;
      if (g.opts.blank_records && g.rng.one_in(20)) blank_record(g);
    }
  }
  g.out.record(record);
}

void value_group(generator& g, bool sediment, int slot) {
  group grp{sediment, slot, sediment ? sediment_boxes : water_boxes, group_table(g, sediment, slot),
            {},       false};
  choose_tokens(g, grp);
  const int per_record = sediment ? g.opts.sediment_per_record : g.opts.water_per_record;
  // The generate functions do not check the options' ranges. A count of 0 would never equal
  // on_record and would put the whole group on one record.
  write_tokens(g, grp, per_record < 1 ? 1 : per_record);
}

void variable_groups(generator& g) {
  for (int slot : water_slots) {
    group_heading(g, false, slot);
    value_group(g, false, slot);
  }
  for (int slot = 1; slot <= sediment_slots; ++slot) {
    group_heading(g, true, slot);
    value_group(g, true, slot);
  }
}

void snapshot_block(generator& g) {
  for (int r = 1; r <= 9; ++r) single_item(g, numbered(" block head record ", r));
  day_records(g);
  for (int r = 1; r <= 3; ++r) single_item(g, numbered(" block middle record ", r));
  variable_groups(g);
  // The sink gets the live tables, which the next block overwrites, so it must copy what it wants
  // to keep.
  if (g.sink) g.sink(g.values);
}

void tail(generator& g) {
  for (int r = 1; r <= g.opts.tail_records; ++r) g.out.record(numbered(" end of run record ", r));
  for (int r = 0; r < g.opts.tail_blank_records; ++r) blank_record(g);
}

bool more_blocks(const generator& g) {
  // A target size takes precedence over the block count. It is tested only between blocks, so the
  // last block may run past it, and the tail comes on top.
  if (g.opts.target_bytes > 0) return g.out.total < g.opts.target_bytes;
  return g.block < g.opts.blocks;
}

void run(generator& g) {
  g.out.line_end = g.opts.crlf ? "\r\n" : "\n";
  preamble(g);
  for (; more_blocks(g); ++g.block) snapshot_block(g);
  tail(g);
}

}  // namespace

std::string generate(const options& opts, const std::vector<value_override>& overrides,
                     const block_sink& sink) {
  emitter out;
  generator g{opts, overrides, sink, out, {opts.seed}, {}, 0};
  run(g);
  // The buffer is a member, so returning it without std::move would copy the whole text.
  return std::move(out.buffer);
}

bool generate_file(const std::string& path, const options& opts,
                   const std::vector<value_override>& overrides, const block_sink& sink,
                   std::uint64_t* bytes) {
  emitter out;
  // Binary mode keeps the C library from translating line ends, so line_end alone decides them. An
  // existing file is truncated.
  out.file = std::fopen(path.c_str(), "wb");
  if (out.file == nullptr) return false;
  out.buffer.reserve(2u << 20);
  generator g{opts, overrides, sink, out, {opts.seed}, {}, 0};
  run(g);
  // Writes what is left below the flush limit; it must come before fclose.
  out.flush();
  // Closing can itself report a failed write, so its result counts too. After a failure the
  // incomplete file stays in place.
  const bool closed = std::fclose(out.file) == 0;
  if (bytes != nullptr) *bytes = out.total;
  return closed && !out.failed;
}

snapshot generate_snapshot(const options& opts, const std::vector<value_override>& overrides) {
  snapshot result;
  // The sink runs only inside generate, while `result` is alive, and push_back copies the tables
  // of each block.
  result.text =
      generate(opts, overrides, [&result](const block_values& v) { result.blocks.push_back(v); });
  return result;
}

}  // namespace corvex::snapgen
