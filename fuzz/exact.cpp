/*
 * Turns decimal texts and binary32 patterns into whole numbers scaled by powers of two and ten, so
 * that roundings are settled by comparing integers of unbounded size. Floating point serves only
 * for a first guess at a decimal exponent, which exact comparisons then correct. Multiplying,
 * adding and shifting change their natural in place, so code that still needs the old value copies
 * it first. In the text-to-bits direction a search over bit patterns compares the decimal value
 * with midpoints; in the other direction a scaled value is divided and its remainder compared with
 * one half. No state is kept between calls.
 */
#include "fuzz/exact.h"

#include <algorithm>
#include <cmath>

namespace corvex::fuzz {

namespace {

// Indexed by the exponent, 0 to 9. 10^9 is the largest power of ten that fits in 32 bits, which is
// why digits are handled nine at a time.
constexpr std::uint32_t small_pow10[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};

// compare() decides by word count first, so a zero word left on top would make a number look
// larger than it is.
void trim(natural& n) {
  while (!n.words.empty() && n.words.back() == 0) n.words.pop_back();
}

// n /= divisor; returns the remainder.
std::uint32_t divide_small(natural& n, std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t i = n.words.size(); i-- > 0;) {
    // The remainder is below the divisor, so the quotient of this step is below 2^32 and the cast
    // loses nothing.
    const std::uint64_t current = (remainder << 32) | n.words[i];
    n.words[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  trim(n);
  return static_cast<std::uint32_t>(remainder);
}

bool is_odd(const natural& n) {
  return !n.words.empty() && (n.words[0] & 1) != 0;
}

natural power_of_two(unsigned exponent) {
  natural n = make_natural(1);
  shift_left(n, exponent);
  return n;
}

natural power_of_ten(unsigned exponent) {
  natural n = make_natural(1);
  multiply_pow10(n, exponent);
  return n;
}

std::string padded(std::string digits, std::size_t length) {
  if (digits.size() < length) digits.insert(0, length - digits.size(), '0');
  return digits;
}

// The largest q <= limit with q * den <= num.
std::uint32_t floor_quotient(const natural& num, const natural& den, std::uint32_t limit) {
  std::uint32_t low = 0;
  std::uint32_t high = limit;
  while (low < high) {
    // The midpoint is rounded up: with high = low + 1 it is high, so low = mid still makes
    // progress. Rounded down, the loop would not end there. low * den <= num holds throughout,
    // starting from 0.
    const std::uint32_t mid = low + (high - low + 1) / 2;
    natural product = den;
    multiply_small(product, mid);
    if (compare(product, num) <= 0) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

}  // namespace

natural make_natural(std::uint64_t v) {
  natural n;
  for (; v != 0; v >>= 32) n.words.push_back(static_cast<std::uint32_t>(v));
  return n;
}

natural decimal_natural(const std::string& digits) {
  natural n;
  // Takes nine digits at a time from the left: "1234567890123" gives 123456789, then is multiplied
  // by 10^4 and has 123 added. An empty string or one of zeros gives zero, without words.
  for (std::size_t i = 0; i < digits.size();) {
    const std::size_t take = std::min<std::size_t>(9, digits.size() - i);
    std::uint32_t chunk = 0;
    for (std::size_t j = 0; j < take; ++j)
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i + j] - '0');
    multiply_small(n, small_pow10[take]);
    add_small(n, chunk);
    i += take;
  }
  return n;
}

void multiply_small(natural& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& w : n.words) {
    // Cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 is below 2^64.
    const std::uint64_t product = static_cast<std::uint64_t>(w) * factor + carry;
    w = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) n.words.push_back(static_cast<std::uint32_t>(carry));
  // Needed for a factor of 0, which leaves only zero words.
  trim(n);
}

void add_small(natural& n, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::size_t i = 0; carry != 0 && i < n.words.size(); ++i) {
    const std::uint64_t sum = n.words[i] + carry;
    n.words[i] = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
  if (carry != 0) n.words.push_back(static_cast<std::uint32_t>(carry));
}

void multiply_pow10(natural& n, unsigned exponent) {
  for (; exponent >= 9; exponent -= 9) multiply_small(n, 1000000000u);
  if (exponent > 0) multiply_small(n, small_pow10[exponent]);
}

void shift_left(natural& n, unsigned bits) {
  // Zero must stay without words; the insertion at the end would otherwise give it zero words.
  if (n.words.empty()) return;
  const unsigned b = bits % 32;
  // For b = 0 the shift by 32 - b would be a shift by the full word width, which C++ leaves
  // undefined.
  if (b != 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t& w : n.words) {
      const std::uint32_t next = w >> (32 - b);
      w = (w << b) | carry;
      carry = next;
    }
    if (carry != 0) n.words.push_back(carry);
  }
  n.words.insert(n.words.begin(), bits / 32, 0u);
}

