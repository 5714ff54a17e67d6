// A text as one field of a CSV record (RFC 4180).
#pragma once

#include <string>

namespace corvex {

// The text itself, or, when it holds a comma, a quote or a line break, the
// text between quotes with each quote doubled.
std::string csv_field(const std::string& text);

}  // namespace corvex
