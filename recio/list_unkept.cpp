// List-directed input, the check of REAL values that are not kept: a READ
// whose values no row writes still reads and checks every value, with the
// same outcomes, failures and item numbers, but converts none. Runs of plain
// numbers after blanks are found and checked a window of bytes at a time,
// from masks of the bytes' classes, not one number after another; at
// anything else (a comma, a slash, a repeat count, an exceptional value, a
// number of another shape, a bad value) the check stops and hands the item
// over to the in-record reader (list_read_real), which reads it as a kept
// item is read and passes the hard cases on to the item entry.
//
// The classes of a window's bytes come from AVX2 instructions (two 32-byte
// steps) where the processor has them, else from SSE2 (four 16-byte steps),
// chosen once at start-up. The walk over the masks is the same code on every
// path; only the classes, and the way bits are counted and picked, differ.
// Elsewhere the check takes nothing and every item goes the way of
// list_read_real.
#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "recio/list_chars.h"
#include "recio/list_number.h"
#include "recio/list_read.h"

namespace corvex {

namespace list_input {

namespace {

#if defined(__SSE2__)
// Bytes that one step of the walk over plain numbers looks at.
inline constexpr int walk_window = 64;
static_assert(walk_window <= record_tail_room);

// The classes of the walk_window bytes from `p` on that the walk tells
// apart, one bit per byte from the lowest.
struct window_lanes {
  std::uint64_t blank;  // space
  std::uint64_t digit;
  std::uint64_t period;
  std::uint64_t letter;  // an exponent letter: E, e, D or d
  std::uint64_t sign;
};

// Byte i of the result: how many bits of byte i of `lanes` are set, counted
// with shifts and masks only.
LIST_SCAN_INLINE std::uint64_t bits_per_byte(std::uint64_t lanes) {
  lanes -= (lanes >> 1) & 0x5555555555555555;
  lanes = (lanes & 0x3333333333333333) + ((lanes >> 2) & 0x3333333333333333);
  return (lanes + (lanes >> 4)) & 0x0F0F0F0F0F0F0F0F;
}

// The SSE2 classes, in four steps of 16 bytes. Bits are counted without a
// population count instruction, which SSE2 processors need not have.
struct sse2_classes {
  LIST_SCAN_INLINE static window_lanes classify(const unsigned char* p) {
    window_lanes lanes{};
    for (int k = 0; k < walk_window; k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      const auto at = [k](std::uint32_t bits) { return std::uint64_t{bits} << k; };
      lanes.blank |= at(lanes_equal(bytes, ' '));
      lanes.digit |= at(static_cast<std::uint32_t>(_mm_movemask_epi8(
          _mm_cmplt_epi8(_mm_sub_epi8(bytes, _mm_set1_epi8('0' - 128)), _mm_set1_epi8(10 - 128)))));
      lanes.period |= at(lanes_equal(bytes, '.'));
      const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));  // E and D as e and d
      lanes.letter |= at(lanes_equal(folded, 'e') | lanes_equal(folded, 'd'));
      lanes.sign |= at(lanes_equal(bytes, '+') | lanes_equal(bytes, '-'));
    }
    return lanes;
  }

  LIST_SCAN_INLINE static int count(std::uint64_t lanes) {
    return static_cast<int>((bits_per_byte(lanes) * 0x0101010101010101) >> 56);
  }

  // The n-th lowest set bit of `lanes` (n from 1, at most their count) alone.
  LIST_SCAN_INLINE static std::uint64_t nth_lane(std::uint64_t lanes, int n) {
    for (; n > 1; --n) lanes &= lanes - 1;
    return lanes & (~lanes + 1);
  }
};

// nth_bit_in_byte[b][k]: the position of the set bit of rank k (from 0) in
// the byte b; 0 where b has no such bit.
constexpr std::array<std::array<std::uint8_t, 8>, 256> make_nth_bit_in_byte() {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int k = 0;
    for (int bit = 0; bit < 8; ++bit)
      if ((b >> bit) & 1) table[b][k++] = static_cast<std::uint8_t>(bit);
  }
  return table;
}
inline constexpr std::array<std::array<std::uint8_t, 8>, 256> nth_bit_in_byte =
    make_nth_bit_in_byte();

