#include "export/names.h"

#include "export/csv_field.h"
#include "export/report.h"
#include "platform/platform.h"

namespace corvex {

namespace {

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

std::string names_text(bool as_csv) {
  std::string text = as_csv ? "kind,slot,name\n" : "kind      slot  name\n";
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT}) {
    for (int slot = 1; slot <= slot_count; ++slot) {
      if (!filled_slot(kind, slot)) continue;
      const std::string name = group_name(kind, slot);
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

}  // namespace

void print_names(const export_job& job, bool any_block) {
  if (!any_block) {
    warn("the snapshot file " + quoted(snapshot_display_name(job)) +
         " has no block, so its variables have no names");
  }
  write_stdout(names_text(job.names_csv));
}

}  // namespace corvex
