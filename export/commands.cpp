// The table of commands. Each command's file defines its entry.
#include "export/command.h"

namespace corvex {

extern const command_entry names_command;
extern const command_entry csv_command;
extern const command_entry plot_command;
extern const command_entry netcdf_command;

namespace {

const command_entry* const commands[] = {
    &names_command,
    &csv_command,
    &plot_command,
    &netcdf_command,
};

}  // namespace

std::span<const command_entry* const> export_commands() {
  return commands;
}

}  // namespace corvex