// What the AVX2 path may use besides its vectors: every processor with AVX2
// has the bit counting and bit scanning instructions.
#define CORVEX_AVX2_TARGET "avx2,bmi,bmi2,popcnt,lzcnt"

// The AVX2 classes, in two steps of 32 bytes. Not forced inline: a function
// for other processors may not take it in, and the AVX2 walk, the one caller,
// takes it in by itself.
struct avx2_classes {
  [[gnu::target(CORVEX_AVX2_TARGET)]] static std::uint64_t joined(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
  }
  [[gnu::target(CORVEX_AVX2_TARGET)]] static __m256i equal(__m256i bytes, char c) {
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
  }
  [[gnu::target(CORVEX_AVX2_TARGET)]] static __m256i digit(__m256i bytes) {
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(10 - 128),
                             _mm256_sub_epi8(bytes, _mm256_set1_epi8('0' - 128)));
  }
  [[gnu::target(CORVEX_AVX2_TARGET)]] static __m256i letter(__m256i bytes) {
    const __m256i folded = _mm256_or_si256(bytes, _mm256_set1_epi8(0x20));  // E and D as e and d
    return _mm256_or_si256(equal(folded, 'e'), equal(folded, 'd'));
  }
  [[gnu::target(CORVEX_AVX2_TARGET)]] static __m256i sign(__m256i bytes) {
    return _mm256_or_si256(equal(bytes, '+'), equal(bytes, '-'));
  }

  [[gnu::target(CORVEX_AVX2_TARGET)]] static window_lanes classify(const unsigned char* p) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    return {joined(equal(low, ' '), equal(high, ' ')), joined(digit(low), digit(high)),
            joined(equal(low, '.'), equal(high, '.')), joined(letter(low), letter(high)),
            joined(sign(low), sign(high))};
  }

  [[gnu::target(CORVEX_AVX2_TARGET)]] static int count(std::uint64_t lanes) {
    return std::popcount(lanes);
  }
  // The n-th lowest set bit, found from running counts of the bits byte by
  // byte rather than by clearing the bits below it one by one, a loop whose
  // end varies with every READ and is mostly foreseen wrongly. (A bit
  // deposit would take one instruction, but some processors with AVX2 run
  // it in microcode, at a hundred times the cost.)
  [[gnu::target(CORVEX_AVX2_TARGET)]] static std::uint64_t nth_lane(std::uint64_t lanes, int n) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    // Byte i: the set bits of bytes 0 to i, at most 64, so no byte carries.
    const std::uint64_t running = bits_per_byte(lanes) * ones;
    // The bytes whose running count is below n come first; they are skipped.
    const std::uint64_t rank = static_cast<std::uint64_t>(n - 1);
    const int skipped =
        std::popcount(((rank * ones | 0x8080808080808080) - running) & 0x8080808080808080);
    const int shift = 8 * skipped;
    const auto before = static_cast<int>(((running << 8) >> shift) & 0xFF);
    const auto byte = static_cast<unsigned>((lanes >> shift) & 0xFF);
    return std::uint64_t{1} << (shift + nth_bit_in_byte[byte][n - 1 - before]);
  }
};

