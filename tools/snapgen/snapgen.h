// The snapshot generator: conforming snapshot files ("kpr_snp.opt") for tests,
// benchmarks and the bundled example, deterministic for a seed.
//
// A file is the 326-record preamble, the snapshot blocks and an optional tail.
// Each block holds 9 head records, the two day records (the day right-aligned
// in columns 26 to 33 with its point), 3 middle records, the 28 water-column
// groups and the 20 sediment groups, each group two records of any text, the
// name record and its values. Blank records go only where the reads pass over
// them: before single-item reads and before value reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvex::snapgen {

inline constexpr int preamble_records = 326;
inline constexpr int slot_count = 36;      // extent of the value tables in slots
inline constexpr int water_boxes = 30;     // values per water-column group
inline constexpr int sediment_boxes = 10;  // values per sediment group
inline constexpr int sediment_slots = 20;  // sediment groups per block
inline constexpr int water_groups = 28;    // water-column groups per block

// The water-column slots that every block fills, in file order.
inline constexpr int water_slots[water_groups] = {1,  2,  3,  4,  5,  6,  9,  11, 12, 13,
                                                  14, 16, 18, 19, 20, 21, 23, 24, 25, 26,
                                                  27, 30, 31, 32, 33, 34, 35, 36};

// How the generated values are written.
enum class value_style {
  fixed,        // 12.3456
  exponent,     // 1.2345E-03, with every exponent letter E e D d
  negative,     // -12.3456
  long_digits,  // 20 to 40 significant digits
  mix,          // each value any of the above, or an integer such as 7
  realistic,    // 4 to 8 significant digits, fixed (0.012345) or exponent (1.2345E-03),
                // one in five negative: what a model run writes
};

struct options {
  std::uint64_t seed = 1;
  int blocks = 3;                  // snapshot blocks, when target_bytes is 0
  std::uint64_t target_bytes = 0;  // nonzero: blocks until the file reaches about this size
  int water_per_record = 10;       // values per record in a water-column group (1 to 30)
  int sediment_per_record = 10;    // values per record in a sediment group (1 to 10)
  value_style style = value_style::fixed;
  bool blank_records = false;  // blank records before some single-item and value reads
  bool quoted_items = false;   // quoted head tokens that run over two records
  bool list_forms = false;     // repeat counts, null values and slashes in value reads
  bool crlf = true;            // CR LF line ends; false: LF alone
  int tail_records = 0;        // non-blank records after the last block
  int tail_blank_records = 0;  // blank records after those
  int first_day_tenths = 10;   // the first block's day, in tenths (1.0)
  int day_step_tenths = 5;     // the day advances by this many tenths per block
};

// Where a value's text is chosen by the caller instead of the generator.
struct value_override {
  int block;         // 0-based block, or -1 for every block
  bool sediment;     // false: water-column group
  int slot;          // 1-based slot
  int box;           // 1-based box
  std::string text;  // the value exactly as written; must be a plain number
};

// The values that the reads of one block leave in the tables, as the program
// sees them after the block: elements of slots or boxes that no read filled
// keep their earlier value (zero at the start).
struct block_values {
  float day = 0.0f;
  float water[slot_count][water_boxes] = {};        // [slot - 1][box - 1]
  float sediment[slot_count][sediment_boxes] = {};  // [slot - 1][box - 1]
};

// Receives each block's values as soon as the block is written.
using block_sink = std::function<void(const block_values&)>;

// Generates the whole file into a string.
std::string generate(const options& opts, const std::vector<value_override>& overrides = {},
                     const block_sink& sink = nullptr);

// Generates into `path`; false when the file cannot be written. `bytes` out:
// the size of the file.
bool generate_file(const std::string& path, const options& opts,
                   const std::vector<value_override>& overrides = {},
                   const block_sink& sink = nullptr, std::uint64_t* bytes = nullptr);

// Convenience for tests: the file and every block's values.
struct snapshot {
  std::string text;
  std::vector<block_values> blocks;
};
snapshot generate_snapshot(const options& opts, const std::vector<value_override>& overrides = {});

}  // namespace corvex::snapgen
