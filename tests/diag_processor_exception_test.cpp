// Processor exceptions after start-up: the exception's name on standard error
// and exit status 95; floating-point faults are not trapped at all.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <ostream>
#include <string>

#include "diag/diag.h"

namespace corvex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_sanitizers = true;
#else
constexpr bool under_sanitizers = false;
#endif

// Opaque to the optimiser, so that each fault really happens at run time.
int* volatile null_pointer = nullptr;
volatile int zero = 0;
volatile int never = -1;

void access_violation() {
  *null_pointer = 1;
}

void integer_division_by_zero() {
  volatile int one = 1;
  volatile int quotient = one / zero;
  (void)quotient;
}

// Each frame holds a page of its own and hands it to the next, so that the
// calls can neither be merged into a loop nor kept off the stack.
[[gnu::noinline]] int recurse(volatile char* previous, int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(previous[0] + 1);
  if (depth == never) return frame[0];
  return recurse(frame, depth + 1) + frame[1];
}

void stack_overflow() {
  volatile char first[1] = {0};
  (void)recurse(first, 0);
}

struct fault_case {
  const char* label;
  void (*fault)();
  const char* line;
};

const fault_case fault_cases[] = {
    {"access_violation", access_violation, "Exception: Access Violation"},
    {"integer_division", integer_division_by_zero, "Exception: Integer division by zero"},
    {"stack_overflow", stack_overflow, "Exception: Stack overflow"},
};

void PrintTo(const fault_case& c, std::ostream* out) {
  *out << c.label;
}

class processor_exception : public ::testing::TestWithParam<fault_case> {};

TEST_P(processor_exception, names_it_and_exits_95) {
  if (under_sanitizers) GTEST_SKIP() << "the sanitizers take these faults over themselves";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fault_case& c = GetParam();
  EXPECT_EXIT(
      {
        runtime_start();
        c.fault();
      },
      ::testing::ExitedWithCode(EXIT_EXCEPTION), c.line);
}

std::string case_label(const ::testing::TestParamInfo<fault_case>& param) {
  return param.param.label;
}

INSTANTIATE_TEST_SUITE_P(faults, processor_exception, ::testing::ValuesIn(fault_cases), case_label);

// After start-up arithmetic rounds to nearest and a floating-point fault gives
// its IEEE result instead of ending the process.
TEST(floating_point_environment, rounds_to_nearest_and_traps_nothing) {
  std::fesetround(FE_UPWARD);
  runtime_start();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  volatile float one = 1.0f;
  volatile float nothing = 0.0f;
  EXPECT_TRUE(std::isinf(one / nothing));
  EXPECT_TRUE(std::isnan(nothing / nothing));
  volatile float huge = 3.0e38f;
  EXPECT_TRUE(std::isinf(huge * 10.0f));
  // 1 + 2^-24 lies halfway between 1 and its successor: the tie goes to the even 1.
  volatile float half_ulp = 0x1p-24f;
  EXPECT_EQ(one + half_ulp, 1.0f);
  runtime_stop();
}

}  // namespace
}  // namespace corvex
