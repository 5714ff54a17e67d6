// digits_check: proves the digit generators against an independent exact
// oracle, over every finite binary32 pattern or over a strided selection.
//
//   digits_check [--stride N] [--samples N]   every exponent and sign: the ends
//                                             of each binade, N points inside
//                                             it, values by powers of ten and N
//                                             pseudo-random patterns (default)
//   digits_check --full                       every finite pattern
//   digits_check --range LO HI                the patterns LO..HI (hexadecimal)
//   --threads T   worker threads (default 2)
//   --big         also check the big-natural method on every value (always on
//                 in the strided run)
//   --free        check format_free alone: the shortest digits over a range or
//                 every pattern in minutes instead of half an hour
//
// Checked: format_f with d = 2 and d = 4 (digits with no width limit, and the
// overflow answer for width 10), format_fixed 'E' with d = 3 and format_free,
// against the exact decimal expansion of each value; the strided run also
// checks d = 0. Sampled values are cross-checked with the C library's printf
// of the value widened to double and the read-back of the shortest digits.
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "numconv/digits.h"
#include "numconv/digits_big.h"
#include "numconv/digits_unpack.h"
#include "tools/digits_check/exact_decimal.h"

namespace corvex::digits_check {

namespace {

enum check_id : int {
  CHECK_F2,
  CHECK_F4,
  CHECK_F2_W10,
  CHECK_F4_W10,
  CHECK_E3,
  CHECK_FREE,
  CHECK_BIG_F0,
  CHECK_BIG_F2,
  CHECK_BIG_F4,
  CHECK_BIG_F2_W10,
  CHECK_BIG_E3,
  CHECK_BIG_FREE,
  CHECK_F0,
  CHECK_PRINTF_F2,
  CHECK_PRINTF_F4,
  CHECK_PRINTF_E3,
  CHECK_READ_BACK,
  CHECK_COUNT
};

constexpr const char* check_names[CHECK_COUNT] = {
    "format_f d=2",         "format_f d=4",          "format_f d=2 w=10", "format_f d=4 w=10",
    "format_fixed d=3",     "format_free",           "big format_f d=0",  "big format_f d=2",
    "big format_f d=4",     "big format_f d=2 w=10", "big format_fixed",  "big format_free",
    "format_f d=0",         "printf %.2f",           "printf %.4f",       "printf %.2e",
    "free digits read back"};

struct options {
  bool full = false;
  bool big = false;
  bool free_only = false;
  bool has_range = false;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  int threads = 2;
  int stride = 256;
  int samples = 1 << 20;
};

struct tally {
  std::uint64_t values = 0;
  std::uint64_t runs[CHECK_COUNT] = {};
  std::uint64_t failures[CHECK_COUNT] = {};
};

std::mutex report_lock;
int reported = 0;
constexpr int max_reported = 30;

void fail(tally& t, check_id id, std::uint32_t bits, const char* got, const char* want) {
  ++t.failures[id];
  const std::lock_guard<std::mutex> hold(report_lock);
  if (reported++ < max_reported) {
    std::printf("FAIL %08X %s: got [%s] want [%s]\n", bits, check_names[id], got, want);
  }
}

void expect_text(tally& t, check_id id, std::uint32_t bits, const char* got, const char* want) {
  ++t.runs[id];
  if (std::strcmp(got, want) != 0) fail(t, id, bits, got, want);
}

// Compares digits and exponent; the texts are formed only for a report.
void expect_digits(tally& t, check_id id, std::uint32_t bits, const char* got, int got_exponent,
                   const char* want, int want_exponent) {
  ++t.runs[id];
  if (got_exponent == want_exponent && std::strcmp(got, want) == 0) return;
  char got_text[96];
  char want_text[96];
  std::snprintf(got_text, sizeof got_text, "%s %d", got, got_exponent);
  std::snprintf(want_text, sizeof want_text, "%s %d", want, want_exponent);
  fail(t, id, bits, got_text, want_text);
}

// The shortest digits the rules require: the C++ library's shortest digits
// (nearest among the shortest, ties to even), except that an exact tie between
// the two candidates at that length goes to the larger.
int expected_free(float magnitude, const exact_decimal& x, char* out) {
  if (is_zero(x)) {
    std::strcpy(out, "0");
    return 0;
  }
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  *r.ptr = '\0';
  const char* e = std::strchr(text, 'e');
  const int exponent = std::atoi(e + 1);
  int n = 0;
  for (const char* p = text; p < e; ++p) {
    if (*p != '.') out[n++] = *p;
  }
  out[n] = '\0';
  const int unit = exponent - n + 1;
  if (tail_vs_half(x, unit) == 0) return ceiling_digits(x, unit, out);
  return exponent;
}

struct value_case {
  std::uint32_t bits;
  float value;
  const exact_decimal* x;
};

void check_fixed_point(tally& t, const value_case& c, int d, check_id digits_id, check_id w10_id) {
  char want[128];
  char got[128];
  expected_fixed_point(*c.x, d, want);
  const int r = format_f(got, &c.value, 4, d, 0);
  expect_text(t, digits_id, c.bits, r == 0 ? got : "(overflow)", want);
  if (w10_id == CHECK_COUNT) return;
  const bool overflows = !is_zero(*c.x) && leading_position(*c.x) + d > 10;
  const int r10 = format_f(got, &c.value, 4, d, 10);
  expect_text(t, w10_id, c.bits, r10 == 0 ? got : "(overflow)", overflows ? "(overflow)" : want);
}

void check_free(tally& t, const value_case& c) {
  char want[64];
  char got[64];
  const int k = format_free(got, &c.value, 4);
  const int want_k = expected_free(c.value < 0 ? -c.value : c.value, *c.x, want);
  expect_digits(t, CHECK_FREE, c.bits, got, k, want, want_k);
}

void check_public(tally& t, const value_case& c) {
  check_fixed_point(t, c, 2, CHECK_F2, CHECK_F2_W10);
  check_fixed_point(t, c, 4, CHECK_F4, CHECK_F4_W10);
  char want[64];
  char got[64];
  int q = 0;
  format_fixed('E', got, &c.value, 4, 3, &q);
  const int want_q = expected_significant(*c.x, 3, want);
  expect_digits(t, CHECK_E3, c.bits, got, q, want, want_q);
  check_free(t, c);
}

void check_big(tally& t, const value_case& c) {
  unpacked_real u;
  unpack_real(&c.value, 4, u);
  char want[128];
  char got[128];
  const int fd[3] = {0, 2, 4};
  const check_id ids[3] = {CHECK_BIG_F0, CHECK_BIG_F2, CHECK_BIG_F4};
  for (int i = 0; i < 3; ++i) {
    expected_fixed_point(*c.x, fd[i], want);
    const int r = format_f_big(got, u, fd[i], 0);
    expect_text(t, ids[i], c.bits, r == 0 ? got : "(overflow)", want);
  }
  expected_fixed_point(*c.x, 2, want);
  const bool overflows = !is_zero(*c.x) && leading_position(*c.x) + 2 > 10;
  const int r10 = format_f_big(got, u, 2, 10);
  expect_text(t, CHECK_BIG_F2_W10, c.bits, r10 == 0 ? got : "(overflow)",
              overflows ? "(overflow)" : want);
  int q = 0;
  format_fixed_big(got, u, 3, &q);
  const int want_q = expected_significant(*c.x, 3, want);
  expect_digits(t, CHECK_BIG_E3, c.bits, got, q, want, want_q);
  const int k = format_free_big(got, u);
  const int want_k = expected_free(c.value < 0 ? -c.value : c.value, *c.x, want);
  expect_digits(t, CHECK_BIG_FREE, c.bits, got, k, want, want_k);
}

// Removes the sign and the decimal point of a printf text.
void strip_sign_and_point(char* text) {
  char* out = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '-' && *p != '.') *out++ = *p;
  }
  *out = '\0';
}

