#include "numconv/digits.h"

#include "diag/diag.h"
#include "numconv/digits_big.h"
#include "numconv/digits_fast.h"
#include "numconv/digits_shortest.h"
#include "numconv/digits_text.h"
#include "numconv/digits_unpack.h"

namespace corvex {

// The fixed-point and exponent generators take the 128-bit method when the
// value's set-up fits and the big-natural method otherwise; both give the same
// digits. Shortest digits come from one scaling, which covers every value.

int format_f(char* buffer, const void* value, int kind, int d, int w) {
  unpacked_real u;
  unpack_real(value, kind, u);
  if (d < 0) internal_error("format_f(): Bad digit count");
  if (u.zero) return write_zeros(buffer, d + 1), 0;
  const int result = format_f_fast(buffer, u, d, w);
  return result >= 0 ? result : format_f_big(buffer, u, d, w);
}

int format_fixed(char mode, char* buffer, const void* value, int kind, int d, int* exponent) {
  unpacked_real u;
  unpack_real(value, kind, u);
  if (mode != 'E') internal_error("format_fixed(): Bad mode");
  if (d <= 0) return 1;
  if (u.zero) {
    write_zeros(buffer, d);
    *exponent = -1;
    return 0;
  }
  const int result = format_fixed_fast(buffer, u, d, exponent);
  return result >= 0 ? result : format_fixed_big(buffer, u, d, exponent);
}

int format_free(char* buffer, const void* value, int kind) {
  unpacked_real u;
  unpack_real(value, kind, u);
  if (u.zero) {
    buffer[0] = '0';
    buffer[1] = '\0';
    return 0;
  }
  return write_free_digits(buffer, shortest_decimal_of(u.bits, TIE_TO_LARGER));
}

}  // namespace corvex
