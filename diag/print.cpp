// Diagnostic text: "%d", "%s" and "%c" formatting onto standard error (each
// piece handed over at once, unbuffered) or into a caller's buffer.
#include <cstdarg>
#include <cstring>

#include "diag/diag.h"
#include "platform/platform.h"

namespace corvex {

namespace {

// Where formatted pieces go: standard error when `buffer` is null, else the
// buffer, cut to leave room for the terminating NUL.
struct text_sink {
  char* buffer;
  std::size_t size;
  std::size_t used;
};

void emit(text_sink* sink, const char* text, std::size_t n) {
  if (sink->buffer == nullptr) {
    os_write_stderr(text, n);
    return;
  }
  const std::size_t room = sink->size - 1 - sink->used;
  const std::size_t kept = n < room ? n : room;
  std::memcpy(sink->buffer + sink->used, text, kept);
  sink->used += kept;
}

void emit_decimal(text_sink* sink, int value) {
  char digits[12];
  std::size_t at = sizeof digits;
  // Widened first, so that the most negative value has a magnitude.
  long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--at] = '-';
  emit(sink, digits + at, sizeof digits - at);
}

void emit_conversion(text_sink* sink, char conversion, va_list* values) {
  if (conversion == 'd') {
    emit_decimal(sink, va_arg(*values, int));
  } else if (conversion == 's') {
    const char* text = va_arg(*values, const char*);
    if (text != nullptr) emit(sink, text, std::strlen(text));
  } else {
    const char c = static_cast<char>(va_arg(*values, int));
    emit(sink, &c, 1);
  }
}

bool is_conversion(const char* at) {
  return at[0] == '%' && std::strchr("dsc", at[1]) != nullptr && at[1] != '\0';
}

void format_text(text_sink* sink, const char* format, va_list* values) {
  const char* run = format;
  const char* at = format;
  while (*at != '\0') {
    if (!is_conversion(at)) {
      ++at;
      continue;
    }
    emit(sink, run, static_cast<std::size_t>(at - run));
    emit_conversion(sink, at[1], values);
    at += 2;
    run = at;
  }
  emit(sink, run, static_cast<std::size_t>(at - run));
}

}  // namespace

void st_printf(const char* format, ...) {
  text_sink sink{nullptr, 0, 0};
  va_list values;
  va_start(values, format);
  format_text(&sink, format, &values);
  va_end(values);
}

std::size_t st_sprintf(char* buffer, std::size_t size, const char* format, ...) {
  if (size == 0) return 0;
  text_sink sink{buffer, size, 0};
  va_list values;
  va_start(values, format);
  format_text(&sink, format, &values);
  va_end(values);
  buffer[sink.used] = '\0';
  return sink.used;
}

}  // namespace corvex
