/*
 * Checks the real and integer math functions against exact values: powers of two over the whole
 * binary64 range, rounding and trigonometry against the standard library, and integer powers at
 * the edges of int. Results that do not fit an int must end the program, so those cases run as
 * death tests.
 */
#include "std/math_real.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Every power of two that binary64 holds, built by exact halving and doubling.
TEST(MathRealPow2, ExactForEveryRepresentablePower) {
  // Doubling and halving a power of two is exact in binary64, down through the subnormals to
  // 2^-1074, so == is the right comparison. The last doubling overflows to infinity, but p is
  // reset before it is used again.
  double p = 1.0;
  for (int n = 0; n <= 1023; ++n, p *= 2.0) ASSERT_EQ(math_real::pow2(n), p) << n;
  p = 1.0;
  for (int n = 0; n >= -1074; --n, p /= 2.0) ASSERT_EQ(math_real::pow2(n), p) << n;
}

TEST(MathRealPow2, OutsideTheRangeGivesZeroOrInfinity) {
  EXPECT_EQ(math_real::pow2(-1022), std::numeric_limits<double>::min());
  EXPECT_EQ(math_real::pow2(-1074), std::numeric_limits<double>::denorm_min());
  // One step below the smallest subnormal the result is zero. The sign is tested separately
  // because -0.0 == 0.0 holds.
  EXPECT_EQ(math_real::pow2(-1075), 0.0);
  EXPECT_FALSE(std::signbit(math_real::pow2(-1075)));
  // The extreme int exponents would show an overflow in any arithmetic done on n before its range
  // is checked.
  EXPECT_EQ(math_real::pow2(INT_MIN), 0.0);
  EXPECT_EQ(math_real::pow2(1024), std::numeric_limits<double>::infinity());
  EXPECT_EQ(math_real::pow2(INT_MAX), std::numeric_limits<double>::infinity());
}

TEST(MathReal, LibraryFunctionsOnBinary64) {
  EXPECT_EQ(math_real::floor(-0.5), -1.0);
  EXPECT_EQ(math_real::ceil(-0.5), 0.0);
  EXPECT_TRUE(std::signbit(math_real::ceil(-0.5)));
  EXPECT_EQ(math_real::floor(2.0), 2.0);
  EXPECT_EQ(math_real::ceil(2.000001), 3.0);
  EXPECT_EQ(math_real::sin(math_real::math_pi / 2), 1.0);
  EXPECT_EQ(math_real::cos(0.0), 1.0);
  EXPECT_EQ(math_real::sin(0.7), std::sin(0.7));
  EXPECT_EQ(math_real::cos(2.0 * math_real::math_pi * 0.125 * 3), std::cos(2.0 * M_PI * 0.125 * 3));
  EXPECT_EQ(math_real::math_pi, M_PI);
}

TEST(MathRealIntPow, PowersThatFit) {
  // The size of the exponent alone does not decide whether a result fits: 1 and -1 take exponents
  // of a billion and more, with the sign for -1 set by odd or even. (-2)**31 is exactly INT_MIN,
  // although 2**31 is too large, and 0**0 counts as 1.
  struct case_t {
    int base, n, expected;
  } cases[] = {
      {2, 0, 1},           {2, 1, 2}, {2, 30, 1 << 30}, {3, 4, 81},      {-2, 31, INT_MIN},    {-3, 3, -27},
      {10, 9, 1000000000}, {0, 0, 1}, {0, 5, 0},        {1, INT_MAX, 1}, {-1, 1000000001, -1}, {-1, 1000000000, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(math_real::int_pow(c.base, c.n), c.expected) << c.base << "**" << c.n;
  for (int n = 0; n <= 30; ++n) EXPECT_EQ(math_real::int_pow2(n), 1 << n);
}

TEST(MathRealIntPowDeathTest, ResultsThatDoNotFitAreFatal) {
  // 2**31 is one more than INT_MAX. The anchors ^ and $ require this line to be the whole error
  // output.
  EXPECT_EXIT(math_real::int_pow2(31), testing::ExitedWithCode(1), "^program:error: overflow in exponentiation\n$");
  EXPECT_EXIT(math_real::int_pow(2, 31), testing::ExitedWithCode(1), "overflow in exponentiation");
  EXPECT_EXIT(math_real::int_pow(10, 10), testing::ExitedWithCode(1), "overflow in exponentiation");
  // The even exponent makes this +2^32, so the negative base does not help it fit as it does with
  // exponent 31.
  EXPECT_EXIT(math_real::int_pow(-2, 32), testing::ExitedWithCode(1), "overflow in exponentiation");
  EXPECT_EXIT(math_real::int_pow2(-1), testing::ExitedWithCode(1), "negative exponent in exponentiation");
}

TEST(MathRealPackage, InitSetsItsFlag) {
  math_real::init();
  EXPECT_TRUE(math_real::initialised());
}

}  // namespace