// The bytes of the numbers of a window (`numbers`, runs of bits that the
// window ends; `starts`, their first bits) that show a number not to be
// plain. A plain number is an optional sign, digits with at most one period
// and at least one digit, and optionally an exponent letter, an optional
// sign and at least one digit: every such number, ended by a blank or the
// record end, is a value of the REAL scanner. All numbers of the window are
// checked at once; no branch depends on their shapes.
LIST_SCAN_INLINE std::uint64_t plain_number_faults(const window_lanes& lanes, std::uint64_t numbers,
                                                   std::uint64_t starts) {
  const std::uint64_t digit = lanes.digit;
  const std::uint64_t period = lanes.period & numbers;
  const std::uint64_t letter = lanes.letter & numbers;
  const std::uint64_t sign = lanes.sign & numbers;
  const std::uint64_t other = numbers & ~(digit | period | letter | sign);
  // Adding a bit inside a run clears the run from that bit on: what the sum
  // clears is the rest of the number from its first letter, or period, on.
  const std::uint64_t after_letter = ((numbers & ~(numbers + letter)) << 1) & numbers;
  const std::uint64_t after_period = ((numbers & ~(numbers + period)) << 1) & numbers;
  // A number's first digit comes first, after a sign or a period, or after both.
  const std::uint64_t digit_first =
      digit | ((digit >> 1) & (sign | period)) | ((digit >> 2) & (period >> 1) & sign);
  // A digit follows an exponent letter, or a sign and then a digit.
  const std::uint64_t exponent_digit = (digit >> 1) | ((sign >> 1) & (digit >> 2));
  return other | (sign & ~(starts | (letter << 1))) | (letter & after_letter) |
         (period & (after_letter | after_period)) | (starts & ~digit_first) |
         (letter & ~exponent_digit);
}

// Where a walk over plain numbers stopped, and how many it took.
enum walk_outcome {
  WALK_DONE,           // every wanted item is taken
  WALK_AT_RECORD_END,  // only blanks are left in the record
  WALK_AT_OTHER,       // at anything but a plain number after blanks
};
struct walk_result {
  walk_outcome outcome;
  int taken;
};

// Takes plain numbers (plain_number_faults) from the current record of `u`,
// as values of up to `wanted` REAL items whose values are not kept. Each is
// what the separator step and the REAL scanner would take there: the number
// at the current position, or one after blanks; the position is left behind
// the last one taken. The numbers of a window are found and checked
// together, from masks of their bytes, not one after another.
template <class classes>
LIST_SCAN_INLINE walk_result walk_plain_numbers(unit* u, int wanted) {
  const auto* const record = reinterpret_cast<const unsigned char*>(u->record);
  const unsigned char* const stop = record + u->record_length;
  const unsigned char* window = record + u->record_pos;
  const unsigned char* after = window;  // behind the last number taken
  int taken = 0;
  for (;;) {
    const window_lanes lanes = classes::classify(window);
    // The stop byte and whatever the buffer holds beyond it count as blanks.
    const std::ptrdiff_t left = stop - window;
    std::uint64_t blanks = lanes.blank;
    if (left < walk_window) blanks |= ~std::uint64_t{0} << left;
    std::uint64_t numbers = ~blanks;
    // The window starts at a blank or at the start of a number.
    std::uint64_t starts = numbers & ~(numbers << 1);
    const unsigned char* next = window + walk_window;
    if ((numbers >> (walk_window - 1)) != 0) {
      // The last number goes on past the window: the next window starts at
      // it, unless it started this one.
      const int last = walk_window - 1 - std::countl_zero(starts);
      if (last == 0) break;
      next = window + last;
      numbers &= (std::uint64_t{1} << last) - 1;
      starts &= numbers;
    }
    const std::uint64_t faults = plain_number_faults(lanes, numbers, starts);
    // The last bytes of the numbers before the first one at fault.
    std::uint64_t ends = numbers & ~(numbers >> 1);
    if (faults != 0) ends &= (faults & (~faults + 1)) - 1;
    const int count = classes::count(ends);
    if (count >= wanted - taken) {
      const int last = std::countr_zero(classes::nth_lane(ends, wanted - taken));
      u->record_pos = static_cast<std::int32_t>(window + last + 1 - record);
      return {WALK_DONE, wanted};
    }
    if (count > 0) after = window + (walk_window - std::countl_zero(ends));
    taken += count;
    if (faults != 0) break;
    if (left < walk_window) {
      u->record_pos = static_cast<std::int32_t>(after - record);
      return {WALK_AT_RECORD_END, taken};
    }
    window = next;
  }
  u->record_pos = static_cast<std::int32_t>(after - record);
  return {WALK_AT_OTHER, taken};
}

