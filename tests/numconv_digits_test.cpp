// Digit generation: format_f, format_fixed ('E') and format_free, through the
// public generators and through the big-natural method on its own, checked
// against worked examples, exact arithmetic, printf of the widened value and
// std::to_chars / std::from_chars.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "numconv/bignat.h"
#include "numconv/digits.h"
#include "numconv/digits_big.h"
#include "numconv/digits_shortest.h"
#include "numconv/digits_text.h"
#include "numconv/digits_unpack.h"
#include "numconv/pow5.h"

namespace {

// Heap allocations made anywhere in the program, to show that the generators make none.
int allocations = 0;

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace corvex;

float from_bits(std::uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::uint32_t bits_of(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Digits with their exponent, as "ddd q", or "(overflow)" / "(none)" when the
// generator answers 1.
std::string with_exponent(const char* digits, int exponent) {
  return std::string(digits) + " " + std::to_string(exponent);
}

// The three generators through one of the two methods.
struct method {
  const char* name;
  std::string (*fixed_point)(float v, int d, int w);
  std::string (*significant)(float v, int d);
  std::string (*shortest)(float v);
};

char text[6000];

std::string public_f(float v, int d, int w) {
  return format_f(text, &v, 4, d, w) == 0 ? text : "(overflow)";
}
std::string public_e(float v, int d) {
  int q = 0;
  return format_fixed('E', text, &v, 4, d, &q) == 0 ? with_exponent(text, q) : "(none)";
}
std::string public_free(float v) {
  const int k = format_free(text, &v, 4);
  return with_exponent(text, k);
}

unpacked_real unpacked(float v) {
  unpacked_real u;
  unpack_real(&v, 4, u);
  return u;
}
std::string big_f(float v, int d, int w) {
  return format_f_big(text, unpacked(v), d, w) == 0 ? text : "(overflow)";
}
std::string big_e(float v, int d) {
  int q = 0;
  return format_fixed_big(text, unpacked(v), d, &q) == 0 ? with_exponent(text, q) : "(none)";
}
std::string big_free(float v) {
  const int k = format_free_big(text, unpacked(v));
  return with_exponent(text, k);
}

void PrintTo(const method& m, std::ostream* os) {
  *os << m.name;
}

const method methods[] = {
    {"public", public_f, public_e, public_free},
    {"big_natural", big_f, big_e, big_free},
};

// printf of the widened value: exact digits rounded to nearest, ties to even.
std::string printf_f(float v, int d) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", d, static_cast<double>(v));
  std::string digits;
  for (const char* p = buffer; *p != '\0'; ++p) {
    if (*p != '-' && *p != '.') digits += *p;
  }
  return digits;
}
std::string printf_e(float v, int d) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*e", d - 1, static_cast<double>(v));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '-' && *p != '.') digits += *p;
  }
  return digits + " " + std::to_string(std::atoi(p + 1));
}
// std::to_chars: the shortest digits, nearest among them (ties to even).
std::string to_chars_free(float v) {
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, v < 0 ? -v : v, std::chars_format::scientific);
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  *r.ptr = '\0';
  return digits + " " + std::to_string(std::atoi(p + 1));
}

class DigitMethods : public ::testing::TestWithParam<method> {};

INSTANTIATE_TEST_SUITE_P(Methods, DigitMethods, ::testing::ValuesIn(methods),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The worked examples: F10.2 and F10.4 (width 10), E with d = 3, shortest.
struct worked_example {
  float value;
  const char* f2;
  const char* f4;
  const char* e3;
  const char* shortest;
};

const worked_example worked_examples[] = {
    {0.0f, "000", "00000", "000 -1", "0 0"},
    {-0.0f, "000", "00000", "000 -1", "0 0"},
    {12.5f, "1250", "125000", "125 1", "125 1"},
    {0.125f, "012", "01250", "125 -1", "125 -1"},
    {0.375f, "038", "03750", "375 -1", "375 -1"},
    {-3.75f, "375", "37500", "375 0", "375 0"},
    {0.0012345f, "000", "00012", "123 -3", "12345 -3"},
    {12345.0f, "1234500", "123450000", "123 4", "12345 4"},
    {123456.7f, "12345670", "1234567031", "123 5", "1234567 5"},
    {9.9996f, "1000", "99996", "100 1", "99996 0"},
    {1.0e-20f, "000", "00000", "100 -20", "1 -20"},
    {from_bits(0x00000001), "000", "00000", "140 -45", "1 -45"},
    {3.4028235e38f, "(overflow)", "(overflow)", "340 38", "34028235 38"},
};

TEST_P(DigitMethods, WorkedExamples) {
  for (const worked_example& c : worked_examples) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(GetParam().fixed_point(c.value, 2, 10), c.f2);
    EXPECT_EQ(GetParam().fixed_point(c.value, 4, 10), c.f4);
    EXPECT_EQ(GetParam().significant(c.value, 3), c.e3);
    EXPECT_EQ(GetParam().shortest(c.value), c.shortest);
  }
}

