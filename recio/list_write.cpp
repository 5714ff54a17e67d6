// List-directed output. Every item goes into the statement's one record
// through write_block; the end of the statement ends the record.
#include "recio/list_write.h"

#include <cstring>

#include "diag/diag.h"
#include "numconv/digits.h"
#include "recio/float_flavor.h"
#include "recio/statement.h"
#include "recio/unit.h"

namespace corvex {

namespace {

// A REAL whose decimal exponent lies within this distance of 0 is written
// without an exponent.
constexpr int exponent_threshold = 6;

// True when the item written last in this statement was a CHARACTER item.
bool char_flag = false;

void put_text(const char* text, std::size_t n) {
  char* p = write_block(static_cast<std::int32_t>(n));
  if (p != nullptr) std::memcpy(p, text, n);
}

// Appends `count` copies of `c` at `out`; returns the new end.
char* fill(char* out, char c, int count) {
  for (int i = 0; i < count; ++i) *out++ = c;
  return out;
}

char* copy(char* out, const char* from, int count) {
  std::memcpy(out, from, static_cast<std::size_t>(count));
  return out + count;
}

// d1.d2...dkE+n: the exponent written with its sign, without leading zeros.
char* place_with_exponent(char* out, const char* digits, int k, int n) {
  *out++ = digits[0];
  *out++ = '.';
  out = copy(out, digits + 1, k - 1);
  *out++ = 'E';
  if (n >= 0) *out++ = '+';
  return out + int_to_a(n, out);
}

// The digits d1...dk of a value d1.d2...dk x 10^n, placed as text.
char* place_digits(char* out, const char* digits, int k, int n) {
  if (n < -exponent_threshold || n > exponent_threshold) {
    return place_with_exponent(out, digits, k, n);
  }
  if (n < 0) {
    out = copy(out, "0.", 2);
    out = fill(out, '0', -n - 1);
    return copy(out, digits, k);
  }
  if (k > n + 1) {
    out = copy(out, digits, n + 1);
    *out++ = '.';
    return copy(out, digits + n + 1, k - n - 1);
  }
  out = copy(out, digits, k);
  out = fill(out, '0', n + 1 - k);
  *out++ = '.';
  return out;
}

// Before an item: one blank to open an empty record, or the separator.
void write_lead(int type) {
  if (ioparm->first_item) {
    ioparm->first_item = 0;
    char_flag = false;
    if (current_unit->record_pos == 0 && current_unit->high_water == 0) put_text(" ", 1);
    return;
  }
  if (!(type == TYPE_CHARACTER && char_flag)) write_separator();
}

}  // namespace

int int_to_a(std::int32_t n, char* buffer) {
  // The magnitude in unsigned arithmetic: -2147483648 has no positive twin.
  std::uint32_t magnitude =
      n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  char reversed[int_text_size];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  if (n < 0) buffer[length++] = '-';
  while (count > 0) buffer[length++] = reversed[--count];
  buffer[length] = '\0';
  return length;
}

void write_separator() {
  put_text(" ", 1);
}

void write_integer(const void* source, int /*kind*/) {
  std::int32_t n;
  std::memcpy(&n, source, sizeof n);
  char text[int_text_size];
  put_text(text, static_cast<std::size_t>(int_to_a(n, text)));
}

int real_text(const void* source, int kind, char* out) {
  if (get_float_flavor(source, kind, out) != FLAVOR_FINITE) {
    return static_cast<int>(std::strlen(out));
  }
  char digits[real_text_size];
  const int n = format_free(digits, source, kind);
  const int k = static_cast<int>(std::strlen(digits));
  char* end = out;
  if (get_sign(source, kind)) *end++ = '-';
  end = place_digits(end, digits, k, n);
  *end = '\0';
  return static_cast<int>(end - out);
}

void write_real(const void* source, int kind) {
  char text[real_text_size];
  put_text(text, static_cast<std::size_t>(real_text(source, kind, text)));
}

void list_formatted_write(int type, void* item, int size) {
  if (type != TYPE_CHARACTER && type != TYPE_INTEGER && type != TYPE_REAL) {
    internal_error("Bad type for list write");
  }
  write_lead(type);
  if (ioparm->library_return != LIBRARY_OK) return;
  if (type == TYPE_CHARACTER) {
    put_text(static_cast<const char*>(item), static_cast<std::size_t>(size));
  } else if (type == TYPE_INTEGER) {
    write_integer(item, size);
  } else {
    write_real(item, size);
  }
  char_flag = type == TYPE_CHARACTER;
}

}  // namespace corvex
