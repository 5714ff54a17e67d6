// The netcdf command: the chosen variables in one netCDF-4 file following the
// CF conventions, for the field's own tools. Values are stored as the
// snapshot file gives them, binary32 unchanged; the time axis holds the days.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "export/command_line.h"
#include "export/netcdf_file.h"
#include "export/output.h"
#include "export/report.h"

namespace corvex {

namespace {

// Messages quote with corvex::quoted: the argument parser's headers bring in
// std::quoted, which a plain call on a std::string would find too.

// Blocks per chunk along time; the values of as many blocks are buffered per
// variable before they are handed to the library.
constexpr std::size_t time_chunk = 1024;

struct netcdf_series {
  group_kind kind;
  int slot;
  int id;
  std::vector<float> rows;  // the buffered blocks, a row of boxes each
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

const char* box_dimension(group_kind kind) {
  return kind == KIND_WATER ? "water_box" : "sediment_box";
}

// The variable name that `name` gives: letters and digits kept, every other
// run of characters one underscore, none at either end, "v_" before a leading
// digit; "" when nothing is left.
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

void define_globals(const export_start& start) {
  const std::string& source = start.runs.front().file_name;
  netcdf_text_attribute(netcdf_global, "Conventions", "CF-1.8");
  netcdf_text_attribute(netcdf_global, "title", "Box-model water-quality series from " + source);
  netcdf_text_attribute(netcdf_global, "source", source);
  netcdf_text_attribute(netcdf_global, "history", history_line(start.command_line));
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

class netcdf_export final : public export_command {
 public:
  void define(CLI::App& command, export_job& job) override {
    add_lists(command, job);
    command.add_option("-o,--output", output_, "the netCDF file (default series.nc)")
        ->type_name("FILE");
    command
        .add_option("--reference-date", reference_date_,
                    "the time axis counts days since this date (default: plain days)")
        ->type_name("YYYY-MM-DD");
    add_allow_truncated(command, job);
    add_snapshot(command, job);
  }

  // That this build can write netCDF (status 2 when it cannot) and that a
  // --reference-date is a real date YYYY-MM-DD.
  void check(const export_job&) override {
    if (!netcdf_supported()) fail(EXPORT_USAGE, "this build has no netCDF support");
    if (!reference_date_.empty() && !valid_date(reference_date_)) {
      fail_usage("bad --reference-date " + corvex::quoted(reference_date_) +
                 ": give a date as YYYY-MM-DD, such as 2001-01-01");
    }
  }

  // Creates the file and defines its dimensions, variables and attributes.
  void begin(const export_start& start) override {
    const std::string path = output_.empty() ? "series.nc" : output_;
    out_ = reserve_output(path);
    netcdf_create(out_->temp_path, path);
    define_globals(start);
    const int time_dim = netcdf_dimension("time", 0);
    std::set<std::string> taken = {"time", "water_box", "sediment_box"};
    define_time(time_dim);
    std::vector<std::pair<int, int>> numbered;
    for (group_kind kind : {KIND_WATER, KIND_SEDIMENT}) {
      if (start.chosen.any(kind))
        define_series(start, kind, time_dim, define_boxes(kind, numbered), taken);
    }
    netcdf_end_definitions();
    const int numbers[box_count] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    for (const auto& [id, count] : numbered)
      netcdf_put_ints(id, static_cast<std::size_t>(count), numbers);
    days_.assign(time_chunk, 0.0f);
    written_ = 0;
    buffered_ = 0;
  }

  // Adds the block: its day and the chosen variables' values.
  void block(const block_view& block) override {
    days_[buffered_] = block.day();
    for (netcdf_series& s : series_) {
      float* row = s.rows.data() + buffered_ * static_cast<std::size_t>(boxes_of(s.kind));
      for (int box = 1; box <= boxes_of(s.kind); ++box)
        row[box - 1] = block.value(s.kind, s.slot, box);
    }
    if (++buffered_ == time_chunk) write_buffered();
  }

  // Writes what is still buffered and closes the file; it takes its name
  // with the other outputs.
  void finish() override {
    write_buffered();
    netcdf_close();
  }

 private:
  void define_time(int time_dim) {
    time_id_ = netcdf_variable("time", NETCDF_FLOAT, 1, &time_dim, time_chunk);
    netcdf_text_attribute(time_id_, "long_name", "day of the snapshot block");
    if (reference_date_.empty()) {
      netcdf_text_attribute(time_id_, "units", "days");
    } else {
      netcdf_text_attribute(time_id_, "standard_name", "time");
      netcdf_text_attribute(time_id_, "units", "days since " + reference_date_);
      netcdf_text_attribute(time_id_, "calendar", "standard");
    }
    netcdf_text_attribute(time_id_, "axis", "T");
  }

  void define_series(const export_start& start, group_kind kind, int time_dim, int box_dim,
                     std::set<std::string>& taken) {
    const variable_names& names = start.runs.front().names;
    for (int slot : start.chosen.slots(kind)) {
      const bool named = names.read(kind, slot);
      const std::string long_name =
          named ? names.of(kind, slot)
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
      series_.push_back({kind, slot, id, std::vector<float>(time_chunk * boxes_of(kind))});
    }
  }

  void write_buffered() {
    if (buffered_ == 0) return;
    netcdf_put_floats(time_id_, written_, buffered_, 1, days_.data());
    for (const netcdf_series& s : series_) {
      netcdf_put_floats(s.id, written_, buffered_, static_cast<std::size_t>(boxes_of(s.kind)),
                        s.rows.data());
    }
    written_ += buffered_;
    buffered_ = 0;
  }

  std::string output_;          // -o, or "" for series.nc
  std::string reference_date_;  // --reference-date, or "" for plain days
  output_file* out_ = nullptr;
  int time_id_ = 0;
  std::vector<netcdf_series> series_;  // water-column slots ascending, then sediment
  std::vector<float> days_;            // the buffered blocks' days
  std::size_t written_ = 0;            // blocks already in the file
  std::size_t buffered_ = 0;           // blocks in the buffers
};

std::unique_ptr<export_command> make() {
  return std::make_unique<netcdf_export>();
}

}  // namespace

extern const command_entry netcdf_command;
const command_entry netcdf_command = {
    "netcdf", "write the chosen variables to one netCDF-4 file (CF conventions), in one pass",
    make};

}  // namespace corvex
