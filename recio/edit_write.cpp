// The output edits: A right-justifies a text; F and E build a working text of
// sign, digits, point and exponent, then fit it into the field.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "diag/diag.h"
#include "numconv/digits.h"
#include "numconv/digits_text.h"
#include "numconv/digits_unpack.h"
#include "recio/edit.h"
#include "recio/float_flavor.h"
#include "recio/format.h"
#include "recio/statement.h"

namespace corvex {

namespace {

// The working text of F and E lives in a fixed buffer of this size; a text
// that could be longer gets a temporary allocation.
constexpr std::int32_t fixed_text = 4994 + 10;

// Room the working text may need: a sign, at most 40 integer digits (a carry
// included), the point, d digits, the letter, the exponent's sign and at least
// four exponent digits, the NUL, and a margin. It depends on d and e, never on
// the field width: the part of a field beyond the text is only blanks.
std::size_t text_room(const fnode* f) {
  const std::int64_t e = std::max<std::int32_t>(f->exponent_width, 4);
  return static_cast<std::size_t>(static_cast<std::int64_t>(f->digits) + e + 52);
}

char* working_text(char* fixed, const fnode* f) {
  const std::size_t room = text_room(f);
  return room <= static_cast<std::size_t>(fixed_text) ? fixed : static_cast<char*>(get_mem(room));
}

void release_text(char* text, const char* fixed) {
  if (text != fixed) free_mem(text);
}

bool is_sign(char c) {
  return c == '+' || c == '-';
}

// A text width 0 takes exactly the room of its text.
std::int32_t field_width(std::int32_t w, std::int32_t n) {
  return w == 0 ? std::max(n, 0) : w;
}

void put_asterisks(char* field, std::int32_t w) {
  std::memset(field, '*', static_cast<std::size_t>(w));
}

// w - n blanks, then the n characters of the text.
void put_right(char* field, std::int32_t w, const char* text, std::int32_t n) {
  std::memset(field, ' ', static_cast<std::size_t>(w - n));
  std::memcpy(field + (w - n), text, static_cast<std::size_t>(n));
}

// The text without its character at index `drop`, filling w = n - 1 characters.
void put_without(char* field, const char* text, std::int32_t n, std::int32_t drop) {
  std::memcpy(field, text, static_cast<std::size_t>(drop));
  std::memcpy(field + drop, text + drop + 1, static_cast<std::size_t>(n - drop - 1));
}

bool only_zeros(const char* text, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (text[i] != '0') return false;
  }
  return true;
}

// The F text of a finite value: sign, integer digits, point, d fraction
// digits. Its length, or -1 when the digits cannot fit the width.
std::int32_t finite_f_text(char* text, const fnode* f, const void* item, int kind) {
  char* digits = text;
  if (const char sign = calculate_sign(get_sign(item, kind))) *digits++ = sign;
  if (format_f(digits, item, kind, f->digits, f->width) != 0) return -1;
  const std::size_t length = std::strlen(digits);
  const std::size_t d = static_cast<std::size_t>(f->digits);
  std::memmove(digits + length - d + 1, digits + length - d, d + 1);
  digits[length - d] = '.';
  return static_cast<std::int32_t>(digits - text) + static_cast<std::int32_t>(length) + 1;
}

constexpr std::uint64_t small_powers_of_ten[] = {1,      10,      100,      1000,      10000,
                                                 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr std::int32_t small_digits_max = 9;

// The magnitude M * 2^e2 times 10^d rounded to an integer, ties to even; with
// `half_up_below_one` an exact half below one rounds up (the rule of the
// digit generator for F). False when the numbers leave 64 bits: the generator
// then does the work.
[[gnu::always_inline]] inline bool scaled_magnitude(std::uint32_t m, int e2, std::int32_t d,
                                                    bool half_up_below_one, std::uint64_t* q) {
  const std::uint64_t x = std::uint64_t{m} * small_powers_of_ten[d];  // below 2^54
  if (e2 >= 0) {
    if (e2 > 10) return false;
    *q = x << e2;
    return true;
  }
  if (e2 <= -64) return false;
  const int s = -e2;
  const std::uint64_t whole = x >> s;
  const std::uint64_t rest = x & ((std::uint64_t{1} << s) - 1);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  const bool tie_up = (whole & 1) != 0 || (whole == 0 && half_up_below_one);
  *q = whole + ((rest > half || (rest == half && tie_up)) ? 1 : 0);
  return true;
}

// The magnitude M * 2^e2 divided by 10^j rounded to an integer, ties to even;
// false when the numbers leave 64 bits.
bool divided_magnitude(std::uint32_t m, int e2, std::int32_t j, std::uint64_t* q) {
  std::uint64_t a = m;
  std::uint64_t b = small_powers_of_ten[j];  // below 2^30
  if (e2 >= 0) {
    if (e2 > 39) return false;
    a <<= e2;  // below 2^63
  } else {
    if (e2 < -33) return false;
    b <<= -e2;  // below 2^63
  }
  const std::uint64_t whole = a / b;
  const std::uint64_t twice_rest = (a % b) << 1;
  *q = whole + ((twice_rest > b || (twice_rest == b && (whole & 1) != 0)) ? 1 : 0);
  return true;
}

// The digits of E for a normal value through 64-bit integers: its d
// significant digits (1 to 9), rounded to nearest with ties to even, and in
// `exponent` the decimal exponent of the first digit, as the digit generator
// gives them. False when this path does not apply.
bool small_e_digits(char* out, const void* item, std::int32_t d, int* exponent) {
  if (d < 1 || d > small_digits_max) return false;
  unpacked_real u;
  unpack_real(item, 4, u);
  if (u.subnormal) return false;  // zero among them
  int k = decimal_exponent(u);
  const int p = d - 1 - k;  // the magnitude times 10^p lies in [10^(d-1), 10^d)
  std::uint64_t n = 0;
  const bool fits = p >= 0 ? p <= small_digits_max && scaled_magnitude(u.m, u.e2, p, false, &n)
                           : -p <= small_digits_max && divided_magnitude(u.m, u.e2, -p, &n);
  if (!fits) return false;
  if (n == small_powers_of_ten[d]) {
    n = small_powers_of_ten[d - 1];
    ++k;
  }
  for (std::int32_t i = d - 1; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
  out[d] = '\0';
  *exponent = k;
  return true;
}

// The F text of a normal value whose scaled digits fit 64 bits, in a field of
// a given width with at most nine fraction digits: the same text as the digit
// generator's, built from one integer. Its length, or -1 when this path does
// not apply.
std::int32_t small_f_text(char* text, const fnode* f, const void* item) {
  const std::int32_t d = f->digits;
  if (f->width == 0 || d < 0 || d > small_digits_max) return -1;
  const std::uint32_t bits = real_bits(item);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  if (biased == 0 || biased == 0xFF) return -1;
  std::uint64_t q;
  if (!scaled_magnitude((bits & 0x7FFFFF) | 0x800000, static_cast<int>(biased) - 150, d, true,
                        &q)) {
    return -1;
  }
  char digits[32];  // right to left: the fraction, the point, the integer part
  char* p = digits + sizeof digits;
  auto fraction = static_cast<std::uint32_t>(q % small_powers_of_ten[d]);
  std::uint64_t whole = q / small_powers_of_ten[d];
  for (std::int32_t i = 0; i < d; ++i, fraction /= 10) {
    *--p = static_cast<char>('0' + fraction % 10);
  }
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  char* out = text;
  if (const char sign = calculate_sign(static_cast<int>(bits >> 31))) *out++ = sign;
  const auto length = static_cast<std::int32_t>(digits + sizeof digits - p);
  std::memcpy(out, p, static_cast<std::size_t>(length));
  out[length] = '\0';
  return static_cast<std::int32_t>(out - text) + length;
}

// Copies n bytes, n at most 32, by overlapping moves of fixed size: the
// field widths of a format stay the same from item to item, so the branch
// is foreseen, where a library call would cost more than the copy.
inline void copy_short(char* out, const char* from, std::int32_t n) {
  if (n >= 16) {
    std::memcpy(out, from, 16);
    std::memcpy(out + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else {
    for (std::int32_t i = 0; i < n; ++i) out[i] = from[i];
  }
}

// Writes the `count` low decimal digits of n right to left, ending before
// `end`; returns where they start.
inline char* digits_before(char* end, std::uint64_t n, std::int32_t count) {
  for (; count >= 2; count -= 2, n /= 100) {
    end -= 2;
    std::memcpy(end, &digit_pairs[2 * (n % 100)], 2);
  }
  if (count == 1) *--end = static_cast<char>('0' + n % 10);
  return end;
}

// Writes the decimal digits of n (at least one) right to left, ending before
// `end`; returns where they start.
inline char* whole_before(char* end, std::uint64_t n) {
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, &digit_pairs[2 * (n % 100)], 2);
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, &digit_pairs[2 * n], 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// The widest field that write_small_f_field builds in place.
constexpr std::int32_t small_field_max = 32;

// The F field of a binary32 item in one pass, for the fields of the tables:
// a normal value whose scaled digits fit 64 bits, at most nine fraction
// digits, a width of 1 to small_field_max. The field is built right to left
// in a blank-filled buffer and copied to the record: the same bytes that
// small_f_text and fit_f give, the leading zero of a value below one dropped
// when the field is one short, and "-0" dropped from a negative zero result
// that is two short. False, with nothing written, when it does not apply.
bool write_small_f_field(const fnode* f, const void* item) {
  const std::int32_t d = f->digits;
  const std::int32_t w = f->width;
  if (w < 1 || w > small_field_max || d < 0 || d > small_digits_max) return false;
  const std::uint32_t bits = real_bits(item);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  if (biased == 0 || biased == 0xFF) return false;
  std::uint64_t q;
  if (!scaled_magnitude((bits & 0x7FFFFF) | 0x800000, static_cast<int>(biased) - 150, d, true,
                        &q)) {
    return false;
  }
  const std::uint64_t scale = small_powers_of_ten[d];
  const std::uint64_t whole = q / scale;
  const std::uint64_t fraction = q - whole * scale;
  const char sign = calculate_sign(static_cast<int>(bits >> 31));
  // The text: sign, integer digits (at least one), point, d fraction digits,
  // ending at `end`; the field is its last w bytes. write_below_1e9 writes
  // nine bytes from the first integer digit on: up to seven of them may fall
  // after `end`, into the room kept there.
  constexpr int room_after = 8;
  char text[2 * small_field_max + 8 + room_after];
  std::memset(text, ' ', sizeof text);
  char* const end = text + sizeof text - room_after;
  char* const point = end - d - 1;
  char* p;
  if (whole < 1000000000) {
    // As many digits as the value has, made in fixed steps: the count of a
    // table's values varies from field to field, and a loop over them
    // would mispredict its end.
    const int count = digit_count(static_cast<std::uint32_t>(whole));
    p = point - count;
    write_below_1e9(p, static_cast<std::uint32_t>(whole), count);
  } else {
    p = whole_before(point, whole);
  }
  *point = '.';
  digits_before(end, fraction, d);
  if (sign != '\0') *--p = sign;
  const auto n = static_cast<std::int32_t>(end - p);
  const char* field_text = end - w;
  if (n > w) {
    if (whole == 0 && n == w + 1) {
      // The leading zero goes: the sign, if any, moves up to the point.
      point[-1] = sign != '\0' ? sign : ' ';
    } else if (whole == 0 && n == w + 2 && sign == '-' && fraction == 0) {
      // A negative value that prints as zero loses its "-0".
    } else {
      std::memset(end - w, '*', static_cast<std::size_t>(w));
    }
  }
  char* const out = write_block(w);
  if (out != nullptr) copy_short(out, field_text, w);
  return true;
}

// The E field (letter E or D) of a binary32 item in one pass, for the fields
// of the tables: a normal value, one to nine digits, no scale factor, the
// exponent's width not given (two digits after the letter suffice for every
// binary32 exponent), a width of 1 to small_field_max. The same bytes that
// e_text and fit_e give: the leading zero dropped when the field is one
// short, asterisks when it is shorter still. False, with nothing written,
// when it does not apply.
bool write_small_e_field(const fnode* f, const void* item, char letter) {
  const std::int32_t d = f->digits;
  const std::int32_t w = f->width;
  if (w < 1 || w > small_field_max || d < 1 || d > small_digits_max || f->exponent_width >= 0 ||
      ioparm->scale_factor != 0) {
    return false;
  }
  if (((real_bits(item) >> 23) & 0xFF) == 0xFF) return false;  // an infinity or a NaN
  char digits[small_digits_max + 1];
  int q = 0;
  if (!small_e_digits(digits, item, d, &q)) return false;
  const int exponent = q + 1;  // from -37 to 39
  const std::uint32_t magnitude =
      exponent < 0 ? static_cast<std::uint32_t>(-exponent) : static_cast<std::uint32_t>(exponent);
  const char sign = calculate_sign(static_cast<int>(real_bits(item) >> 31));
  // The text: sign, "0.", the digits, the letter, the exponent's sign and two
  // digits, ending at the buffer's end; the field is its last w bytes.
  char text[2 * small_field_max + 8];
  std::memset(text, ' ', sizeof text);
  char* const end = text + sizeof text;
  std::memcpy(end - 2, &digit_pairs[2 * magnitude], 2);
  end[-3] = exponent < 0 ? '-' : '+';
  end[-4] = letter;
  char* p = end - 4 - d;
  std::memcpy(p, digits, static_cast<std::size_t>(d));
  *--p = '.';
  *--p = '0';
  if (sign != '\0') *--p = sign;
  const auto n = static_cast<std::int32_t>(end - p);
  if (n - 1 > w) {
    std::memset(end - w, '*', static_cast<std::size_t>(w));
  } else if (n - 1 == w && sign != '\0') {
    p[1] = sign;  // the zero goes: the sign moves up to the point
  }
  char* const out = write_block(w);
  if (out != nullptr) copy_short(out, end - w, w);
  return true;
}

// The F text, or -1 for asterisks. +infinity in a field of three is "Inf".
std::int32_t f_text(char* text, const fnode* f, const void* item, int kind) {
  if (kind == 4) {
    const std::int32_t n = small_f_text(text, f, item);
    if (n >= 0) return n;
  }
  const int flavor = get_float_flavor(item, kind, text);
  if (flavor == FLAVOR_FINITE) return finite_f_text(text, f, item, kind);
  if (flavor == FLAVOR_PLUS_INF && f->width == 3) std::memcpy(text, "Inf", 4);
  return static_cast<std::int32_t>(std::strlen(text));
}

// Fits an F text of n characters (-1: asterisks) into the field. A text one
// character too long loses the leading zero of a value below 1; a negative
// value printing as zero that is two too long loses its "-0" when all that
// follows the point is zeros.
void fit_f(const char* text, std::int32_t n, std::int32_t width) {
  const std::int32_t w = field_width(width, n);
  char* const field = write_block(w);
  if (field == nullptr) return;
  const std::int32_t sign = is_sign(text[0]) ? 1 : 0;
  if (n < 0) {
    put_asterisks(field, w);
  } else if (n == w + 2 && text[0] == '-' && text[1] == '0') {
    if (only_zeros(text + 3, n - 3)) {
      std::memcpy(field, text + 2, static_cast<std::size_t>(w));
    } else {
      put_asterisks(field, w);
    }
  } else if (n == w + 1 && text[sign] == '0') {
    put_without(field, text, n, sign);
  } else if (n > w) {
    put_asterisks(field, w);
  } else {
    put_right(field, w, text, n);
  }
}

// The E text "0." d digits and the exponent part, after the sign; or -1 for
// asterisks.
std::int32_t e_text(char* text, const fnode* f, const void* item, int kind, char letter) {
  if (get_float_flavor(item, kind, text) != FLAVOR_FINITE) {
    return static_cast<std::int32_t>(std::strlen(text));
  }
  char* p = text;
  if (const char sign = calculate_sign(get_sign(item, kind))) *p++ = sign;
  const std::int32_t d = f->digits;
  const std::int32_t k = ioparm->scale_factor;
  if (k <= -d || k > d + 1) return -1;  // E w.0 among them
  *p++ = '0';
  *p++ = '.';
  int q = 0;
  if (!(kind == 4 && small_e_digits(p, item, d, &q)) &&
      format_fixed('E', p, item, kind, d, &q) != 0)
    return -1;
  if (format_exponent(text, letter, q + 1, f->exponent_width) != 0) return -1;
  return static_cast<std::int32_t>(std::strlen(text));
}

// Fits an E text of n characters (-1: asterisks): a text one character too
// long loses its leading zero; an infinity or a NaN has none to lose.
void fit_e(const char* text, std::int32_t n, std::int32_t width) {
  const std::int32_t w = field_width(width, n);
  char* const field = write_block(w);
  if (field == nullptr) return;
  if (n < 0 || n - 1 > w) {
    put_asterisks(field, w);
  } else if (n - 1 == w) {
    const void* const zero = std::memchr(text, '0', static_cast<std::size_t>(n));
    if (zero == nullptr) {
      put_asterisks(field, w);
    } else {
      put_without(field, text, n, static_cast<std::int32_t>(static_cast<const char*>(zero) - text));
    }
  } else {
    put_right(field, w, text, n);
  }
}

}  // namespace

char calculate_sign(int negative) {
  if (negative != 0) return '-';
  return ioparm->sign_status == SIGN_PLUS ? '+' : '\0';
}

void write_a(const fnode* node, const char* item, int length) {
  const std::int32_t w = node->width < 0 ? length : node->width;
  char* const field = write_block(w);
  if (field == nullptr) return;
  if (w >= length) {
    put_right(field, w, item, length);
  } else {
    std::memcpy(field, item, static_cast<std::size_t>(w));
  }
}

void write_f(const fnode* node, const void* item, int kind) {
  if (kind == 4 && write_small_f_field(node, item)) return;
  char fixed[fixed_text];
  char* const text = working_text(fixed, node);
  fit_f(text, f_text(text, node, item, kind), node->width);
  release_text(text, fixed);
}

void write_e(const fnode* node, const void* item, int kind) {
  write_de(node, item, kind, 'E');
}

void write_de(const fnode* node, const void* item, int kind, char letter) {
  if (kind == 4 && write_small_e_field(node, item, letter)) return;
  char fixed[fixed_text];
  char* const text = working_text(fixed, node);
  fit_e(text, e_text(text, node, item, kind, letter), node->width);
  release_text(text, fixed);
}

int format_exponent(char* text, char letter, int exponent, int e) {
  char* p = text + std::strlen(text);
  std::uint32_t magnitude = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                         : static_cast<std::uint32_t>(exponent);
  const int needed = digit_count(magnitude);
  int width;
  if (e >= 0) {
    if (e <= 5 && needed > e) return 1;
    *p++ = letter;
    width = std::max(e, needed);
  } else if (magnitude <= 99) {
    *p++ = letter;
    width = 2;
  } else {
    width = std::max(magnitude <= 999 ? 3 : 4, needed);
  }
  *p++ = exponent < 0 ? '-' : '+';
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  p[width] = '\0';
  return 0;
}

}  // namespace corvex