// Exact halves round to even, except that a value below one unit of the last
// place lying exactly half-way rounds up.
struct fixed_point_case {
  float value;
  int d;
  const char* digits;
};

const fixed_point_case fixed_point_ties[] = {
    {0.5f, 0, "1"},
    {-0.5f, 0, "1"},
    {1.5f, 0, "2"},
    {2.5f, 0, "2"},
    {12.5f, 0, "12"},
    {13.5f, 0, "14"},
    {0.25f, 0, "0"},
    {0.75f, 0, "1"},
    {0.25f, 1, "02"},
    {0.75f, 1, "08"},
    {0.125f, 2, "012"},
    {0.375f, 2, "038"},
    {0.0625f, 3, "0062"},
    {0.03125f, 4, "00312"},
    {from_bits(0x3EFFFFFF), 0, "0"},
    {from_bits(0x3F000001), 0, "1"},
};

TEST_P(DigitMethods, FixedPointTiesAndTheHalfBelowOneUnit) {
  for (const fixed_point_case& c : fixed_point_ties) {
    SCOPED_TRACE(testing::Message() << c.value << " d=" << c.d);
    EXPECT_EQ(GetParam().fixed_point(c.value, c.d, 0), c.digits);
  }
}

TEST_P(DigitMethods, SignificantDigitTiesGoToEven) {
  EXPECT_EQ(GetParam().significant(12.5f, 2), "12 1");
  EXPECT_EQ(GetParam().significant(13.5f, 2), "14 1");
  EXPECT_EQ(GetParam().significant(0.125f, 2), "12 -1");
  EXPECT_EQ(GetParam().significant(0.375f, 2), "38 -1");
  // The stored 0.9995 is 0.99949997...: below the half, whatever its decimal text says.
  EXPECT_EQ(GetParam().significant(0.9995f, 3), "999 -1");
}

// Between 2^20 and 2^22 a quarter lies exactly half-way between two shortest
// candidates one tenth apart: the larger is taken.
TEST_P(DigitMethods, ShortestTieGoesToTheLarger) {
  EXPECT_EQ(GetParam().shortest(1048576.25f), "10485763 6");
  EXPECT_EQ(GetParam().shortest(1048576.75f), "10485768 6");
  EXPECT_EQ(GetParam().shortest(2097152.25f), "20971523 6");
  EXPECT_EQ(GetParam().shortest(2097153.75f), "20971538 6");
}

// Between 2^25 and 2^26 the values are 4 apart: a midpoint 2 away from an even
// significand reads back to it and may be the shortest text; an odd
// significand's midpoints read back to its neighbours.
TEST_P(DigitMethods, ShortestIncludesTheIntervalEndsOnlyWhenEven) {
  EXPECT_EQ(GetParam().shortest(from_bits(0x4C000004)), "3355445 7");   // 33554448, upper end
  EXPECT_EQ(GetParam().shortest(from_bits(0x4C00000A)), "3355447 7");   // 33554472, lower end
  EXPECT_EQ(GetParam().shortest(from_bits(0x4C000005)), "33554452 7");  // odd: 33554450 excluded
  EXPECT_EQ(GetParam().shortest(from_bits(0x4C000007)), "3355446 7");   // odd, inside
}

