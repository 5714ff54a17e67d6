#include "export/job.h"

namespace corvex {

std::string snapshot_display_name(const export_job& job) {
  return job.snapshot == "-" ? "<stdin>" : job.snapshot;
}

std::string group_name(group_kind kind, int slot) {
  const char* name = group_names[kind][slot];
  std::size_t length = name_length;
  // A group never read (a file without blocks) holds NUL bytes: no name.
  while (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\0')) --length;
  return std::string(name, length);
}

bool group_name_read(group_kind kind, int slot) {
  return group_names[kind][slot][0] != '\0';
}

const char* kind_phrase(group_kind kind) {
  return kind == KIND_WATER ? "water-column" : "sediment";
}

const char* kind_word(group_kind kind) {
  return kind == KIND_WATER ? "water" : "sediment";
}

std::string slot_stem(group_kind kind, int slot) {
  return std::string(kind_word(kind)) + (slot < 10 ? "_0" : "_") + std::to_string(slot);
}

}  // namespace corvex
