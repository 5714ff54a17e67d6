#include "export/plot.h"

#include <charconv>

#include "export/output.h"
#include "export/report.h"
#include "export/series_reduce.h"
#include "export/slot_list.h"
#include "export/svg_chart.h"
#include "numconv/shortest_text.h"

namespace corvex {

namespace {

struct plot_state {
  group_kind kind;
  int slot;
  std::vector<int> boxes;     // ascending
  std::vector<float> values;  // of the block just read, one per box
  output_file* out;
  series_set set;
  std::string title;  // --title, or "" for the variable's name
  std::string file_name;
};
plot_state plot;

group_kind plot_kind(const export_job& job) {
  return job.water_lists.empty() ? KIND_SEDIMENT : KIND_WATER;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A box number of `kind` written as digits alone; 0 when it is not one.
int box_number(const std::string& text, group_kind kind) {
  int box = 0;
  const char* end = text.data() + text.size();
  const auto [rest, ec] = std::from_chars(text.data(), end, box);
  if (text.empty() || text[0] < '0' || text[0] > '9' || ec != std::errc() || rest != end) return 0;
  return box >= 1 && box <= boxes_of(kind) ? box : 0;
}

[[noreturn]] void bad_box(const std::string& item, group_kind kind) {
  fail_usage("bad box " + quoted(item) + " in --boxes: the " + kind_phrase(kind) +
             " boxes are 1 to " + std::to_string(boxes_of(kind)) + ", as numbers and ranges a-b");
}

// Marks the boxes of one item of a --boxes list: a number, a range a-b or "all".
void mark_boxes(const std::string& item, group_kind kind, bool* chosen) {
  if (item == "all") {
    for (int box = 1; box <= boxes_of(kind); ++box) chosen[box] = true;
    return;
  }
  const std::size_t dash = item.find('-');
  const int first = box_number(trimmed(item.substr(0, dash)), kind);
  const int last =
      dash == std::string::npos ? first : box_number(trimmed(item.substr(dash + 1)), kind);
  if (first == 0 || last == 0 || first > last) bad_box(item, kind);
  for (int box = first; box <= last; ++box) chosen[box] = true;
}

// The boxes the --boxes lists name, ascending; every box without them.
std::vector<int> chosen_boxes(const export_job& job, group_kind kind) {
  bool chosen[box_count + 1] = {};
  if (job.boxes.empty()) mark_boxes("all", kind, chosen);
  for (const std::string& list : job.boxes) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = list.find(',', start);
      const std::size_t end = comma == std::string::npos ? list.size() : comma;
      mark_boxes(trimmed(list.substr(start, end - start)), kind, chosen);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  std::vector<int> boxes;
  for (int box = 1; box <= boxes_of(kind); ++box)
    if (chosen[box]) boxes.push_back(box);
  return boxes;
}

std::string number_text(float value) {
  char text[shortest_text_size];
  shortest_text(value, text);
  return text;
}

std::string slot_phrase() {
  return std::string(kind_phrase(plot.kind)) + " slot " + std::to_string(plot.slot);
}

// What the chart says of its data beside the lines: why it may look empty or flat.
std::string data_note(const series_set& set) {
  if (set.days == 0) return "the snapshot file has no complete block: nothing to draw";
  if (!set.any_value) return "no finite value to draw";
  std::string note;
  const auto add = [&note](const std::string& part) { note += (note.empty() ? "" : "; ") + part; };
  if (set.min_day == set.max_day) add("a single day, " + number_text(set.min_day));
  if (set.min_value == set.max_value) add("every value is " + number_text(set.min_value));
  if (set.non_finite > 0) {
    add(std::to_string(set.non_finite) + " non-finite value" + (set.non_finite == 1 ? "" : "s") +
        " (Inf, NaN) break the lines");
  }
  return note;
}

chart_labels plot_labels() {
  const std::string name =
      group_name_read(plot.kind, plot.slot) ? group_name(plot.kind, plot.slot) : slot_phrase();
  chart_labels labels;
  labels.title = plot.title.empty() ? name : plot.title;
  labels.subtitle = name + ", " + slot_phrase() + ", from " + plot.file_name;
  labels.note = data_note(plot.set);
  for (int box : plot.boxes) labels.line_names.push_back("box " + std::to_string(box));
  return labels;
}

}  // namespace

void plot_check(const export_job& job) {
  if (job.water_lists.empty() == job.sediment_lists.empty()) {
    fail_usage(
        "plot draws one variable: choose it with -w (water column) or -s (sediment), not both");
  }
  const group_kind kind = plot_kind(job);
  const std::string& list = (kind == KIND_WATER ? job.water_lists : job.sediment_lists).front();
  const std::vector<slot_item> items = parse_slot_lists({list}, kind);
  if (items.size() != 1 || items[0].form == slot_item::RANGE || items[0].form == slot_item::ALL) {
    fail_usage("plot draws one variable: give one slot number or name, not " + quoted(list));
  }
  chosen_boxes(job, kind);
}

void plot_begin(const export_job& job) {
  plot.kind = plot_kind(job);
  for (int slot = 1; slot <= slot_count; ++slot)
    if (job.chosen[plot.kind][slot]) plot.slot = slot;
  plot.boxes = chosen_boxes(job, plot.kind);
  plot.values.assign(plot.boxes.size(), 0.0f);
  series_start(plot.set, static_cast<int>(plot.boxes.size()));
  plot.title = job.title;
  plot.file_name = snapshot_display_name(job);
  const std::string path =
      job.output.empty() ? slot_stem(plot.kind, plot.slot) + ".svg" : job.output;
  plot.out = create_output(path);
}

void plot_block() {
  const float* table = plot.kind == KIND_WATER ? water_table : sediment_table;
  for (std::size_t i = 0; i < plot.boxes.size(); ++i) {
    plot.values[i] = table[table_index(plot.slot, plot.boxes[i])];
  }
  series_add(plot.set, day, plot.values.data());
}

void plot_finish() {
  write_svg_chart(plot.out, plot_labels(), plot.set);
}

}  // namespace corvex
