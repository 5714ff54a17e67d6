// The plot command: one variable as a line chart in an SVG file, a line per
// box, gathered in the same single pass as the other outputs.
#include <CLI/CLI.hpp>
#include <charconv>

#include "export/command_line.h"
#include "export/output.h"
#include "export/report.h"
#include "export/series_reduce.h"
#include "export/slot_list.h"
#include "export/svg_chart.h"
#include "numconv/shortest_text.h"

namespace corvex {

namespace {

// Messages quote with corvex::quoted: the argument parser's headers bring in
// std::quoted, which a plain call on a std::string would find too.

// The plot's own options; -w or -s are the job's.
struct plot_options {
  std::vector<std::string> boxes;  // --boxes lists
  std::string title;               // --title, or "" for the variable's name
  std::string output;              // -o, or "" for the default file name
};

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
  fail_usage("bad box " + corvex::quoted(item) + " in --boxes: the " + kind_phrase(kind) +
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
std::vector<int> chosen_boxes(const std::vector<std::string>& lists, group_kind kind) {
  bool chosen[box_count + 1] = {};
  if (lists.empty()) mark_boxes("all", kind, chosen);
  for (const std::string& list : lists) {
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

class plot_export final : public export_command {
 public:
  void define(CLI::App& command, export_job& job) override {
    add_one_slot(command, job);
    command
        .add_option("-o,--output", options_.output,
                    "the SVG file (default water_NN.svg or sediment_NN.svg)")
        ->type_name("FILE");
    command
        .add_option("--boxes", options_.boxes,
                    "the boxes to draw: numbers and ranges a-b (default all)")
        ->type_name("LIST")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command
        .add_option("--title", options_.title, "the chart's title (default the variable's name)")
        ->type_name("TEXT");
    add_allow_truncated(command, job);
    add_snapshot(command, job);
  }

  // Exactly one of -w and -s, each naming one slot, and the --boxes lists;
  // a bad one is a usage error.
  void check(const export_job& job) override {
    if (job.water_lists.empty() == job.sediment_lists.empty()) {
      fail_usage(
          "plot draws one variable: choose it with -w (water column) or -s (sediment), not both");
    }
    const group_kind kind = plot_kind(job);
    const std::string& list = (kind == KIND_WATER ? job.water_lists : job.sediment_lists).front();
    const std::vector<slot_item> items = parse_slot_lists({list}, kind);
    if (items.size() != 1 || items[0].form == slot_item::RANGE || items[0].form == slot_item::ALL) {
      fail_usage("plot draws one variable: give one slot number or name, not " +
                 corvex::quoted(list));
    }
    kind_ = kind;
    boxes_ = chosen_boxes(options_.boxes, kind);
  }

  // Creates the SVG file of the one chosen variable.
  void begin(const export_start& start) override {
    for (int slot : start.chosen.slots(kind_)) slot_ = slot;
    values_.assign(boxes_.size(), 0.0f);
    series_start(set_, static_cast<int>(boxes_.size()));
    const run_info& run = start.runs.front();
    file_name_ = run.file_name;
    name_ = run.names.read(kind_, slot_) ? run.names.of(kind_, slot_) : slot_phrase();
    const std::string path =
        options_.output.empty() ? slot_stem(kind_, slot_) + ".svg" : options_.output;
    out_ = create_output(path);
  }

  // Adds the day and the chosen boxes' values.
  void block(const block_view& block) override {
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      values_[i] = block.value(kind_, slot_, boxes_[i]);
    series_add(set_, block.day(), values_.data());
  }

  // Writes the chart; the file takes its name with the other outputs.
  void finish() override { write_svg_chart(out_, labels(), set_); }

 private:
  std::string slot_phrase() const {
    return std::string(kind_phrase(kind_)) + " slot " + std::to_string(slot_);
  }

  chart_labels labels() const {
    chart_labels labels;
    labels.title = options_.title.empty() ? name_ : options_.title;
    labels.subtitle = name_ + ", " + slot_phrase() + ", from " + file_name_;
    labels.note = data_note(set_);
    for (int box : boxes_) labels.line_names.push_back("box " + std::to_string(box));
    return labels;
  }

  plot_options options_;
  group_kind kind_ = KIND_WATER;
  int slot_ = 0;
  std::vector<int> boxes_;     // ascending
  std::vector<float> values_;  // of the block at hand, one per box
  output_file* out_ = nullptr;
  series_set set_;
  std::string name_;  // the variable's name, or its kind and slot when the file gives none
  std::string file_name_;
};

std::unique_ptr<export_command> make() {
  return std::make_unique<plot_export>();
}

}  // namespace

extern const command_entry plot_command;
const command_entry plot_command = {
    "plot", "draw one variable as an SVG line chart: day across, a line per box", make};

}  // namespace corvex