void shift_right(natural& n, unsigned bits) {
  const std::size_t drop = bits / 32;
  if (drop >= n.words.size()) {
    n.words.clear();
    return;
  }
  n.words.erase(n.words.begin(), n.words.begin() + static_cast<long>(drop));
  const unsigned b = bits % 32;
  if (b != 0) {
    for (std::size_t i = 0; i < n.words.size(); ++i) {
      // Going upwards, word i + 1 is still unshifted when its low bits are taken.
      const std::uint32_t high = i + 1 < n.words.size() ? n.words[i + 1] << (32 - b) : 0u;
      n.words[i] = (n.words[i] >> b) | high;
    }
  }
  trim(n);
}

natural subtract(const natural& a, const natural& b) {
  natural r = a;
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < r.words.size(); ++i) {
    std::int64_t d = static_cast<std::int64_t>(r.words[i]) - borrow -
                     (i < b.words.size() ? static_cast<std::int64_t>(b.words[i]) : 0);
    // At its lowest d is -2^32, so adding 2^32 once always brings it back into range, with a
    // borrow of 1.
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += static_cast<std::int64_t>(1) << 32;
    r.words[i] = static_cast<std::uint32_t>(d);
  }
  trim(r);
  return r;
}

int compare(const natural& a, const natural& b) {
  if (a.words.size() != b.words.size()) return a.words.size() < b.words.size() ? -1 : 1;
  for (std::size_t i = a.words.size(); i-- > 0;) {
    if (a.words[i] != b.words[i]) return a.words[i] < b.words[i] ? -1 : 1;
  }
  return 0;
}

