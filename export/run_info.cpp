#include "export/run_info.h"

namespace corvex {

variable_names variable_names::taken_by_walk() {
  variable_names taken;
  for (group_kind kind : {KIND_WATER, KIND_SEDIMENT}) {
    for (int slot = 1; slot <= slot_count; ++slot) {
      const char* name = group_names[kind][slot];
      std::size_t length = name_length;
      // A group never read holds NUL bytes: no name.
      while (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\0')) --length;
      taken.names_[kind][slot].assign(name, length);
      taken.read_[kind][slot] = name[0] != '\0';
    }
  }
  return taken;
}

}  // namespace corvex