TEST_P(DigitMethods, RoundingCarriesIntoANewLeadingDigit) {
  EXPECT_EQ(GetParam().fixed_point(9.996f, 2, 0), "1000");
  EXPECT_EQ(GetParam().fixed_point(0.996f, 2, 0), "100");
  EXPECT_EQ(GetParam().fixed_point(99.5f, 0, 0), "100");
  EXPECT_EQ(GetParam().fixed_point(0.0996f, 1, 0), "01");
  EXPECT_EQ(GetParam().significant(9.9996f, 3), "100 1");
  EXPECT_EQ(GetParam().significant(999.5f, 3), "100 3");
  EXPECT_EQ(GetParam().significant(9.5f, 1), "1 1");
  EXPECT_EQ(GetParam().significant(0.099996f, 4), "1000 -1");
}

// Subnormals, the ends of binades, the largest finite value and long digit
// counts (which leave 128-bit arithmetic) agree with the C library.
const std::uint32_t library_patterns[] = {
    0x00000001, 0x00000002, 0x00000003, 0x00000007, 0x000FFFFF, 0x00400000, 0x007FFFFF,
    0x00800000, 0x00800001, 0x00FFFFFF, 0x01000000, 0x0DA24260, 0x3F7FFFFF, 0x3F800000,
    0x3F800001, 0x4B7FFFFF, 0x4B800000, 0x5F000000, 0x7F000000, 0x7F7FFFFE, 0x7F7FFFFF,
};

TEST_P(DigitMethods, AgreesWithTheCLibrary) {
  for (const std::uint32_t pattern : library_patterns) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const float v = from_bits(pattern | sign);
      SCOPED_TRACE(testing::Message() << std::hex << (pattern | sign));
      EXPECT_EQ(GetParam().fixed_point(v, 2, 0), printf_f(v, 2));
      EXPECT_EQ(GetParam().fixed_point(v, 4, 0), printf_f(v, 4));
      EXPECT_EQ(GetParam().fixed_point(v, 60, 0), printf_f(v, 60));
      EXPECT_EQ(GetParam().fixed_point(v, 150, 0), printf_f(v, 150));
      EXPECT_EQ(GetParam().significant(v, 3), printf_e(v, 3));
      EXPECT_EQ(GetParam().significant(v, 9), printf_e(v, 9));
      EXPECT_EQ(GetParam().significant(v, 45), printf_e(v, 45));
      EXPECT_EQ(GetParam().shortest(v), to_chars_free(v));
    }
  }
}

// The value nearest a power of ten that lies below it, with the power inside
// its rounding interval, prints as the single digit 1 with the higher exponent.
TEST_P(DigitMethods, JustBelowAPowerOfTenPrintsOne) {
  int found = 0;
  for (int j = -44; j <= 38; ++j) {
    const std::string power = "1e" + std::to_string(j);
    float v = 0;
    std::from_chars(power.data(), power.data() + power.size(), v);
    char exact[128];
    std::snprintf(exact, sizeof exact, "%.60e", static_cast<double>(v));
    if (exact[0] != '9') continue;  // the nearest value lies above the power
    ++found;
    SCOPED_TRACE(power);
    EXPECT_EQ(GetParam().shortest(v), "1 " + std::to_string(j));
    EXPECT_EQ(GetParam().shortest(from_bits(bits_of(v) - 1)),
              to_chars_free(from_bits(bits_of(v) - 1)));
  }
  EXPECT_GT(found, 10);
}

// The early width answer of format_f: 1 when h + d exceeds w, h the exponent
// of the leading digit; the sign, the point and a rounding carry are not counted.
struct width_case {
  float value;
  int d;
  int w;
  const char* result;
};

const width_case width_cases[] = {
    {1e9f, 2, 10, "(overflow)"},
    {999999936.0f, 2, 10, "99999993600"},
    {1e7f, 4, 10, "(overflow)"},
    {9999999.0f, 4, 10, "99999990000"},
    {100.0f, 2, 3, "(overflow)"},
    {99.99f, 2, 3, "9999"},
    {9.996f, 2, 2, "1000"},
    {0.015625f, 4, 1, "(overflow)"},
    {0.01f, 4, 1, "00100"},  // stored 0.0099999998: h = -3
    {0.001f, 4, 1, "00010"},
    {0.0f, 2, 1, "000"},
    {3.4028235e38f, 2, 40, "34028234663852885981170418348451692544000"},
};

