// A block's values as the commands see them: through a window on the value
// tables, and through a copy that keeps them while the tables take the next
// block.
#include <gtest/gtest.h>

#include "export/block.h"
#include "extract/tables.h"
#include "tests/support/case_name.h"

namespace corvex {
namespace {

// A value that names its place, different for every block, kind, slot and box.
float marked(int block, group_kind kind, int slot, int box) {
  return static_cast<float>(block * 100000 + kind * 10000 + slot * 100 + box);
}

// The tables as the walk leaves them after `block`: slot s, box b at
// [slot - 1 + 36 * (box - 1)], every slot filled.
void fill_tables(int block) {
  day = 0.5f + static_cast<float>(block);
  for (int slot = 1; slot <= slot_count; ++slot) {
    for (int box = 1; box <= box_count; ++box) {
      water_table[(slot - 1) + slot_count * (box - 1)] = marked(block, KIND_WATER, slot, box);
      sediment_table[(slot - 1) + slot_count * (box - 1)] = marked(block, KIND_SEDIMENT, slot, box);
    }
  }
}

void expect_block(const block_view& view, int block, const selection& chosen) {
  EXPECT_EQ(view.day(), 0.5f + static_cast<float>(block));
  for (const variable_id& v : chosen.variables())
    for (int box = 1; box <= boxes_of(v.kind); ++box)
      ASSERT_EQ(view.value(v.kind, v.slot, box), marked(block, v.kind, v.slot, box))
          << "kind " << v.kind << ", slot " << v.slot << ", box " << box;
}

struct block_case {
  const char* name;
  std::vector<variable_id> chosen;
};

void PrintTo(const block_case& c, std::ostream* os) {
  *os << c.name;
}

class block_views : public ::testing::TestWithParam<block_case> {};

TEST_P(block_views, WindowAndCopyGiveTheBlocksValues) {
  selection chosen;
  for (const variable_id& v : GetParam().chosen) chosen.choose(v.kind, v.slot);
  block_copy copy(chosen);

  fill_tables(1);
  const block_view window = block_in_tables(2, 7);
  EXPECT_EQ(window.run(), 2);
  EXPECT_EQ(window.number(), 7);
  expect_block(window, 1, chosen);
  copy.take(window);

  // The walk reads the next block: the window shows it, the copy keeps the first.
  fill_tables(2);
  expect_block(block_in_tables(2, 8), 2, chosen);
  const block_view kept = copy.view();
  EXPECT_EQ(kept.run(), 2);
  EXPECT_EQ(kept.number(), 7);
  expect_block(kept, 1, chosen);

  // A copy takes a copy's view as it takes a window.
  block_copy again(chosen);
  again.take(kept);
  expect_block(again.view(), 1, chosen);
}

INSTANTIATE_TEST_SUITE_P(Selections, block_views,
                         ::testing::Values(block_case{"one_water_slot", {{KIND_WATER, 4}}},
                                           block_case{"one_sediment_slot", {{KIND_SEDIMENT, 20}}},
                                           block_case{"first_and_last_slots_of_both_kinds",
                                                      {{KIND_WATER, 1},
                                                       {KIND_WATER, 36},
                                                       {KIND_SEDIMENT, 1},
                                                       {KIND_SEDIMENT, 20}}},
                                           block_case{"scattered",
                                                      {{KIND_WATER, 9},
                                                       {KIND_WATER, 16},
                                                       {KIND_WATER, 30},
                                                       {KIND_SEDIMENT, 3},
                                                       {KIND_SEDIMENT, 11}}}),
                         support::case_name{});

}  // namespace
}  // namespace corvex
