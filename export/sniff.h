// What a file given as the snapshot file is, when it is not one: told from
// its first bytes, for the message that says the file could not be read.
//
// A compressed file (gzip, zstd, xz, bzip2) is named as such with the pipe
// that reads it; a zip archive, an image, a PDF or a netCDF file is named;
// a file with NUL or other control bytes is not text; text that is one of
// the tables, charts or side files that corvex_series and corvex_export work
// with, or that has no line end, does not look like a snapshot file's
// preamble. For anything else there is nothing to add.
#pragma once

#include <string>
#include <string_view>

namespace corvex {

// The bytes the sniff looks at: the start of the file.
inline constexpr std::size_t sniff_length = 4096;

// The sentence to add to a message about the snapshot file `path` (as the
// user named it; "-" for standard input), told from `head`, its first
// sniff_length bytes (all of a shorter file). `command` is the corvex_export
// command that read it, for the pipe shown ("gzip -dc run.opt.gz |
// corvex_export csv ... -"). Empty when the bytes tell nothing more.
std::string sniff_snapshot(std::string_view head, const std::string& path,
                           const std::string& command);

// The first sniff_length bytes of the file at `path`; false when it cannot
// be read (or is standard input, whose bytes are gone once read).
bool read_file_head(const std::string& path, std::string* head);

}  // namespace corvex
