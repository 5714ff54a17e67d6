#include "export/netcdf.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "export/netcdf_file.h"
#include "export/output.h"
#include "export/report.h"

namespace corvex {

namespace {

// Blocks per chunk along time; the values of as many blocks are buffered per
// variable before they are handed to the library.
constexpr std::size_t time_chunk = 1024;

struct netcdf_series {
  group_kind kind;
  int slot;
  int id;
  std::vector<float> rows;  // the buffered blocks, a row of boxes each
};

struct netcdf_state {
  output_file* out;
  int time_id;
  std::vector<netcdf_series> series;  // water-column slots ascending, then sediment
  std::vector<float> days;            // the buffered blocks' days
  std::size_t written;                // blocks already in the file
  std::size_t buffered;               // blocks in the buffers
};
netcdf_state file;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

const char* box_dimension(group_kind kind) {
  return kind == KIND_WATER ? "water_box" : "sediment_box";
}

bool any_chosen(const export_job& job, group_kind kind) {
  for (int slot = 1; slot <= slot_count; ++slot)
    if (job.chosen[kind][slot]) return true;
  return false;
}

// A name no other variable or dimension has: the plain one, else with its
// kind and slot, else with a count.
std::string unique_name(const std::string& wanted, group_kind kind, int slot,
                        std::set<std::string>& taken) {
  std::string name = wanted.empty() ? slot_stem(kind, slot) : wanted;
  if (taken.count(name) > 0)
    name += "_" + std::string(kind_word(kind)) + "_" + std::to_string(slot);
  const std::string base = name;
  for (int n = 2; taken.count(name) > 0; ++n) name = base + "_" + std::to_string(n);
  taken.insert(name);
  return name;
}

// "YYYY-MM-DDTHH:MM:SSZ: COMMAND", the form of a CF history line.
std::string history_line(const std::string& command_line) {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto today = floor<days>(now);
  const year_month_day date{today};
  const hh_mm_ss time{now - today};
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), long(time.hours().count()),
                long(time.minutes().count()), long(time.seconds().count()));
  return std::string(stamp) + ": " + command_line;
}

bool valid_date(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!is_digit(text[i])) return false;
  const int year = std::stoi(text.substr(0, 4));
  const unsigned month = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
  const unsigned day_of_month = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
  return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{month},
                                     std::chrono::day{day_of_month}}
      .ok();
}

void define_globals(const export_job& job) {
  const std::string source = snapshot_display_name(job);
  netcdf_text_attribute(netcdf_global, "Conventions", "CF-1.8");
  netcdf_text_attribute(netcdf_global, "title", "Box-model water-quality series from " + source);
  netcdf_text_attribute(netcdf_global, "source", source);
  netcdf_text_attribute(netcdf_global, "history", history_line(job.command_line));
}

void define_time(const export_job& job, int time_dim) {
  file.time_id = netcdf_variable("time", NETCDF_FLOAT, 1, &time_dim, time_chunk);
  netcdf_text_attribute(file.time_id, "long_name", "day of the snapshot block");
  if (job.reference_date.empty()) {
    netcdf_text_attribute(file.time_id, "units", "days");
  } else {
    netcdf_text_attribute(file.time_id, "standard_name", "time");
    netcdf_text_attribute(file.time_id, "units", "days since " + job.reference_date);
    netcdf_text_attribute(file.time_id, "calendar", "standard");
  }
  netcdf_text_attribute(file.time_id, "axis", "T");
}

// The box coordinate of `kind`: its dimension and a variable numbering the
// boxes from 1. Returns the dimension's id.
int define_boxes(group_kind kind, std::vector<std::pair<int, int>>& numbered) {
  const int dim = netcdf_dimension(box_dimension(kind), static_cast<std::size_t>(boxes_of(kind)));
  const int id = netcdf_variable(box_dimension(kind), NETCDF_INT, 1, &dim, 0);
  netcdf_text_attribute(id, "long_name", std::string(kind_phrase(kind)) + " box");
  numbered.push_back({id, boxes_of(kind)});
  return dim;
}

void define_series(const export_job& job, group_kind kind, int time_dim, int box_dim,
                   std::set<std::string>& taken) {
  for (int slot = 1; slot <= slot_count; ++slot) {
    if (!job.chosen[kind][slot]) continue;
    const bool named = group_name_read(kind, slot);
    const std::string long_name =
        named ? group_name(kind, slot)
              : std::string(kind_phrase(kind)) + " slot " + std::to_string(slot);
    const std::string name =
        unique_name(named ? netcdf_variable_name(long_name) : "", kind, slot, taken);
    const int dims[2] = {time_dim, box_dim};
    const int id = netcdf_variable(name, NETCDF_FLOAT, 2, dims, time_chunk);
    netcdf_text_attribute(id, "long_name", long_name);
    netcdf_int_attribute(id, "slot", slot);
    netcdf_text_attribute(id, "kind", kind_word(kind));
    // Non-finite values stand for themselves; NaN is what readers take as missing.
    netcdf_float_attribute(id, "_FillValue", std::numeric_limits<float>::quiet_NaN());
    file.series.push_back({kind, slot, id, std::vector<float>(time_chunk * boxes_of(kind))});
  }
}

void write_buffered() {
  if (file.buffered == 0) return;
  netcdf_put_floats(file.time_id, file.written, file.buffered, 1, file.days.data());
  for (const netcdf_series& s : file.series) {
    netcdf_put_floats(s.id, file.written, file.buffered, static_cast<std::size_t>(boxes_of(s.kind)),
                      s.rows.data());
  }
  file.written += file.buffered;
  file.buffered = 0;
}

}  // namespace

std::string netcdf_variable_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (is_letter(c) || is_digit(c)) {
      out += c;
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return !out.empty() && is_digit(out[0]) ? "v_" + out : out;
}

void netcdf_check(const export_job& job) {
  if (!netcdf_supported()) fail(EXPORT_USAGE, "this build has no netCDF support");
  if (!job.reference_date.empty() && !valid_date(job.reference_date)) {
    fail_usage("bad --reference-date " + quoted(job.reference_date) +
               ": give a date as YYYY-MM-DD, such as 2001-01-01");
  }
}

void netcdf_begin(const export_job& job) {
  const std::string path = job.output.empty() ? "series.nc" : job.output;
  file = netcdf_state{};
  file.out = reserve_output(path);
  netcdf_create(file.out->temp_path, path);
  define_globals(job);
  const int time_dim = netcdf_dimension("time", 0);
  std::set<std::string> taken = {"time", "water_box", "sediment_box"};
  define_time(job, time_dim);
  std::vector<std::pair<int, int>> numbered;
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT}) {
    if (any_chosen(job, kind))
      define_series(job, kind, time_dim, define_boxes(kind, numbered), taken);
  }
  netcdf_end_definitions();
  const int numbers[box_count] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
  for (const auto& [id, count] : numbered)
    netcdf_put_ints(id, static_cast<std::size_t>(count), numbers);
  file.days.assign(time_chunk, 0.0f);
  file.written = 0;
  file.buffered = 0;
}

void netcdf_block() {
  file.days[file.buffered] = day;
  for (netcdf_series& s : file.series) {
    const float* table = s.kind == KIND_WATER ? water_table : sediment_table;
    float* row = s.rows.data() + file.buffered * static_cast<std::size_t>(boxes_of(s.kind));
    for (int box = 1; box <= boxes_of(s.kind); ++box)
      row[box - 1] = table[table_index(s.slot, box)];
  }
  if (++file.buffered == time_chunk) write_buffered();
}

void netcdf_finish() {
  write_buffered();
  netcdf_close();
}

}  // namespace corvex
