// One snapshot block as the commands see it: its day and the values of the
// chosen variables by kind, slot and box, from one place. A view is either a
// window on the value tables, where the walk has just read the block, or a
// view of a block_copy, which outlives the next block and may be handed to
// another thread.
#pragma once

#include <cstdint>
#include <vector>

#include "export/selection.h"
#include "extract/walk.h"

namespace corvex {

// Where the values of one kind lie in a block's storage: box b (from 1) of
// slot s at values[column[s] + stride * (b - 1)].
struct value_layout {
  int column[slot_count + 1];  // by slot; -1 for a slot the storage does not hold
  int stride;
};

class block_view {
 public:
  block_view(int run, std::int64_t number, float day, const float* water,
             const value_layout& water_layout, const float* sediment,
             const value_layout& sediment_layout)
      : run_(run),
        number_(number),
        day_(day),
        values_{water, sediment},
        layout_{&water_layout, &sediment_layout} {}

  // The run the block belongs to: its place among the run's snapshot files.
  int run() const { return run_; }
  // The block's place in its file, from 1.
  std::int64_t number() const { return number_; }
  float day() const { return day_; }

  // The value of `box` (from 1) of the chosen variable of `kind` in `slot`.
  float value(group_kind kind, int slot, int box) const {
    const value_layout& layout = *layout_[kind];
    return values_[kind][layout.column[slot] + layout.stride * (box - 1)];
  }

 private:
  int run_;
  std::int64_t number_;
  float day_;
  const float* values_[2];
  const value_layout* layout_[2];
};

// The block that the walk has just read, where it lies: the day and the value
// tables, valid until the walk reads the next block.
block_view block_in_tables(int run, std::int64_t number);

// One block's chosen values, copied. Its storage is sized once for a
// selection; taking a block allocates nothing.
class block_copy {
 public:
  explicit block_copy(const selection& chosen);

  // Copies the day, the place and the chosen values of `block`.
  void take(const block_view& block);

  // A view of the copy, valid while the copy lives and takes no other block.
  block_view view() const;

 private:
  std::vector<int> slots_[2];  // the chosen slots, ascending, side by side in values_
  value_layout layout_[2];
  std::vector<float> values_[2];
  int run_ = 0;
  std::int64_t number_ = 0;
  float day_ = 0.0f;
};

}  // namespace corvex