// The C library prints the exact binary value correctly rounded, ties to even:
// the generators must agree (no value here lies half-way below one unit of the
// last place, the one place where the rules differ).
void check_sample(tally& t, const value_case& c) {
  char want[128];
  char got[128];
  char digits[64];
  const double widened = c.value;
  const int places[2] = {2, 4};
  const check_id ids[2] = {CHECK_PRINTF_F2, CHECK_PRINTF_F4};
  for (int i = 0; i < 2; ++i) {
    std::snprintf(want, sizeof want, "%.*f", places[i], widened);
    strip_sign_and_point(want);
    format_f(got, &c.value, 4, places[i], 0);
    expect_text(t, ids[i], c.bits, got, want);
  }
  if (!is_zero(*c.x)) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.2e", widened);
    char* e = std::strchr(printed, 'e');
    *e = '\0';
    strip_sign_and_point(printed);
    int q = 0;
    format_fixed('E', digits, &c.value, 4, 3, &q);
    expect_digits(t, CHECK_PRINTF_E3, c.bits, digits, q, printed, std::atoi(e + 1));
  }
  // The shortest digits read back to the same magnitude.
  const int k = format_free(digits, &c.value, 4);
  std::snprintf(got, sizeof got, "%c.%se%d", digits[0], digits + 1, k);
  float back = -1;
  std::from_chars(got, got + std::strlen(got), back);
  const float magnitude = c.value < 0 ? -c.value : c.value;
  expect_text(t, CHECK_READ_BACK, c.bits, back == magnitude ? "same" : got, "same");
}

