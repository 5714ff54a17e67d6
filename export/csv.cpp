#include "export/csv.h"

#include <string>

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

// In file order: the water-column slots ascending, then the sediment slots.
std::vector<csv_variable> variables;
output_file* long_file = nullptr;

std::string in_directory(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  return last == '/' || last == '\\' ? directory + name : directory + "/" + name;
}

void put_number(output_file* out, float value) {
  char* room = output_room(out, shortest_text_size);
  out->used += static_cast<std::size_t>(shortest_text(value, room));
}

void put_wide_row(const csv_variable& v, const char* day_text, std::size_t day_length) {
  const float* table = v.kind == KIND_WATER ? water_table : sediment_table;
  put_bytes(v.out, day_text, day_length);
  for (int box = 1; box <= boxes_of(v.kind); ++box) {
    put_char(v.out, ',');
    put_number(v.out, table[table_index(v.slot, box)]);
  }
  put_char(v.out, '\n');
}

void put_long_rows(const csv_variable& v, const char* day_text, std::size_t day_length) {
  const float* table = v.kind == KIND_WATER ? water_table : sediment_table;
  for (int box = 1; box <= boxes_of(v.kind); ++box) {
    put_bytes(long_file, day_text, day_length);
    put_text(long_file, v.long_lead);
    char digits[4];
    const int n = box < 10 ? 1 : 2;
    digits[0] = static_cast<char>(box < 10 ? '0' + box : '0' + box / 10);
    digits[1] = static_cast<char>('0' + box % 10);
    digits[n] = ',';
    put_bytes(long_file, digits, static_cast<std::size_t>(n) + 1);
    put_number(long_file, table[table_index(v.slot, box)]);
    put_char(long_file, '\n');
  }
}

std::string wide_header(group_kind kind) {
  std::string header = "day";
  for (int box = 1; box <= boxes_of(kind); ++box) header += ",box_" + std::to_string(box);
  return header + "\n";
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

void csv_begin(const export_job& job) {
  variables.clear();
  long_file = nullptr;
  const std::string& directory = job.output;
  if (job.long_form) {
    long_file = create_output(in_directory(directory, "series.csv"));
    put_text(long_file, "day,kind,slot,name,box,value\n");
  }
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT}) {
    for (int slot = 1; slot <= slot_count; ++slot) {
      if (!job.chosen[kind][slot]) continue;
      csv_variable v{kind, slot, long_file,
                     std::string(",") + kind_word(kind) + "," + std::to_string(slot) + "," +
                         csv_field(group_name(kind, slot)) + ","};
      if (!job.long_form) {
        v.out = create_output(in_directory(directory, slot_stem(kind, slot) + ".csv"));
        put_text(v.out, wide_header(kind));
      }
      variables.push_back(v);
    }
  }
}

void csv_block() {
  char day_text[shortest_text_size];
  const auto day_length = static_cast<std::size_t>(shortest_text(day, day_text));
  for (const csv_variable& v : variables) {
    if (long_file != nullptr) {
      put_long_rows(v, day_text, day_length);
    } else {
      put_wide_row(v, day_text, day_length);
    }
  }
}

}  // namespace corvex