std::string decimal_text(natural n) {
  if (n.words.empty()) return "0";
  std::string text;
  while (!n.words.empty()) {
    std::uint32_t chunk = divide_small(n, 1000000000u);
    // While higher words remain, the piece is written with all nine digits, inner zeros included;
    // only the topmost piece stops at its first digit. 1000000005 gives the pieces 5, written as
    // 000000005, and 1.
    for (int i = 0; i < 9 && (chunk != 0 || !n.words.empty()); ++i) {
      text.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  std::reverse(text.begin(), text.end());
  return text;
}

// The sign bit must be clear, since it would be taken into the exponent. 0x3F800000 has the biased
// exponent 127 and gives 2^23 * 2^-23 = 1.
dyadic pattern_value(std::uint32_t pattern) {
  const std::uint32_t biased = pattern >> 23;
  const std::uint32_t fraction = pattern & 0x7FFFFF;
  // Subnormals have no implied top bit and share the exponent of biased 1, hence -149 and not
  // -150.
  if (biased == 0) return {fraction, -149};
  return {fraction | 0x800000u, static_cast<int>(biased) - 150};
}

// Adds both values at a's exponent and halves by lowering the exponent by one, so no bit is lost.
// Pattern 0 gives 1 * 2^-150, half the smallest subnormal.
dyadic upper_midpoint(std::uint32_t pattern) {
  const dyadic a = pattern_value(pattern);
  const dyadic b = pattern_value(pattern + 1);
  // b's exponent is a's or one more (at a power of two).
  return {a.m + (b.m << (b.e - a.e)), a.e - 1};
}

int compare_scaled(natural a, long a2, long a10, natural c, long c2, long c10) {
  // Taking the smaller exponent off both sides keeps the order and leaves no negative power, so
  // both sides stay whole numbers.
  const long twos = std::min(a2, c2);
  const long tens = std::min(a10, c10);
  shift_left(a, static_cast<unsigned>(a2 - twos));
  shift_left(c, static_cast<unsigned>(c2 - twos));
  multiply_pow10(a, static_cast<unsigned>(a10 - tens));
  multiply_pow10(c, static_cast<unsigned>(c10 - tens));
  return compare(a, c);
}

std::uint32_t nearest_binary32(bool negative, const std::string& text_digits, long k) {
  const std::uint32_t sign = negative ? 0x80000000u : 0u;
  const std::size_t first = text_digits.find_first_not_of('0');
  if (first == std::string::npos) return sign;
  std::string digits = text_digits.substr(first);
  const std::size_t last = digits.find_last_not_of('0');
  // Trailing zeros move into the power of ten: "1500" with k = -2 becomes "15" with k = 0. With
  // leading zeros gone too, the value lies from 10^(length - 1 + k) up to, but not including,
  // 10^(length + k), which the two range checks rely on.
  k += static_cast<long>(digits.size() - last - 1);
  digits.resize(last + 1);
  const long length = static_cast<long>(digits.size());
  // Below 10^-46 lies below half the smallest subnormal (2^-150 ~ 7.0e-46);
  // from 10^39 on lies beyond the largest finite value.
  if (length + k <= -46) return sign;
  if (length - 1 + k >= 39) return sign | 0x7F800000u;
  natural value = decimal_natural(digits);
  multiply_pow10(value, static_cast<unsigned>(std::max(k, 0L)));
  // The value is now value / scale, and at least one of the two powers of ten is 1.
  const natural scale = power_of_ten(static_cast<unsigned>(std::max(-k, 0L)));
  // The smallest pattern whose upper midpoint lies above the value, or on it
  // with an even pattern (ties to even). 0x7F800000 is infinity.
  std::uint32_t low = 0;
  std::uint32_t high = 0x7F800000u;
  while (low < high) {
    // mid stays below 0x7F800000, so the midpoint never needs a pattern beyond that of infinity.
    const std::uint32_t mid = low + (high - low) / 2;
    const dyadic midpoint = upper_midpoint(mid);
    natural left = value;
    natural right = scale;
    multiply_small(right, static_cast<std::uint32_t>(midpoint.m));
    if (midpoint.e >= 0) {
      shift_left(right, static_cast<unsigned>(midpoint.e));
    } else {
      // A negative power of two is moved to the other side of the comparison as a positive one.
      shift_left(left, static_cast<unsigned>(-midpoint.e));
    }
    const int c = compare(left, right);
    // 16777217 lies exactly between 0x4B800000 (16777216) and the next pattern; the first is even,
    // so it is kept. A tie above the odd 0x7F7FFFFF goes to infinity.
    if (c < 0 || (c == 0 && (mid & 1) == 0)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return sign | low;
}

decimal_text_value read_decimal(const std::string& text) {
  decimal_text_value v{false, "", 0};
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) v.negative = text[i++] == '-';
  bool period = false;
  long right_digits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      v.digits.push_back(c);
      if (period) ++right_digits;
    } else if (c == '.' && !period) {
      period = true;
    } else {
      break;
    }
  }
  long exponent = 0;
  bool exponent_negative = false;
  if (i < text.size() && std::string("EeDdQq+-").find(text[i]) != std::string::npos) {
    // A letter is skipped, but a bare sign is left for the next line, as it both starts the
    // exponent and gives its sign.
    if (text[i] != '+' && text[i] != '-') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      // Stopping here keeps a long run of exponent digits from overflowing; the rest of them are
      // not read.
      if (exponent > 999999) {
        exponent = 1000000;
        break;
      }
    }
  }
  // "-1.25E3" gives the digits 125 and k = 3 - 2 = 1, thus 1250 with the sign apart.
  v.k = (exponent_negative ? -exponent : exponent) - right_digits;
  return v;
}