void check_f0(tally& t, const value_case& c) {
  char want[128];
  char got[128];
  expected_fixed_point(*c.x, 0, want);
  format_f(got, &c.value, 4, 0, 0);
  expect_text(t, CHECK_F0, c.bits, got, want);
}

struct check_flags {
  bool free_only;
  bool big;
  bool sample_all;
};

void check_value(tally& t, std::uint32_t bits, const exact_decimal& x, const check_flags& flags) {
  value_case c{bits, 0.0f, &x};
  std::memcpy(&c.value, &bits, sizeof bits);
  ++t.values;
  if (flags.free_only) {
    check_free(t, c);
    return;
  }
  check_public(t, c);
  if (flags.big) check_big(t, c);
  if (flags.sample_all || bits % 4099 == 0) check_sample(t, c);
  if (flags.sample_all) check_f0(t, c);
}

bool finite(std::uint32_t bits) {
  return ((bits >> 23) & 0xFF) != 0xFF;
}

// Patterns low..high in chunks taken by the workers in turn; within a binade
// each next magnitude is the previous one plus one unit of the last place.
void run_range(const options& o, tally& total) {
  constexpr std::uint64_t chunk = 1 << 16;
  const std::uint64_t first = o.low;
  const std::uint64_t count = std::uint64_t{o.high} - o.low + 1;
  std::atomic<std::uint64_t> next{0};
  std::vector<tally> tallies(static_cast<std::size_t>(o.threads));
  const check_flags flags{o.free_only, o.big, false};
  auto worker = [&](tally& t) {
    exact_decimal x{};
    for (;;) {
      const std::uint64_t start = next.fetch_add(chunk);
      if (start >= count) return;
      const std::uint64_t end = start + chunk < count ? start + chunk : count;
      std::uint32_t binade = 0xFFFFFFFF;
      for (std::uint64_t i = start; i < end; ++i) {
        const auto bits = static_cast<std::uint32_t>(first + i);
        if (!finite(bits)) continue;
        if ((bits >> 23) != binade) {
          binade = bits >> 23;
          magnitude_of(bits, x);
        } else {
          const std::uint32_t biased = binade & 0xFF;
          add(x, two_power(biased == 0 ? -149 : static_cast<int>(biased) - 150));
        }
        check_value(t, bits, x, flags);
      }
    }
  };
  std::vector<std::thread> pool;
  for (tally& t : tallies) pool.emplace_back(worker, std::ref(t));
  for (std::thread& th : pool) th.join();
  for (const tally& t : tallies) {
    total.values += t.values;
    for (int i = 0; i < CHECK_COUNT; ++i) {
      total.runs[i] += t.runs[i];
      total.failures[i] += t.failures[i];
    }
  }
}

