/*
 * Turns a job's snapshot path and a slot's kind and number into the wording used in messages and
 * output names.
 */
#include "export/job.h"

namespace corvex {

std::string snapshot_display_name(const export_job& job) {
  return job.snapshot == "-" ? "<stdin>" : job.snapshot;
}

const char* kind_phrase(group_kind kind) {
  return kind == KIND_WATER ? "water-column" : "sediment";
}

const char* kind_word(group_kind kind) {
  return kind == KIND_WATER ? "water" : "sediment";
}

std::string slot_stem(group_kind kind, int slot) {
  // Slots below ten get a zero, giving two digits.
  return std::string(kind_word(kind)) + (slot < 10 ? "_0" : "_") + std::to_string(slot);
}

}  // namespace corvex
