// The csv command: one file per chosen variable (the day and a column per
// box), or one tidy file with a row per value. Numbers, days included, in
// their shortest text that reads back to the same binary32 value; fields
// quoted where RFC 4180 asks; LF line ends.
#include <CLI/CLI.hpp>
#include <string>

#include "export/command_line.h"
#include "export/csv_field.h"
#include "export/output.h"
#include "numconv/shortest_text.h"

namespace corvex {

namespace {

// One chosen variable and where its rows go.
struct csv_variable {
  group_kind kind;
  int slot;
  output_file* out;
  std::string long_lead;  // long form: ",KIND,SLOT,NAME," after the day of each row
};

std::string in_directory(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  return last == '/' || last == '\\' ? directory + name : directory + "/" + name;
}

void put_number(output_file* out, float value) {
  char* room = output_room(out, shortest_text_size);
  out->used += static_cast<std::size_t>(shortest_text(value, room));
}

void put_wide_row(const csv_variable& v, const block_view& block, const char* day_text,
                  std::size_t day_length) {
  put_bytes(v.out, day_text, day_length);
  for (int box = 1; box <= boxes_of(v.kind); ++box) {
    put_char(v.out, ',');
    put_number(v.out, block.value(v.kind, v.slot, box));
  }
  put_char(v.out, '\n');
}

void put_long_rows(const csv_variable& v, const block_view& block, const char* day_text,
                   std::size_t day_length) {
  for (int box = 1; box <= boxes_of(v.kind); ++box) {
    put_bytes(v.out, day_text, day_length);
    put_text(v.out, v.long_lead);
    char digits[4];
    const int n = box < 10 ? 1 : 2;
    digits[0] = static_cast<char>(box < 10 ? '0' + box : '0' + box / 10);
    digits[1] = static_cast<char>('0' + box % 10);
    digits[n] = ',';
    put_bytes(v.out, digits, static_cast<std::size_t>(n) + 1);
    put_number(v.out, block.value(v.kind, v.slot, box));
    put_char(v.out, '\n');
  }
}

std::string wide_header(group_kind kind) {
  std::string header = "day";
  for (int box = 1; box <= boxes_of(kind); ++box) header += ",box_" + std::to_string(box);
  return header + "\n";
}

class csv_export final : public export_command {
 public:
  void define(CLI::App& command, export_job& job) override {
    add_lists(command, job);
    command
        .add_option("-o,--output", directory_,
                    "directory of the CSV files (default .; made when missing)")
        ->type_name("DIR");
    command.add_flag("--long", long_form_,
                     "one tidy file series.csv: day,kind,slot,name,box,value");
    add_allow_truncated(command, job);
    add_snapshot(command, job);
  }

  // Creates the files of the chosen variables in the output directory and
  // writes their header rows.
  void begin(const export_start& start) override {
    const variable_names& names = start.runs.front().names;
    output_file* long_file = nullptr;
    if (long_form_) {
      long_file = create_output(in_directory(directory_, "series.csv"));
      put_text(long_file, "day,kind,slot,name,box,value\n");
    }
    for (const variable_id& chosen : start.chosen.variables()) {
      const auto [kind, slot] = chosen;
      csv_variable v{kind, slot, long_file,
                     std::string(",") + kind_word(kind) + "," + std::to_string(slot) + "," +
                         csv_field(names.of(kind, slot)) + ","};
      if (!long_form_) {
        v.out = create_output(in_directory(directory_, slot_stem(kind, slot) + ".csv"));
        put_text(v.out, wide_header(kind));
      }
      variables_.push_back(v);
    }
  }

  // Writes the rows of the block.
  void block(const block_view& block) override {
    char day_text[shortest_text_size];
    const auto day_length = static_cast<std::size_t>(shortest_text(block.day(), day_text));
    for (const csv_variable& v : variables_) {
      if (long_form_) {
        put_long_rows(v, block, day_text, day_length);
      } else {
        put_wide_row(v, block, day_text, day_length);
      }
    }
  }

  void finish() override {}

 private:
  std::string directory_;  // -o, "" for the working directory
  bool long_form_ = false;
  // In file order: the water-column slots ascending, then the sediment slots.
  std::vector<csv_variable> variables_;
};

std::unique_ptr<export_command> make() {
  return std::make_unique<csv_export>();
}

}  // namespace

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

extern const command_entry csv_command;
const command_entry csv_command = {"csv", "write the chosen variables as CSV files, in one pass",
                                   make};

}  // namespace corvex
