// The names command: every slot that the blocks fill, with the name its group
// carries in the first block.
#include <CLI/CLI.hpp>

#include "export/command_line.h"
#include "export/csv_field.h"
#include "export/report.h"
#include "platform/platform.h"

namespace corvex {

namespace {

// Messages quote with corvex::quoted: the argument parser's headers bring in
// std::quoted, which a plain call on a std::string would find too.

void write_stdout(const std::string& text) {
  const os_handle out = os_std_handle(OS_STDOUT);
  std::size_t done = 0;
  while (done < text.size()) {
    const std::int64_t count = os_write(out, text.data() + done, text.size() - done);
    if (count <= 0) fail(EXPORT_FILE, "cannot write to standard output: " + os_failure_text());
    done += static_cast<std::size_t>(count);
  }
}

std::string padded(const std::string& text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

std::string right_aligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string names_text(const variable_names& names, bool as_csv) {
  std::string text = as_csv ? "kind,slot,name\n" : "kind      slot  name\n";
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT}) {
    for (int slot = 1; slot <= slot_count; ++slot) {
      if (!filled_slot(kind, slot)) continue;
      const std::string& name = names.of(kind, slot);
      if (as_csv) {
        text += std::string(kind_word(kind)) + "," + std::to_string(slot) + "," + csv_field(name) +
                "\n";
      } else {
        text += padded(kind_word(kind), 8) + right_aligned(std::to_string(slot), 6) + "  " + name +
                "\n";
      }
    }
  }
  return text;
}

// Writes the slots and names to standard output: an aligned table, or CSV
// with --csv. A file without blocks gives empty names, and a warning.
class names_export final : public export_command {
 public:
  void define(CLI::App& command, export_job& job) override {
    command.add_flag("--csv", as_csv_, "write CSV (kind,slot,name) instead of a table");
    add_snapshot(command, job);
  }

  bool reads_blocks() const override { return false; }

  void begin(const export_start& start) override { run_ = start.runs.front(); }

  void block(const block_view&) override {}

  void finish() override {
    if (!run_.any_block) {
      warn("the snapshot file " + corvex::quoted(run_.file_name) +
           " has no block, so its variables have no names");
    }
    write_stdout(names_text(run_.names, as_csv_));
  }

 private:
  bool as_csv_ = false;
  run_info run_;
};

std::unique_ptr<export_command> make() {
  return std::make_unique<names_export>();
}

}  // namespace

extern const command_entry names_command;
const command_entry names_command = {"names",
                                     "list every variable of the file: kind, slot and name", make};

}  // namespace corvex