std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Every exponent and both signs: the first and last 64 patterns of each binade
// and `stride` evenly spread ones; the patterns around every power of ten; a
// pseudo-random sample.
std::vector<std::uint32_t> strided_patterns(const options& o) {
  std::vector<std::uint32_t> list;
  const std::uint32_t step = (1u << 23) / static_cast<std::uint32_t>(o.stride);
  for (std::uint32_t sign = 0; sign < 2; ++sign) {
    for (std::uint32_t biased = 0; biased < 255; ++biased) {
      const std::uint32_t base = (sign << 31) | (biased << 23);
      for (std::uint32_t f = 0; f < 64; ++f) list.push_back(base | f);
      for (std::uint32_t f = (1u << 23) - 64; f < (1u << 23); ++f) list.push_back(base | f);
      for (std::uint32_t f = 64; f < (1u << 23) - 64; f += step) list.push_back(base | (f + 17));
    }
  }
  for (int k = -45; k <= 38; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    float v = 0;
    std::from_chars(text, text + std::strlen(text), v);
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (std::uint32_t b = bits > 4 ? bits - 4 : 1; b <= bits + 4; ++b) {
      if (finite(b)) list.push_back(b);
    }
  }
  std::uint64_t state = 20240611;
  for (int i = 0; i < o.samples;) {
    const auto bits = static_cast<std::uint32_t>(splitmix(state));
    if (!finite(bits)) continue;
    list.push_back(bits);
    ++i;
  }
  return list;
}

void run_strided(const options& o, tally& total) {
  const std::vector<std::uint32_t> list = strided_patterns(o);
  std::vector<tally> tallies(static_cast<std::size_t>(o.threads));
  const check_flags flags{o.free_only, true, true};
  auto worker = [&](std::size_t which, tally& t) {
    exact_decimal x{};
    for (std::size_t i = which; i < list.size(); i += tallies.size()) {
      magnitude_of(list[i], x);
      check_value(t, list[i], x, flags);
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t i = 0; i < tallies.size(); ++i)
    pool.emplace_back(worker, i, std::ref(tallies[i]));
  for (std::thread& th : pool) th.join();
  for (const tally& t : tallies) {
    total.values += t.values;
    for (int i = 0; i < CHECK_COUNT; ++i) {
      total.runs[i] += t.runs[i];
      total.failures[i] += t.failures[i];
    }
  }
}

int usage() {
  std::fputs(
      "usage: digits_check [--full | --range LO HI | --stride N] [--samples N] [--threads T] "
      "[--big | --free]\n",
      stderr);
  return 2;
}

bool parse_options(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (std::strcmp(a, "--full") == 0) {
      o.full = true;
    } else if (std::strcmp(a, "--big") == 0) {
      o.big = true;
    } else if (std::strcmp(a, "--free") == 0) {
      o.free_only = true;
    } else if (std::strcmp(a, "--threads") == 0 && has_value) {
      o.threads = std::atoi(argv[++i]);
    } else if (std::strcmp(a, "--stride") == 0 && has_value) {
      o.stride = std::atoi(argv[++i]);
    } else if (std::strcmp(a, "--samples") == 0 && has_value) {
      o.samples = std::atoi(argv[++i]);
    } else if (std::strcmp(a, "--range") == 0 && i + 2 < argc) {
      o.has_range = true;
      o.low = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 16));
      o.high = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 16));
    } else {
      return false;
    }
  }
  return o.threads >= 1 && o.stride >= 1 && o.stride <= (1 << 22) && o.samples >= 0 &&
         o.low <= o.high;
}

int report(const tally& t, double seconds) {
  std::uint64_t passed = 0;
  std::uint64_t failed = 0;
  for (int i = 0; i < CHECK_COUNT; ++i) {
    if (t.runs[i] == 0) continue;
    std::printf("  %-24s %12llu checked, %llu failed\n", check_names[i],
                static_cast<unsigned long long>(t.runs[i]),
                static_cast<unsigned long long>(t.failures[i]));
    passed += t.runs[i] - t.failures[i];
    failed += t.failures[i];
  }
  std::printf("digits_check: %llu values in %.1f s\n", static_cast<unsigned long long>(t.values),
              seconds);
  std::printf("%llu passed, %llu failed\n", static_cast<unsigned long long>(passed),
              static_cast<unsigned long long>(failed));
  return failed == 0 && t.values > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parse_options(argc, argv, o)) return usage();
  if (o.full) {
    o.has_range = true;
    o.low = 0;
    o.high = 0xFFFFFFFF;
  }
  const auto start = std::chrono::steady_clock::now();
  tally t;
  if (o.has_range) {
    run_range(o, t);
  } else {
    run_strided(o, t);
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return report(t, spent.count());
}

}  // namespace corvex::digits_check

int main(int argc, char** argv) {
  return corvex::digits_check::main(argc, argv);
}