int decimal_exponent(std::uint64_t m, int e) {
  const natural value = make_natural(m);
  const natural one = make_natural(1);
  // Near a power of ten the logarithm can round to the wrong side, so the two loops settle t
  // exactly. m must not be 0, which has no finite logarithm.
  int t = static_cast<int>(std::floor(std::log10(static_cast<double>(m)) + e * std::log10(2.0)));
  while (compare_scaled(one, 0, t, value, e, 0) > 0) --t;
  while (compare_scaled(one, 0, t + 1, value, e, 0) <= 0) ++t;
  return t;
}

std::string rounded_fixed(std::uint32_t pattern, int d) {
  const dyadic v = pattern_value(pattern);
  natural scaled = make_natural(v.m);
  multiply_pow10(scaled, static_cast<unsigned>(d));
  if (v.e >= 0) {
    shift_left(scaled, static_cast<unsigned>(v.e));
    // The padding keeps a digit before the d decimals: 0.5 with d = 2 is 50 and, on the path
    // below, becomes "050".
    return padded(decimal_text(scaled), static_cast<std::size_t>(d) + 1);
  }
  const unsigned s = static_cast<unsigned>(-v.e);
  natural quotient = scaled;
  shift_right(quotient, s);
  natural back = quotient;
  shift_left(back, s);
  // What the shift dropped is compared with half of 2^s. For d = 0, 0.5 is a tie on the even 0 and
  // stays "0", while 1.5 is a tie on the odd 1 and becomes "2".
  const int c = compare(subtract(scaled, back), power_of_two(s - 1));
  if (c > 0 || (c == 0 && is_odd(quotient))) add_small(quotient, 1);
  return padded(decimal_text(quotient), static_cast<std::size_t>(d) + 1);
}

std::string rounded_significant(std::uint32_t pattern, int d, int* exponent) {
  const dyadic v = pattern_value(pattern);
  const int t = decimal_exponent(v.m, v.e);
  // Scaling by 10^s puts d digits before the decimal point; a negative s goes into the denominator
  // instead. d must be 1 to 9, as it also indexes small_pow10.
  const int s = d - 1 - t;
  natural num = make_natural(v.m);
  shift_left(num, static_cast<unsigned>(std::max(v.e, 0)));
  multiply_pow10(num, static_cast<unsigned>(std::max(s, 0)));
  natural den = power_of_two(static_cast<unsigned>(std::max(-v.e, 0)));
  multiply_pow10(den, static_cast<unsigned>(std::max(-s, 0)));
  const std::uint32_t limit = small_pow10[d];
  std::uint32_t q = floor_quotient(num, den, limit);
  // Round: compare 2 num with (2q + 1) den.
  natural twice = num;
  shift_left(twice, 1);
  natural half_up = den;
  multiply_small(half_up, 2 * q + 1);
  const int c = compare(twice, half_up);
  if (c > 0 || (c == 0 && (q & 1) != 0)) ++q;
  *exponent = t;
  // Rounding up can carry into a new digit: 9.96 with d = 2 scales to 99.6, q goes from 99 to 100,
  // and the result is "10" with the exponent one higher.
  if (q == limit) {
    *exponent = t + 1;
    return "1" + std::string(static_cast<std::size_t>(d - 1), '0');
  }
  return padded(decimal_text(make_natural(q)), static_cast<std::size_t>(d));
}

}  // namespace corvex::fuzz
