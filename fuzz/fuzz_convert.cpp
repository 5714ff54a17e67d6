// convert_real on texts of its grammar, against the exact reference; then the
// digit generators on the value it gave.
//
// The input bytes are mapped onto the grammar: the first byte chooses the
// sign (none, plus or minus); then each byte is a mantissa digit, the period
// (once), or, for E e D d Q q + -, the start of the exponent, whose letter
// may be followed by a sign; every later byte is an exponent digit. Bytes
// that fit none of these stand for the digit (byte mod 10).
#include <cstdint>
#include <string>

#include "fuzz/numconv_checks.h"

namespace {

char as_digit(std::uint8_t b) {
  return b >= '0' && b <= '9' ? static_cast<char>(b) : static_cast<char>('0' + b % 10);
}

bool starts_exponent(std::uint8_t b) {
  return std::string("EeDdQq+-").find(static_cast<char>(b)) != std::string::npos && b != 0;
}

std::string grammar_text(const std::uint8_t* data, std::size_t size) {
  std::string text;
  std::size_t i = 0;
  if (size > 0) {
    const int sign = data[i++] % 3;
    if (sign == 1) text.push_back('+');
    if (sign == 2) text.push_back('-');
  }
  bool period = false;
  for (; i < size && !starts_exponent(data[i]); ++i) {
    if (data[i] == '.' && !period) {
      period = true;
      text.push_back('.');
    } else {
      text.push_back(as_digit(data[i]));
    }
  }
  if (i == size) return text;
  const char marker = static_cast<char>(data[i++]);
  text.push_back(marker);
  if (marker != '+' && marker != '-' && i < size && (data[i] == '+' || data[i] == '-'))
    text.push_back(static_cast<char>(data[i++]));
  for (; i < size; ++i) text.push_back(as_digit(data[i]));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;
  const std::uint32_t bits = corvex::fuzz::check_convert(grammar_text(data, size));
  corvex::fuzz::check_digits(bits);
  return 0;
}