// list_check_reals on the path of `classes`.
template <class classes>
LIST_SCAN_INLINE int check_reals(int count) {
  // As for read_next_real_in_record: for the first item these only send it the long way.
  if ((list_state.input_complete | pushback_count | list_state.repeat_count) != 0) return 0;
  ioparm_block* const block = ioparm;
  unit* const u = current_unit;  // connected, and not past its end of file
  if (u->record_pos > u->record_length) return 0;
  int done = 0;
  bool counted = false;  // the next item is counted: its search crossed a record end
  for (;;) {
    const auto [outcome, taken] = walk_plain_numbers<classes>(u, count - done);
    if (taken > 0) {
      block->item_count += counted ? taken - 1 : taken;
      block->first_item = 0;
      counted = false;
      done += taken;
    }
    if (outcome == WALK_DONE) return done;
    float value;
    if (outcome == WALK_AT_OTHER) {
      if (!counted) return done;
      list_read_real(&value);  // the item counted, from where its search has come
      return done + 1;
    }
    // Only blanks are left: the record end is crossed as the item's
    // separator step would cross it.
    if (!counted) {
      ++block->item_count;
      counted = true;
    }
    // A following record that the stream buffer holds is taken here, as
    // cross_record_end would take it, without a call.
    if (read_filled_record_in_place(u)) continue;
    if (!cross_record_end(u)) {
      read_real_item(&value);
      return done + 1;
    }
    // At the first byte of the next record, which is not empty.
  }
}

int check_reals_sse2(int count) {
  return check_reals<sse2_classes>(count);
}

[[gnu::target(CORVEX_AVX2_TARGET)]] int check_reals_avx2(int count) {
  return check_reals<avx2_classes>(count);
}
#endif

// The item-by-item path takes nothing: every item goes the way of list_read_real.
int check_reals_itemwise(int) {
  return 0;
}

#if defined(__SSE2__)
// Whether the processor counts leading zeros with lzcnt. Asked of cpuid
// directly: not every compiler's __builtin_cpu_supports knows the name.
bool has_lzcnt() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(0x80000001U, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_LZCNT) != 0;
}
#endif

// Whether the processor, and the build, can take a path.
bool path_offered(unkept_check_path path) {
#if defined(__SSE2__)
  __builtin_cpu_init();  // also before the program's constructors have run
  switch (path) {
    case UNKEPT_ITEMWISE:
    case UNKEPT_SSE2:
      return true;
    case UNKEPT_AVX2:
      // Every feature the AVX2 code is built for (CORVEX_AVX2_TARGET): on a
      // processor without it, lzcnt would run as bsr and count wrongly.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") && has_lzcnt();
  }
  return false;
#else
  return path == UNKEPT_ITEMWISE;
#endif
}

using check_function = int (*)(int);

check_function path_function(unkept_check_path path) {
#if defined(__SSE2__)
  switch (path) {
    case UNKEPT_SSE2:
      return check_reals_sse2;
    case UNKEPT_AVX2:
      return check_reals_avx2;
    case UNKEPT_ITEMWISE:
      break;
  }
#endif
  return check_reals_itemwise;
}

unkept_check_path widest_offered_path() {
  for (const unkept_check_path path : {UNKEPT_AVX2, UNKEPT_SSE2}) {
    if (path_offered(path)) return path;
  }
  return UNKEPT_ITEMWISE;
}

// The path in use: the widest one offered, chosen at start-up.
unkept_check_path path_in_use = widest_offered_path();
check_function check_in_use = path_function(path_in_use);

}  // namespace

}  // namespace list_input

using namespace list_input;

int list_check_reals(int count) {
  return check_in_use(count);
}

unkept_check_path unkept_path() {
  return path_in_use;
}

bool use_unkept_path(unkept_check_path path) {
  if (!path_offered(path)) return false;
  path_in_use = path;
  check_in_use = path_function(path);
  return true;
}

}  // namespace corvex
