/*
 * Serves one block's values either in place from the value tables or from a packed copy, both read
 * through a block_view. A copy is sized by its constructor, filled by take and read through view.
 */
#include "export/block.h"

#include "extract/tables.h"

namespace corvex {

namespace {

// The value tables hold every slot, slot-fastest (table_index).
constexpr value_layout tables_layout() {
  value_layout layout{};
  layout.column[0] = -1;
  for (int slot = 1; slot <= slot_count; ++slot) layout.column[slot] = table_index(slot, 1);
  layout.stride = table_index(1, 2) - table_index(1, 1);
  return layout;
}

// Needs static storage, because block_view keeps the layout's address.
constexpr value_layout in_tables = tables_layout();

}  // namespace

block_view block_in_tables(int run, std::int64_t number) {
  return block_view(run, number, day, water_table, in_tables, sediment_table, in_tables);
}

block_copy::block_copy(const selection& chosen) {
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT}) {
    slots_[kind] = chosen.slots(kind);
    value_layout& layout = layout_[kind];
    // block_view::value does not test for -1, so only chosen slots may be asked for.
    for (int& column : layout.column) column = -1;
    const int count = static_cast<int>(slots_[kind].size());
    // With slots 3 and 7 chosen, their columns are 0 and 1 and the stride 2, so slot 7 of box 3
    // lies at 1 + 2 * 2 = 5.
    for (int i = 0; i < count; ++i) layout.column[slots_[kind][static_cast<std::size_t>(i)]] = i;
    layout.stride = count;
    values_[kind].assign(static_cast<std::size_t>(count * boxes_of(kind)), 0.0f);
  }
}

void block_copy::take(const block_view& block) {
  run_ = block.run();
  number_ = block.number();
  day_ = block.day();
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT}) {
    const value_layout& layout = layout_[kind];
    for (int slot : slots_[kind])
      for (int box = 1; box <= boxes_of(kind); ++box)
        values_[kind][static_cast<std::size_t>(layout.column[slot] + layout.stride * (box - 1))] =
            block.value(kind, slot, box);
  }
}

// The view holds the day by value but the values by pointer, so a later take changes the values
// under an old view and not its day.
block_view block_copy::view() const {
  return block_view(run_, number_, day_, values_[KIND_WATER].data(), layout_[KIND_WATER],
                    values_[KIND_SEDIMENT].data(), layout_[KIND_SEDIMENT]);
}

}  // namespace corvex
