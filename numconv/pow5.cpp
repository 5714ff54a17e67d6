/*
 * Builds two tables of powers of five at compile time and serves single powers from them at run
 * time. Each table is made by walking its powers twice, first to add up the words needed and then
 * to copy them behind a directory of counts and offsets. A lookup copies one stored power and, for
 * large exponents, multiplies it by a small one.
 */
#include "numconv/pow5.h"

#include <array>

#include "diag/diag.h"

namespace corvex {

namespace {

__extension__ using u128 = unsigned __int128;

// A power of five while the tables are built: `n` words in use.
struct building_power {
  std::uint64_t w[bignat_words] = {};
  int n = 1;
};

// The sum cannot overflow: (2^64 - 1)^2 + 2^64 - 1 is below 2^128. A final carry adds a word, so
// `n` never counts a leading zero word.
constexpr void times(building_power& a, std::uint64_t m) {
  std::uint64_t carry = 0;
  for (int i = 0; i < a.n; ++i) {
    const u128 p = static_cast<u128>(a.w[i]) * m + carry;
    a.w[i] = static_cast<std::uint64_t>(p);
    carry = static_cast<std::uint64_t>(p >> 64);
  }
  if (carry != 0) a.w[a.n++] = carry;
}

constexpr std::uint64_t five_to(int r) {
  std::uint64_t p = 1;
  for (int i = 0; i < r; ++i) p *= 5;
  return p;
}

// Walks 5^1 .. 5^325, handing each to `visit`.
template <typename Visit>
constexpr void walk_small(Visit visit) {
  building_power p;
  p.w[0] = 1;
  for (int n = 1; n <= small_p5_max; ++n) {
    times(p, 5);
    visit(n, p);
  }
}

// Walks 5^(326 + 26q) for q from 0, handing each to `visit`.
template <typename Visit>
constexpr void walk_big(Visit visit) {
  building_power p;
  p.w[0] = 1;
  for (int n = 0; n < big_p5_base; ++n) times(p, 5);
  for (int q = 0; q < big_p5_count; ++q) {
    visit(q, p);
    // Also runs after the last visit, reaching 5^5240, so the capacity must hold that too.
    times(p, five_to(big_p5_step));
  }
}

constexpr std::size_t small_total() {
  std::size_t total = 0;
  walk_small([&](int, const building_power& p) { total += static_cast<std::size_t>(p.n); });
  return total;
}

constexpr std::size_t big_total() {
  std::size_t total = 0;
  walk_big([&](int, const building_power& p) { total += static_cast<std::size_t>(p.n); });
  return total;
}

template <std::size_t Words, int Entries>
struct power_table {
  std::array<std::uint64_t, Words> words{};
  std::array<pow5_entry, Entries> dir{};
};

constexpr auto small_table = [] {
  power_table<small_total(), small_p5_max + 1> t;
  std::uint32_t at = 0;
  walk_small([&](int n, const building_power& p) {
    // Entry 0 is never visited and stays {0, 0}.
    t.dir[n] = {static_cast<std::uint32_t>(p.n), at};
    for (int i = 0; i < p.n; ++i) t.words[at++] = p.w[i];
  });
  return t;
}();

constexpr auto big_table = [] {
  power_table<big_total(), big_p5_count> t;
  std::uint32_t at = 0;
  walk_big([&](int q, const building_power& p) {
    t.dir[q] = {static_cast<std::uint32_t>(p.n), at};
    for (int i = 0; i < p.n; ++i) t.words[at++] = p.w[i];
  });
  return t;
}();

// Words of `out` above the new top keep their old contents.
void load(const std::uint64_t* words, const pow5_entry& e, bignat& out) {
  for (std::uint32_t i = 0; i < e.words; ++i) out.w[i] = words[e.offset + i];
  out.top = static_cast<int>(e.words) - 1;
}

}  // namespace

const std::uint64_t* const power5 = small_table.words.data();
const pow5_entry* const small_p5 = small_table.dir.data();
const std::uint64_t* const big_power5 = big_table.words.data();
const pow5_entry* const big_p5 = big_table.dir.data();

void get_pow5(int i, bignat& out) {
  const int n = i + 1;
  if (n < 1 || n > pow5_max) internal_error("get_pow5(): power out of range");
  if (n <= small_p5_max) return load(power5, small_p5[n], out);
  // For n = 1000, 674 = 25 * 26 + 24: 5^976 is loaded and multiplied by 5^24.
  const int q = (n - big_p5_base) / big_p5_step;
  const int r = (n - big_p5_base) % big_p5_step;
  load(big_power5, big_p5[q], out);
  // One word suffices, as 5^25 < 2^64. Without the test, r = 0 would read offset 0, which holds
  // 5^1, and give five times the power.
  if (r > 0) big_short_mul(out, power5[small_p5[r].offset]);
}

}  // namespace corvex
