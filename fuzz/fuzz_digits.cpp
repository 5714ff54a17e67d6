// The digit generators on every kind of binary32 value: the input's first four
// bytes are the bit pattern (little-endian; shorter inputs are padded with
// zero bytes).
#include <cstdint>

#include "fuzz/numconv_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4) return -1;
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < size; ++i) bits |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  corvex::fuzz::check_digits(bits);
  return 0;
}
