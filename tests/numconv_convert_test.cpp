// convert_real: decimal text to binary32, checked against worked examples,
// exact arithmetic, printf of the widened value, std::from_chars and the
// public corpus.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "numconv/convert.h"
#include "numconv/pow10_table.h"

namespace {

// Heap allocations made anywhere in the program, to show that convert_real makes none.
int allocations = 0;

}  // namespace

// The replacements pair malloc with free; the compiler cannot see that the
// pointers reaching them came from the replaced operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // Counted before malloc is tried, so a failed request counts too.
  ++allocations;
  // malloc may answer a request for zero bytes with null, which would be taken here for exhausted
  // memory; asking for one byte avoids that.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
// The compiler may call this sized form instead of the plain one, so both must release with free
// what malloc gave.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// The result is compared as bits because -0 and +0 are equal as floats. The starting pattern makes
// a result that was not written show up as a mismatch. The text is passed as a C string and so
// ends at its first NUL.
std::uint32_t convert(const std::string& text) {
  std::uint32_t bits = 0xDEADBEEF;
  corvex::convert_real(&bits, text.c_str(), 4);
  return bits;
}

// The binary32 nearest to a text in from_chars' grammar (in range only).
std::uint32_t reference(const std::string& text) {
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use, so the end pointer is checked
  // too. A plain text with a leading plus or trailing characters fails here instead of giving a
  // wrong reference.
  EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << text;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float from_bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The layout must take its precision as an int through ".*" and then a double. The longest texts
// asked for here stay far below the buffer's size; snprintf would cut longer ones short.
std::string print(const char* layout, int digits, double value) {
  char text[1024];
  std::snprintf(text, sizeof text, layout, digits, value);
  return text;
}

// The text is not owned. Rows built from temporary strings work because those live until the whole
// expect_cases call has ended.
struct bits_case {
  const char* text;
  std::uint32_t bits;
};

void expect_cases(const std::vector<bits_case>& cases) {
  for (const bits_case& c : cases) {
    EXPECT_EQ(convert(c.text), c.bits) << "text [" << c.text << "]";
  }
}

// Two rows are one below a power of two, 2^33 - 1 and 2^60 - 1; they have more bits than binary32
// holds and must round up into the next exponent.
TEST(ConvertReal, WorkedExamples) {
  expect_cases({
      {"0.1", 0x3DCCCCCD},
      {"0.3", 0x3E99999A},
      {"1.5", 0x3FC00000},
      {"365", 0x43B68000},
      {"2.5e-1", 0x3E800000},
      {"123456789012345678901234567890", 0x6FC77488},
      {"8589934591", 0x50000000},
      {"1152921504606846975", 0x5D800000},
      {"1.17549435e-38", 0x00800000},
  });
}

// Between 2^24 and 2^25 neighbours are 2 apart, so 16777217 lies midway and goes down to 16777216,
// while 16777219 goes up to 16777220; in both cases the last bit of the result is 0.
TEST(ConvertReal, TiesGoToEven) {
  expect_cases({
      {"16777217", 0x4B800000},
      {"16777219", 0x4B800002},
      {"1.000000059604644775390625", 0x3F800000},
      {"1.0000000596046447753906251", 0x3F800001},
      {"1.000000059604644775390624999999999999", 0x3F800000},
      {"8388608.5", 0x4B000000},
      {"8388609.5", 0x4B000002},
      {"0.16777217e8", 0x4B800000},
      {"1677721700000000000000000e-17", 0x4B800000},
      // Just off a midpoint, but nearest to it among doubles: rounding through
      // double first would land on the tie and pick the even neighbour.
      {"5426623582839966e-15", 0x40ADA6E7},
      {"7694873094558716e-15", 0x40F63C67},
      {"5646164178848267e-15", 0x40B4AD61},
      {"6187619972229004e-14", 0x4277813B},
  });
}

// Every midpoint between neighbours, printed exactly (at most 113 significant
// digits), goes to the even one; a hair above goes up, a hair below down.
TEST(ConvertReal, MidpointsNormalAndSubnormal) {
  std::mt19937 random(1);
  // The fixed values cover zero, the step from the largest subnormal 0x7FFFFF to the smallest
  // normal 0x800000, and the last pair of finite neighbours.
  std::vector<std::uint32_t> lows = {0, 1, 2, 0x7FFFFE, 0x7FFFFF, 0x800000, 0x7F7FFFFE};
  // The remainder is at most 0x7F7FFFFE, so low + 1 is still finite.
  for (int i = 0; i < 20000; ++i) lows.push_back(random() % 0x7F7FFFFF);
  // Subnormals are under one percent of the patterns drawn above, so they get draws of their own.
  for (int i = 0; i < 2000; ++i) lows.push_back(random() % 0x800000);
  for (const std::uint32_t low : lows) {
    // The sum of two neighbours needs about 25 bits and a double holds 53, so the midpoint is
    // exact, even the smallest one, 2^-150.
    const double midpoint = (static_cast<double>(from_bits(low)) + from_bits(low + 1)) / 2;
    std::string text = print("%.*e", 112, midpoint);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const std::string exponent = text.substr(e);
    while (mantissa.back() == '0') mantissa.pop_back();
    std::string below = mantissa + "0000000000";  // then a unit of its last digit less
    // Subtracts one from the last place with a borrow: 1.50000000000 becomes 1.49999999999.
    // Trailing zeros turn into nines until a digit can be lowered.
    std::size_t k = below.size() - 1;
    for (; below[k] == '0'; --k) below[k] = '9';
    --below[k];
    const std::uint32_t even = (low & 1) == 0 ? low : low + 1;
    ASSERT_EQ(convert(mantissa + exponent), even) << mantissa << exponent;
    ASSERT_EQ(convert(mantissa + "000000001" + exponent), low + 1) << mantissa << exponent;
    ASSERT_EQ(convert(below + exponent), low) << below << exponent;
    // Further nines bring the text closer to the midpoint but never up to it, so it must still go
    // down.
    ASSERT_EQ(convert(below + "999999999" + exponent), low) << below << exponent;
  }
}

TEST(ConvertReal, Subnormals) {
  const std::string half_smallest =  // 2^-150, exactly
      "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319"
      "094181060791015625e-46";
  const std::string largest_subnormal_tie =  // (2^24 - 1) * 2^-150, between 0x7FFFFF and 0x800000
      "1.175494280757364291727882991035766513322858992758990427682963118425003064965173038558532"
      "4256680905818939208984375e-38";
  // Below 0x00800000 the bits count units of 2^-149, so half_smallest is the tie between 0 and 1
  // and goes to 0. The second row swaps its exponent for one more digit 1, which is enough to tip
  // it to 1.
  expect_cases({
      {half_smallest.c_str(), 0x00000000},
      {(half_smallest.substr(0, half_smallest.size() - 4) + "1e-46").c_str(), 0x00000001},
      {"7.0064923216240853e-46", 0x00000000},
      {"7.0064923216240854e-46", 0x00000001},
      {"1.4e-45", 0x00000001},
      {"2.101947696487225606385594374934874196920392912814773657635602425834686624028790902229"
       "957282543182373046875e-45",
       0x00000002},  // 3 * 2^-150, the tie between 1 and 2
      {"2.1019476964872256e-45", 0x00000001},
      {"2.1019476964872257e-45", 0x00000002},
      {"1e-45", 0x00000001},
      {"1.1754942e-38", 0x007FFFFF},
      {largest_subnormal_tie.c_str(), 0x00800000},
      {"1e-46", 0x00000000},
      {"1e-4999", 0x00000000},
  });
}

TEST(ConvertReal, OverflowThreshold) {
  // 2^128 - 2^103 is midway between the largest finite value, 2^128 - 2^104, and 2^128. The tie
  // goes to the even side, which is infinity; anything less, by however small a fraction, stays
  // finite.
  expect_cases({
      {"3.4028235e38", 0x7F7FFFFF},
      {"3.4028236e38", 0x7F800000},
      {"340282356779733661637539395458142568448", 0x7F800000},  // 2^128 - 2^103
      {"340282356779733661637539395458142568447", 0x7F7FFFFF},
      {"340282356779733661637539395458142568447.999999999999999999999", 0x7F7FFFFF},
      {"340282356779733661637539395458142568448.000000000000000000001", 0x7F800000},
      {"1e39", 0x7F800000},
      {"1e4999", 0x7F800000},
      {"1e5000", 0x7F800000},
      {"1e999999999999", 0x7F800000},
      {"0.00000000000000000000000000000000000000001e80", 0x7F800000},
  });
}

TEST(ConvertReal, SignsOfZerosAndInfinities) {
  // A text without digits counts as zero, and a leading minus still sets the sign bit. The sign
  // also survives underflow and overflow, and a zero mantissa stays zero whatever its exponent.
  expect_cases({
      {"-0", 0x80000000},
      {"-", 0x80000000},
      {"-.e5", 0x80000000},
      {".", 0x00000000},
      {"", 0x00000000},
      {"+0", 0x00000000},
      {"0e6000", 0x00000000},
      {"-0.000e-999", 0x80000000},
      {"-1e-46", 0x80000000},
      {"-1e-4999", 0x80000000},
      {"-1.4e-45", 0x80000001},
      {"-1e39", 0xFF800000},
      {"-3.4028236e38", 0xFF800000},
      {"-1e5000", 0xFF800000},
      {"-3.4028235e38", 0xFF7FFFFF},
      {"-0.1", 0xBDCCCCCD},
      {"+0.1", 0x3DCCCCCD},
  });
}

// Texts in the full grammar against the same value written for from_chars.
TEST(ConvertReal, GrammarVariants) {
  // With this many zeros after the point, the digit 1 stands for 10^-1000000. An exponent of
  // 1000000 brings it back to 1, and larger ones are held at the same limit and give 1 as well,
  // while 999999 gives 0.1.
  const std::string zeros(999999, '0');
  const struct {
    std::string text;
    std::string plain;
  } cases[] = {
      {"1.5d2", "1.5e2"},
      {"1.5D2", "1.5e2"},
      {"1.5q-2", "1.5e-2"},
      {"1.5Q+2", "1.5e2"},
      {"1.5E+2", "1.5e2"},
      {"1.5+2", "1.5e2"},
      {"1.5-2", "1.5e-2"},
      {"-2.35E-03", "-2.35e-3"},
      {"1.5e", "1.5"},
      {"1.5e+", "1.5"},
      {"1.5x7", "1.5"},
      {"1.5 e3", "1.5"},
      {"1.5.3", "1.5"},
      {"5.", "5"},
      {".5", "0.5"},
      {"000123.4500", "123.45"},
      {"1e0000000000000000000000000005", "1e5"},
      // A magnitude above 999,999 counts as 1,000,000, whatever the digits after it.
      {"0." + zeros + "1e1000000", "1"},
      {"0." + zeros + "1e1000001", "1"},
      {"0." + zeros + "1e99999999999999999999", "1"},
      {"0." + zeros + "1e999999", "0.1"},
      {"1" + zeros + "e-1000001", "1e-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert(c.text), reference(c.plain)) << "text [" << c.text.substr(0, 40) << "]";
  }
}

// Every line of the public corpus: 8 hex digits, a blank, the text.
TEST(ConvertReal, PublicCorpus) {
  const std::string path = std::string(CORVEX_TESTDATA_DIR) + "/decimal-to-binary32.txt.xz";
  struct stat info;
  // Without the data directory the test is skipped, not failed.
  if (stat(CORVEX_TESTDATA_DIR, &info) != 0)
    GTEST_SKIP() << "no test data at " << CORVEX_TESTDATA_DIR;
  FILE* pipe = popen(("xz -dc '" + path + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  // fgets hands over at most 4095 characters at a time, so a corpus line has to be shorter than
  // that to be read whole.
  char line[4096];
  int lines = 0;
  int wrong = 0;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    line[std::strcspn(line, "\n")] = '\0';
    ++lines;
    // strtoul stops at the blank after the eight hex digits; the text itself starts at offset 9.
    const std::uint32_t expected = static_cast<std::uint32_t>(std::strtoul(line, nullptr, 16));
    const std::uint32_t got = convert(line + 9);
    // Every mismatch is counted, but only the first 20 are printed.
    if (got != expected && ++wrong <= 20) {
      ADD_FAILURE() << "[" << (line + 9) << "] gives " << std::hex << got << ", expected "
                    << expected;
    }
  }
  const int status = pclose(pipe);
  // Only a failure before the first line leads to a skip; if xz breaks off later, the status check
  // below fails the test.
  if (lines == 0 && status != 0) GTEST_SKIP() << "the decompressor xz cannot be run here";
  EXPECT_EQ(status, 0) << "xz -dc " << path;
  EXPECT_GT(lines, 0);
  EXPECT_EQ(wrong, 0) << "of " << lines << " lines";
}

// Random binary32 values printed with 9 significant digits (enough to tell
// every value apart) and with 61 digits read back to themselves.
TEST(ConvertReal, RoundTripsOfPrintedValues) {
  std::mt19937 random(2);
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t bits = random();
    // An exponent field of all ones marks infinities and NaNs.
    if ((bits & 0x7F800000) == 0x7F800000) continue;  // infinities and NaNs are not decimal texts
    const double value = from_bits(bits);
    ASSERT_EQ(convert(print("%.*e", 8, value)), bits) << print("%.*e", 8, value);
    ASSERT_EQ(convert(print("%.*e", 60, value)), bits) << print("%.*e", 60, value);
    // Forty-five decimals suffice even for the smallest subnormals: 2^-149, about 1.4e-45, prints
    // as 1e-45. The error is at most 0.5e-45, less than half the spacing of 0.7e-45.
    ASSERT_EQ(convert(print("%.*f", 45, value)), bits) << print("%.*f", 45, value);
  }
}

TEST(ConvertReal, LongTexts) {
  const std::string ten_million_zeros(10000000, '0');
  const std::string tie = "1.000000059604644775390625";  // 1 + 2^-24
  const std::string below_tie = "1.000000059604644775390624";
  const std::string ten_million_nines(10000000, '9');
  // Here the digit that decides a tie may stand ten million places in, so the tail cannot be
  // ignored. The saturation rows show the limit at work: taken literally, the text with 15 would
  // be 0.15 and the one with e-10000000 would be 1, but they must give zero and infinity.
  const struct {
    std::string text;
    std::uint32_t bits;
  } cases[] = {
      {tie + ten_million_zeros, 0x3F800000},
      {tie + ten_million_zeros + "1", 0x3F800001},
      {below_tie + ten_million_nines, 0x3F800000},
      {below_tie + ten_million_nines + "e0", 0x3F800000},
      {ten_million_zeros + "1.5", 0x3FC00000},
      {"0." + ten_million_zeros + "15e10000000", 0x00000000},  // the exponent saturates at 10^6
      {"1" + ten_million_zeros, 0x7F800000},
      {"1" + ten_million_zeros + "e-10000000", 0x7F800000},  // the exponent saturates at -10^6
      {"1" + ten_million_zeros.substr(0, 1000009) + "e-1000000", 0x4E6E6B28},  // 10^9
      {"-1." + std::string(10000000, '2'), 0xBF9C71C7},                        // -11/9
  };
  for (const auto& c : cases) {
    // Only the size is reported, as the texts run to millions of characters.
    EXPECT_EQ(convert(c.text), c.bits) << "text of " << c.text.size() << " bytes";
  }
}

TEST(ConvertReal, MakesNoHeapAllocation) {
  const std::string texts[] = {"0.1", "1.000000059604644775390625",
                               std::string(5000, '7') + "e-4990",
                               std::string(3000, '3') + "e-3080"};
  for (const std::string& text : texts) {
    // The strings exist before the count is taken and convert takes them by reference, so any rise
    // in the count comes from the conversion itself.
    const int before = allocations;
    convert(text);
    EXPECT_EQ(allocations, before) << text.substr(0, 30);
  }
}

// The table's 128-bit significands, recomputed by repeated multiplication by 5:
// exact for 10^q, q >= 0; the floor of 10^q's significand for q < 0.
using words = std::vector<std::uint32_t>;  // least significant first

// Multiplies in place. The carry between words is at most 4, so a single extra word at the end can
// hold what is left over.
void multiply_by_5(words& value) {
  std::uint64_t carry = 0;
  for (std::uint32_t& word : value) {
    carry += std::uint64_t{word} * 5;
    word = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  if (carry != 0) value.push_back(static_cast<std::uint32_t>(carry));
}

// Takes copies so that the shorter number can be padded with zero words at its high end; numbers
// of different length then compare by value. The result is -1, 0 or 1.
int compare(words a, words b) {
  while (a.size() < b.size()) a.push_back(0);
  while (b.size() < a.size()) b.push_back(0);
  // Starts at the most significant word; testing before decrementing lets the unsigned index reach
  // 0 without wrapping round.
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

words significand(const corvex::pow10_entry& entry) {
  return {static_cast<std::uint32_t>(entry.low), static_cast<std::uint32_t>(entry.low >> 32),
          static_cast<std::uint32_t>(entry.high), static_cast<std::uint32_t>(entry.high >> 32)};
}

// n must not be negative. For n = 37 the set bit is bit 5 of word 1.
words power_of_two(int n) {
  words value(n / 32 + 1, 0);
  value[n / 32] = 1u << (n % 32);
  return value;
}

TEST(ConvertReal, PowerOfTenTable) {
  for (int q = corvex::pow10_min; q <= corvex::pow10_max; ++q) {
    const corvex::pow10_entry& entry = corvex::lookup_pow10(q);
    // The top bit must be set, which keeps each significand between 2^127 and 2^128 and so makes
    // its exponent unique.
    ASSERT_GE(entry.high >> 63, 1u) << q;
    const int n = q < 0 ? -q : q;
    words power_of_5 = {1};
    for (int i = 0; i < n; ++i) multiply_by_5(power_of_5);
    if (q >= 0) {
      // significand * 2^(exponent - q) = 5^q, the shift making up the difference.
      const int shift = q - entry.exponent;
      // As 10^q is 5^q times 2^q, only the power of 5 has to fit the significand. Equality can
      // hold up to q = 55, since 5^56 needs more than 128 bits. For q = 0 the exponent is -127 and
      // 1 is doubled 127 times.
      words scaled = power_of_5;
      for (int i = 0; i < shift; ++i) {
        std::uint64_t carry = 0;
        for (std::uint32_t& word : scaled) {
          carry += std::uint64_t{word} * 2;
          word = static_cast<std::uint32_t>(carry);
          carry >>= 32;
        }
        if (carry != 0) scaled.push_back(static_cast<std::uint32_t>(carry));
      }
      EXPECT_EQ(compare(scaled, significand(entry)), 0) << q;
    } else {
      // significand <= 2^(-exponent + q) / 5^n < significand + 1.
      words low = significand(entry);
      words high = significand(entry);
      for (int i = 0; i < n; ++i) multiply_by_5(low);
      // Adds one to the number: the loop moves on to the next word only while the current one
      // wraps to zero, so the work is done in its condition.
      for (std::size_t i = 0; i < high.size() && ++high[i] == 0; ++i) {
      }
      for (int i = 0; i < n; ++i) multiply_by_5(high);
      // Both sides are multiplied by 5^n to avoid a division. For q = -1 the exponent is -131 and
      // the bound is 2^130.
      const words bound = power_of_two(-entry.exponent + q);
      EXPECT_LE(compare(low, bound), 0) << q;
      // Strictly greater, because together with the check above this allows only the floor; a
      // significand one too small would fail here.
      EXPECT_GT(compare(high, bound), 0) << q;
    }
  }
}

}  // namespace
