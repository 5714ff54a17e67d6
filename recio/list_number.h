// The scan of a number that lies in an input record, shared by the REAL
// scanner (list_scanners.cpp) and the in-record readers (list_in_record.cpp):
// the straight-line scan of a short number by words, the scan by runs of
// digits, and the ends of values found apart from a number's scan. None of
// them reads past the stop byte behind the record by more than
// record_tail_room bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numconv/convert_scan.h"
#include "recio/list_chars.h"

namespace corvex::list_input {

// The scanned number `d`, which began with a sign, a digit or a period and
// whose record ends at `end`: true when the REAL scanner takes all of it.
LIST_SCAN_INLINE bool number_taken(const decimal_text& d, const unsigned char* end) {
  const auto* stop = reinterpret_cast<const unsigned char*>(d.end);
  if (stop != end && !is_terminator(*stop)) return false;
  // The scanner takes E, e, D and d with at least one exponent digit; the
  // conversion also knows Q and exponents without digits.
  return d.exponent_mark == 0 || (d.exponent_digits && (d.exponent_mark | 0x20) != 'q');
}

// A short number: an optional sign, 1 to 19 digits with at most one period,
// and optionally E, e, D or d, an optional sign and 1 to 4 digits, ended by a
// terminator or the record end. Its value is digits * 10^exponent, exactly.
struct short_number {
  std::uint64_t digits;
  int exponent;
  bool negative;
  const unsigned char* end;  // the character after it; nullptr: not a short number
};

// Digits while they last, accumulated into `w` (modulo 2^64: a run too long
// to be a short number is refused by its length).
LIST_SCAN_INLINE const unsigned char* accumulate(const unsigned char* p, std::uint64_t& w) {
  for (unsigned d; (d = static_cast<unsigned>(*p) - '0') <= 9u; ++p) w = w * 10 + d;
  return p;
}

// Eight record bytes read as one word, the first byte lowest.
inline constexpr bool words_in_text_order = std::endian::native == std::endian::little;
inline constexpr std::uint64_t byte_ones = 0x0101010101010101;

// How many of the word's bytes, from the first, are digits (0 to 8). A byte
// below '0' borrows only from the bytes after it, so the first non-digit is
// flagged whatever follows it.
LIST_SCAN_INLINE int digit_bytes(std::uint64_t word) {
  const std::uint64_t t = word - '0' * byte_ones;
  const std::uint64_t flags = ((t + 0x76 * byte_ones) | t) & (0x80 * byte_ones);
  return flags == 0 ? 8 : std::countr_zero(flags) >> 3;
}

// The value of the first n (1 to 8) bytes of the word, all digits: moved to
// the top (zeros before them), then combined in pairs, quads and halves.
LIST_SCAN_INLINE std::uint64_t digits_value(std::uint64_t word, int n) {
  std::uint64_t t = (word - '0' * byte_ones) << (8 * (8 - n));
  t = t * 10 + (t >> 8);
  constexpr std::uint64_t mask = 0x000000FF000000FF;
  constexpr std::uint64_t pairs_to_quads = 100 + (1000000ull << 32);
  constexpr std::uint64_t quads_to_eight = 1 + (10000ull << 32);
  return (((t & mask) * pairs_to_quads) + (((t >> 16) & mask) * quads_to_eight)) >> 32;
}

inline constexpr std::uint64_t pow10_upto8[9] = {1,      10,      100,      1000,     10000,
                                                 100000, 1000000, 10000000, 100000000};

// Digits while they last, as accumulate, eight bytes at a time while the
// buffer holds eight bytes from `p` on (before `readable_end`): no branch
// depends on where a run of digits ends.
LIST_SCAN_INLINE const unsigned char* accumulate_wide(const unsigned char* p,
                                                      const unsigned char* readable_end,
                                                      std::uint64_t& w) {
  if constexpr (words_in_text_order) {
    while (readable_end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const int n = digit_bytes(word);
      if (n == 0) return p;
      w = w * pow10_upto8[n] + digits_value(word, n);
      p += n;
      if (n < 8) return p;
    }
  }
  return accumulate(p, w);
}

// The exponent part at `p`, if any: its value into `e`; nullptr when it has
// no digit or more than four.
LIST_SCAN_INLINE const unsigned char* short_exponent(const unsigned char* p, int& e) {
  if (!is_exponent_letter(*p)) return p;
  ++p;
  bool negative = false;
  if (is_sign(*p)) negative = *p++ == '-';
  std::uint64_t v = 0;
  const unsigned char* const first = p;
  p = accumulate(p, v);
  if (p == first || p - first > 4) return nullptr;
  e = negative ? -static_cast<int>(v) : static_cast<int>(v);
  return p;
}

// The short number at `p` in a record with the stop byte behind it; anything
// else gives an end of nullptr. Bytes up to `readable_end` may be read.
LIST_SCAN_INLINE short_number scan_short_number(const unsigned char* p,
                                                const unsigned char* readable_end) {
  short_number n{0, 0, false, nullptr};
  n.negative = *p == '-';
  p += is_sign(*p) ? 1 : 0;
  const unsigned char* const first = p;
  std::uint64_t w = 0;
  p = accumulate_wide(p, readable_end, w);
  std::ptrdiff_t digits = p - first;
  std::ptrdiff_t fraction = 0;
  if (*p == '.') {
    const unsigned char* const fraction_first = ++p;
    p = accumulate_wide(p, readable_end, w);
    fraction = p - fraction_first;
    digits += fraction;
  }
  if (digits == 0 || digits > leading_digits_max) return n;
  int e = 0;
  p = short_exponent(p, e);
  if (p == nullptr || !is_terminator(*p)) return n;  // the stop byte at the record end is one
  n.digits = w;
  n.exponent = e - static_cast<int>(fraction);
  n.end = p;
  return n;
}

// Eight bytes from `p` as one word, the first byte lowest.
LIST_SCAN_INLINE std::uint64_t load_word(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The value of the first n (0 to 8) bytes of the word, all digits: as
// digits_value, with no digit at all giving 0.
LIST_SCAN_INLINE std::uint64_t leading_digits_value(std::uint64_t word, int n) {
  const int half_shift = 4 * (8 - n);  // shifted in two halves: 64 bits at n = 0
  std::uint64_t t = ((word - '0' * byte_ones) << half_shift) << half_shift;
  t = t * 10 + (t >> 8);
  constexpr std::uint64_t mask = 0x000000FF000000FF;
  constexpr std::uint64_t pairs_to_quads = 100 + (1000000ull << 32);
  constexpr std::uint64_t quads_to_eight = 1 + (10000ull << 32);
  return (((t & mask) * pairs_to_quads) + (((t >> 16) & mask) * quads_to_eight)) >> 32;
}

// The value of the whole digits (the first `whole_digits`, 0 to 7, bytes of
// `whole`) followed by the fraction digits (the first `fraction_digits`, 0 to
// 8, bytes of `fraction`). Up to eight digits in all are joined into one word
// and combined once; more take a second word from the fraction's last bytes.
LIST_SCAN_INLINE std::uint64_t mantissa_value(std::uint64_t whole, int whole_digits,
                                              std::uint64_t fraction, int fraction_digits) {
  const int whole_bits = 8 * whole_digits;
  const std::uint64_t joined =
      (whole & ((std::uint64_t{1} << whole_bits) - 1)) | (fraction << whole_bits);
  const int total = whole_digits + fraction_digits;
  if (total <= 8) return leading_digits_value(joined, total);
  // At least one whole digit: the fraction's bytes that did not fit the word.
  const int rest = total - 8;
  return leading_digits_value(joined, 8) * pow10_upto8[rest] +
         leading_digits_value(fraction >> (64 - whole_bits), rest);
}

// The value of the first n (1 to 4) bytes of the word, all digits; two digits,
// the usual exponent, by one step.
LIST_SCAN_INLINE int exponent_value(std::uint64_t word, int n) {
  if (n == 2) [[likely]] {
    const std::uint64_t t = word - '0' * byte_ones;
    return static_cast<int>((t & 0xFF) * 10 + ((t >> 8) & 0xFF));
  }
  return static_cast<int>(leading_digits_value(word, n));
}

// Bytes that scan_short_number_wide may read from the number's first byte on:
// a sign, 7 digits, a period, 16 digits, the exponent letter and sign, and
// a word at the exponent's first digit.
inline constexpr std::ptrdiff_t wide_scan_reach = 1 + 7 + 1 + 16 + 2 + 8;

// The exponent part at `p`, if any, by words: its value into `e`; nullptr when
// it has no digit or more than four.
LIST_SCAN_INLINE const unsigned char* wide_exponent(const unsigned char* p, int& e) {
  if (!is_exponent_letter(*p)) return p;
  ++p;
  const bool negative = *p == '-';
  p += is_sign(*p) ? 1 : 0;
  const std::uint64_t word = load_word(p);
  const int n = digit_bytes(word);
  if (n == 0 || n > 4) return nullptr;
  e = exponent_value(word, n);
  e = negative ? -e : e;
  return p + n;
}

// scan_short_number for a number with at least wide_scan_reach readable bytes
// from `p` on, in straight-line steps of one word each: at most 7 digits
// before the period and 16 after it, 19 in all, and 1 to 4 exponent digits. Anything
// else, short numbers of other shapes included, gives an end of nullptr.
LIST_SCAN_INLINE short_number scan_short_number_wide(const unsigned char* p) {
  short_number n{0, 0, *p == '-', nullptr};
  p += is_sign(*p) ? 1 : 0;
  const std::uint64_t whole = load_word(p);
  const int whole_digits = digit_bytes(whole);
  if (whole_digits == 8) return n;
  p += whole_digits;
  std::uint64_t w;
  int fraction = 0;
  if (*p == '.') {
    const std::uint64_t head = load_word(++p);
    fraction = digit_bytes(head);
    w = mantissa_value(whole, whole_digits, head, fraction);
    p += fraction;
    if (fraction == 8) {
      const std::uint64_t tail = load_word(p);
      const int more = digit_bytes(tail);
      // No more digits than a 64-bit word holds whole.
      if (whole_digits + fraction + more > leading_digits_max) return n;
      w = w * pow10_upto8[more] + leading_digits_value(tail, more);
      p += more;
      fraction += more;
    }
  } else {
    w = leading_digits_value(whole, whole_digits);
  }
  if (whole_digits + fraction == 0) return n;
  int e = 0;
  p = wide_exponent(p, e);
  if (p == nullptr || !is_terminator(*p)) return n;  // the stop byte at the record end is one
  n.digits = w;
  n.exponent = e - fraction;
  n.end = p;
  return n;
}

#if defined(__SSE2__)
// Bytes that value_end_lanes looks at.
inline constexpr int value_end_reach = 16;
static_assert(value_end_reach <= record_tail_room);

// The bytes from `p` on, of value_end_reach, that no number holds while
// every terminator is one (a byte below '+', a comma or a slash), one bit
// each from the lowest; the bit above them is set. The first of them ends a
// number that starts before it. They are found in a few steps that do not
// depend on the number's shape, so that the next value's start need not wait
// on the number's scan.
LIST_SCAN_INLINE std::uint32_t value_end_lanes(const unsigned char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i ends = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8('+')),
                                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(ends)) |
         (std::uint32_t{1} << value_end_reach);
}

// The lanes of `bytes` that hold `c`, one bit each from the lowest.
LIST_SCAN_INLINE std::uint32_t lanes_equal(__m128i bytes, char c) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

#endif

// The short number at `p` in a record with the stop byte behind it, whose
// buffer may be read up to `readable_end`: the straight-line scan when the
// buffer reaches far enough, else (and for the shapes it declines) the scan
// by runs of digits.
LIST_SCAN_INLINE short_number scan_number_in_buffer(const unsigned char* p,
                                                    const unsigned char* readable_end) {
  if (words_in_text_order && readable_end - p >= wide_scan_reach) {
    const short_number n = scan_short_number_wide(p);
    if (n.end != nullptr) return n;
  }
  return scan_short_number(p, readable_end);
}

// Any other number that the REAL scanner takes whole: scanned and converted

// Any other number that the REAL scanner takes whole, at `p` in the record
// that ends at `end`: scanned and converted the general way into
// list_state.value. The character after it, or nullptr when declined
// (list_scanners.cpp).
const unsigned char* convert_long_number(const unsigned char* p, const unsigned char* end);

}  // namespace corvex::list_input