TEST_P(DigitMethods, WidthAnswer) {
  for (const width_case& c : width_cases) {
    SCOPED_TRACE(testing::Message() << c.value << " d=" << c.d << " w=" << c.w);
    EXPECT_EQ(GetParam().fixed_point(c.value, c.d, c.w), c.result);
  }
}

TEST_P(DigitMethods, SignificantWithNoDigitsAnswersOne) {
  EXPECT_EQ(GetParam().significant(1.5f, 0), "(none)");
  EXPECT_EQ(GetParam().significant(0.0f, 0), "(none)");
}

TEST(DigitGenerators, MakeNoHeapAllocation) {
  const float values[] = {0.0f, 1.5f, 0.0012345f, 123456.7f, 1e-40f, 3.4028235e38f, 1048576.25f};
  char buffer[256];
  int q = 0;
  const int before = allocations;
  for (const float v : values) {
    format_f(buffer, &v, 4, 2, 10);
    format_f(buffer, &v, 4, 60, 0);
    format_fixed('E', buffer, &v, 4, 3, &q);
    format_fixed('E', buffer, &v, 4, 45, &q);
    format_free(buffer, &v, 4);
  }
  EXPECT_EQ(allocations, before);
}

TEST(DigitGenerators, AnUnsupportedKindIsAnInternalError) {
  const double v = 1.5;
  char buffer[64];
  int q = 0;
  EXPECT_EXIT(format_f(buffer, &v, 8, 2, 10), testing::ExitedWithCode(3),
              "Internal Error: unpack_real\\(\\): Bad kind");
  EXPECT_EXIT(format_fixed('E', buffer, &v, 8, 3, &q), testing::ExitedWithCode(3),
              "Internal Error: unpack_real\\(\\): Bad kind");
  EXPECT_EXIT(format_free(buffer, &v, 8), testing::ExitedWithCode(3),
              "Internal Error: unpack_real\\(\\): Bad kind");
}

// The power-of-five tables against powers recomputed here by repeated
// multiplication in 32-bit words.
TEST(PowerOfFiveTables, EveryServedPowerIsExact) {
  std::vector<std::uint32_t> expected{1};
  static bignat got;
  for (int n = 1; n <= pow5_max; ++n) {
    std::uint64_t carry = 0;
    for (std::uint32_t& word : expected) {
      const std::uint64_t p = std::uint64_t{word} * 5 + carry;
      word = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0) expected.push_back(static_cast<std::uint32_t>(carry));
    get_pow5(n - 1, got);
    std::vector<std::uint32_t> words;
    for (int i = 0; i <= got.top; ++i) {
      words.push_back(static_cast<std::uint32_t>(got.w[i]));
      words.push_back(static_cast<std::uint32_t>(got.w[i] >> 32));
    }
    while (words.size() > 1 && words.back() == 0) words.pop_back();
    ASSERT_EQ(words, expected) << "5^" << n;
  }
}

// v x 2^twos x 10^tens as a big natural, for exponents of at least 0.
bignat natural_of(std::uint64_t v, int twos, int tens) {
  bignat a;
  short_shift_left(a, v, twos);
  for (int i = 0; i < tens; ++i) mul10(a);
  return a;
}

// a x 2^s x 10^t against b x 2^u x 10^v: -1, 0 or 1, exactly.
int compare_scaled(std::uint64_t a, int s, int t, std::uint64_t b, int u, int v) {
  const int twos = std::min(s, u);
  const int tens = std::min(t, v);
  return big_comp(natural_of(a, s - twos, t - tens), natural_of(b, u - twos, v - tens));
}

// The shortest-digit scale of every binary32 exponent q puts the rounding
// interval's width (2^q, or 3 x 2^(q-2) below a normal power of two) in
// [10^k, 10^(k+1)); each power of ten 10^j the scales take is tabled rounded
// up to a 64-bit significand: exact up to 10^27, else less than one unit above.
TEST(ShortestDigitTables, ScalesAndPowersOfTenAgreeWithExactArithmetic) {
  using namespace shortest_detail;
  for (int q = -149; q <= 104; ++q) {
    for (const bool narrow : {false, true}) {
      if (narrow && q == -149) continue;  // subnormals have no nearer lower neighbour
      const int k = scale_of(q, narrow);
      const std::uint64_t w = narrow ? 3 : 1;
      const int t = narrow ? q - 2 : q;
      EXPECT_LE(compare_scaled(1, 0, k, w, t, 0), 0) << "q=" << q << " narrow=" << narrow;
      EXPECT_LT(compare_scaled(w, t, 0, 1, 0, k + 1), 0) << "q=" << q << " narrow=" << narrow;
    }
  }
  for (int j = min_ten; j <= max_ten; ++j) {
    const ten_power& p = ten_powers[j - min_ten];
    SCOPED_TRACE(testing::Message() << "10^" << j);
    EXPECT_GE(p.significand, std::uint64_t{1} << 63);
    const int above = compare_scaled(p.significand, p.exponent, 0, 1, 0, j);
    EXPECT_EQ(above, j >= 0 && j <= 27 ? 0 : 1);
    EXPECT_LT(compare_scaled(p.significand - 1, p.exponent, 0, 1, 0, j), 0);
  }
}

// Big naturals where the word counts decide, and carries and borrows across words.
bignat natural(std::initializer_list<std::uint64_t> words) {
  bignat a{};
  a.top = -1;
  for (const std::uint64_t w : words) a.w[++a.top] = w;
  return a;
}

constexpr std::uint64_t all_ones = ~std::uint64_t{0};

TEST(BigNaturals, AddCompare) {
  struct add_cmp_case {
    bignat r, m, s;
    int expected;
  };
  const add_cmp_case cases[] = {
      {natural({all_ones}), natural({1}), natural({0, 1}), 0},
      {natural({all_ones}), natural({2}), natural({0, 1}), 1},
      {natural({all_ones}), natural({0}), natural({0, 1}), -1},
      {natural({5}), natural({0}), natural({0, 0, 1}), -1},
      {natural({0, 0, 1}), natural({1}), natural({7}), 1},
      {natural({0, 1}), natural({0, 1}), natural({0, 2}), 0},
      {natural({0, 1}), natural({0, 1}), natural({1, 2}), -1},
      {natural({0, all_ones}), natural({0, 1}), natural({0, 0, 1}), 0},
      {natural({1, all_ones}), natural({0, 1}), natural({0, 0, 1}), 1},
  };
  for (const add_cmp_case& c : cases) {
    EXPECT_EQ(add_cmp(c.r, c.m, c.s), c.expected) << &c - cases;
  }
}

TEST(BigNaturals, SubtractShiftAndMultiply) {
  bignat a = natural({0, 1});
  EXPECT_EQ(sub_big(a, natural({1})), 0);
  EXPECT_EQ(big_comp(a, natural({all_ones})), 0);
  EXPECT_EQ(sub_big(a, natural({0, 1})), 1);  // negative: reported, a unchanged
  EXPECT_EQ(big_comp(a, natural({all_ones})), 0);
  bignat shifted;
  big_shift_left(natural({all_ones, 1}), 65, shifted);
  EXPECT_EQ(big_comp(shifted, natural({0, all_ones - 1, 3})), 0);
  bignat b = natural({all_ones / 5 + 1});  // 10 * b = 2 * 2^64 + 8
  mul10(b);
  EXPECT_EQ(big_comp(b, natural({8, 2})), 0);
}

}  // namespace

// Integers that the table editors write in fixed steps: the digit count at
// each power of ten and one below it, and the text against printf.
TEST(IntegerText, CountAndDigitsAtEachPowerOfTen) {
  std::vector<std::uint32_t> values = {0, 1, 4294967295u};
  for (std::uint32_t p = 10; p <= 1000000000u; p *= 10) {
    values.push_back(p - 1);
    values.push_back(p);
    if (p == 1000000000u) break;
  }
  for (const std::uint32_t n : values) {
    char expected[16];
    const int length = std::snprintf(expected, sizeof expected, "%u", n);
    EXPECT_EQ(corvex::digit_count(n), length) << n;
    if (n >= 1000000000u) continue;
    char out[32];
    std::memset(out, 'x', sizeof out);
    corvex::write_below_1e9(out, n, length);
    EXPECT_STREQ(out, expected);
  }
}
