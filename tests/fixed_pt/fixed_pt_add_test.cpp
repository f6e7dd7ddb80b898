// Sums and differences: the documented tables, raw forms and their warnings, the reports of
// the alignment, element handling and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "fixed_pt/fixed_pt.hpp"
#include "fixed_pt_test_support.hpp"

namespace {

using namespace fixed_pt;
using std_logic_1164::direction;

using namespace fixed_pt_test;
unsigned_ uv(std::string_view bits) { return unsigned_(logic_array::from_string(bits)); }
signed_ sv(std::string_view bits) { return signed_(logic_array::from_string(bits)); }

sfixed_t sfv(double value, int high, int low) { return sf(bits_of(value, high, low), high); }

// "(high downto low) elements", the notation of the tables.
std::string shape(int high, int low, const std::string& bits) {
  std::string s = "(";
  s += std::to_string(high);
  s += " downto ";
  s += std::to_string(low);
  s += ") ";
  s += bits;
  return s;
}
std::string shape(const logic_array& v) {
  EXPECT_TRUE(v.descending() || v.is_null());
  return shape(v.left(), v.right(), v.image());
}

std::string stop_at(int line) {
  return "bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:" + std::to_string(line) + "\n";
}

int occurrences(const std::string& text, std::string_view what) {
  int n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// ---- Two fixed-point operands -----------------------------------------------------------------

TEST(ArithSum, SignedGrowsOnlyWhenTheHighsAreEqual) {
  const double lsb = std::ldexp(1.0, -15);
  const double max17 = 2.0 - lsb;
  const struct {
    sfixed_t a, b;
    std::string expected;
  } cases[] = {
      // the filter's middle taps: exact in (2 downto -15)
      {sfv(1.75, 1, -15), sfv(1.5, 1, -15), shape(2, -15, bits_of(3.25, 2, -15))},
      {sfv(-2.0, 1, -15), sfv(-2.0, 1, -15), shape(2, -15, std::string(1, '1') + std::string(17, '0'))},
      {sfv(max17, 1, -15), sfv(max17, 1, -15), shape(2, -15, bits_of(4.0 - 2 * lsb, 2, -15))},
      // the first and last taps: no extra bit, a sum outside (1 downto -15) wraps
      {sfv(1.5, 1, -15), sfv(0.75, 0, -15), shape(1, -15, bits_of(-1.75, 1, -15))},
      {sfv(1.5, 1, -15), sfv(-0.75, 0, -15), shape(1, -15, bits_of(0.75, 1, -15))},
      {sfv(0.0, 0, -15), sfv(-1.25, 1, -15), shape(1, -15, bits_of(-1.25, 1, -15))},
      {sf("011", 0), sf("010", 0), shape(1, -2, "0101")},      // 0.75 + 0.5
      {sf("100", 0), sf("100", 0), shape(1, -2, "1000")},      // -1 + -1
      {sf("0111", 2), sf("011", 1), shape(2, -1, "1010")},     // 3.5 + 1.5 wraps to -3.0
      {sf("10", 5), sf("01", -2), shape(5, -3, "100000001")},  // -32 + 0.125 across a gap
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(c.a + c.b), c.expected) << c.a.image() << " + " << c.b.image();
    EXPECT_EQ(shape(c.b + c.a), c.expected) << c.b.image() << " + " << c.a.image();
  }
}

TEST(ArithSum, UnsignedLosesTheCarryWithDifferentHighs) {
  EXPECT_EQ(shape(uf("0111", 1) + uf("0110", 1)), "(2 downto -2) 01101");  // 1.75 + 1.5
  EXPECT_EQ(shape(uf("1111", 3) + uf("11", 1)), "(3 downto 0) 0010");      // 15 + 3
  EXPECT_EQ(shape(uf("11", 1) + uf("1111", 3)), "(3 downto 0) 0010");
  EXPECT_EQ(shape(uf("1", 0) + uf("1", -4)), "(0 downto -4) 10001");
}

TEST(ArithDifference, SignedNeverAddsAPosition) {
  EXPECT_EQ(shape(sf("0101", 1) - sf("1001", 1)), "(1 downto -2) 1100");  // 1.25 - -1.75 wraps
  EXPECT_EQ(shape(sf("0110", 1) - sf("0101", 1)), "(1 downto -2) 0001");
  EXPECT_EQ(shape(sf("01", 1) - sf("0110", 1)), "(1 downto -2) 1110");                          // 1 - 1.5
  EXPECT_EQ(shape(sfv(-1.0, 0, -15) - sfv(1.5, 1, -15)), shape(1, -15, bits_of(1.5, 1, -15)));  // -2.5 wraps
}

TEST(ArithDifference, UnsignedGivesTheMagnitude) {
  EXPECT_EQ(shape(uf("001", 0) - uf("011", 0)), "(0 downto -2) 010");  // |0.25 - 0.75|
  EXPECT_EQ(shape(uf("011", 0) - uf("001", 0)), "(0 downto -2) 010");
  EXPECT_EQ(shape(uf("111", 1) - uf("001", 0)), "(1 downto -2) 1101");  // 3.5 - 0.25
  EXPECT_EQ(shape(uf("001", 0) - uf("111", 1)), "(1 downto -2) 1101");
  EXPECT_EQ(shape(uf("1111", 3) - uf("1111", 3)), "(3 downto 0) 0000");
  EXPECT_EQ(shape(uf("0000", 3) - uf("1111", 3)), "(3 downto 0) 1111");  // no wrap
}

TEST(ArithSum, MixedFormsWidenTheUnsignedOperand) {
  const ufixed_t u = uf("0111", 1);                // 1.75, widened to (2 downto -2)
  const sfixed_t s = sf("1110", 1);                // -0.5
  EXPECT_EQ(shape(u + s), "(2 downto -2) 00101");  // 1.25
  EXPECT_EQ(shape(s + u), "(2 downto -2) 00101");
  EXPECT_EQ(shape(u - s), "(2 downto -2) 01001");  // 2.25
  EXPECT_EQ(shape(s - u), "(2 downto -2) 10111");  // -2.25
  // Equal highs after widening add the carry position.
  EXPECT_EQ(shape(uf("11", 1) + sf("011", 2)), "(3 downto 0) 0110");  // 3 + 3
}

TEST(ArithSum, WeakElementsCountAsBinary) {
  EXPECT_EQ(shape(sf("0HH", 0) + sf("0H0", 0)), "(1 downto -2) 0101");
  EXPECT_EQ(shape(uf("LHHH", 1) + uf("0HH0", 1)), "(2 downto -2) 01101");
  EXPECT_EQ(shape(sf("H00", 0) - sf("0L1", 0)), "(0 downto -2) 011");  // -1 - 0.25 wraps
  EXPECT_EQ(shape(uf("LLH", 0) - uf("0HH", 0)), "(0 downto -2) 010");
}

TEST(ArithSum, MetavalueMakesTheWholeResultX) {
  const char* metavalues[] = {"U", "X", "Z", "W", "-"};
  for (const char* m : metavalues) {
    const std::string a = std::string("01") + m + "1";
    EXPECT_EQ(shape(sf(a, 1) + sf("0110", 1)), "(2 downto -2) XXXXX") << a;
    EXPECT_EQ(shape(sf("01", 1) - sf(a, 1)), "(1 downto -2) XXXX") << a;
    EXPECT_EQ(shape(uf(a, 1) + uf("01", 0)), "(1 downto -2) XXXX") << a;
    EXPECT_EQ(shape(uf(a, 1) - uf("01", 0)), "(1 downto -2) XXXX") << a;
    EXPECT_EQ(shape(uf(a, 1) + 1), "(3 downto 0) XXXX") << a;
    EXPECT_EQ(shape(sf(a, 1) - sv("01")), "(3 downto 0) XXXX") << a;
    EXPECT_EQ(shape(-uf(a, 1)), "(2 downto -2) XXXXX") << a;
  }
}

// ---- Raw forms --------------------------------------------------------------------------------

TEST(ArithRaw, CodesAddInUnitsOfTheLastPlaceIndexedFromZero) {
  EXPECT_EQ(shape(uf("0110", 1) + 1), "(3 downto 0) 0111");
  EXPECT_EQ(shape(uf("0110", 1) + uv("101")), "(3 downto 0) 1011");
  EXPECT_EQ(shape(uf("0110", 1) + uv("00000001")), "(7 downto 0) 00000111");
  EXPECT_EQ(shape(sf("1110", 1) + 1), "(3 downto 0) 1111");
  EXPECT_EQ(shape(sf("0110", 1) + sv("101")), "(3 downto 0) 0011");  // 6 + -3
  EXPECT_EQ(shape(sf("10", 7) + sv("0001")), "(3 downto 0) 1111");   // -2 sign-extended + 1
  EXPECT_EQ(shape(sf("0110", 1) + -7), "(3 downto 0) 1111");
  EXPECT_EQ(shape(uf("1111", -3) + 1), "(3 downto 0) 0000");  // wraps
  EXPECT_EQ(shape(uf("0110", 1) - 1), "(3 downto 0) 0101");
  EXPECT_EQ(shape(uf("0000", 1) - 1), "(3 downto 0) 1111");
  EXPECT_EQ(shape(uf("0110", 1) - uv("0111")), "(3 downto 0) 1111");
  EXPECT_EQ(shape(sf("0000", 1) - 1), "(3 downto 0) 1111");
  EXPECT_EQ(shape(sf("1000", 1) - sv("01")), "(3 downto 0) 0111");  // -8 - 1 wraps
  EXPECT_EQ(shape(sf("0110", 1) - -2), "(3 downto 0) 1000");
  EXPECT_EQ(shape(sf("0H1L", 1) + 1), "(3 downto 0) 0111");
}

TEST(ArithRaw, OperandsAreReadFromTheLeftWhateverTheirDirection) {
  const ufixed_t asc(logic_array::from_string("0110", 0, direction::to));
  EXPECT_EQ(shape(asc + 1), "(3 downto 0) 0111");
  const unsigned_ b(logic_array::from_string("001", 5, direction::to));
  EXPECT_EQ(shape(uf("0110", 1) + b), "(3 downto 0) 0111");
}

TEST(ArithRaw, NullOperandGivesTheNullResult) {
  EXPECT_EQ(shape(ufixed_t() + uv("101")), "(0 downto 1) ");
  EXPECT_EQ(shape(uf("101", 2) + unsigned_()), "(0 downto 1) ");
  EXPECT_EQ(shape(sfixed_t() - sv("01")), "(0 downto 1) ");
  EXPECT_EQ(shape(sfixed_t(3, direction::downto, 4) + 0), "(0 downto 1) ");
}

TEST(ArithRaw, IntegerThatDoesNotFitWarnsAndKeepsItsLowBits) {
  const struct {
    std::string (*run)();
    const char* expected;
    const char* warning;
  } cases[] = {
      {[] { return shape(uf("0110", 1) + 20); }, "(3 downto 0) 1010", "NUMERIC_STD.TO_UNSIGNED: vector truncated"},
      {[] { return shape(uf("0110", 1) - 17); }, "(3 downto 0) 0101", "NUMERIC_STD.TO_UNSIGNED: vector truncated"},
      {[] { return shape(sf("0001", 1) + 8); }, "(3 downto 0) 1001", "NUMERIC_STD.TO_SIGNED: vector truncated"},
      {[] { return shape(sf("0001", 1) - -9); }, "(3 downto 0) 1010", "NUMERIC_STD.TO_SIGNED: vector truncated"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.run(), c.expected);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(err, "(assertion warning): "), 1) << err;
    EXPECT_EQ(occurrences(err, c.warning), 1) << err;
  }
  // Values that fit say nothing, the extremes included.
  testing::internal::CaptureStderr();
  EXPECT_EQ(shape(uf("0000", 1) + 15), "(3 downto 0) 1111");
  EXPECT_EQ(shape(sf("0000", 1) + -8), "(3 downto 0) 1000");
  EXPECT_EQ(shape(sf("0000", 1) + 7), "(3 downto 0) 0111");
  EXPECT_EQ(shape(sfv(0.0, 16, -15) + INT32_MIN), shape(31, 0, std::string(1, '1') + std::string(31, '0')));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---- Unary minus of an unsigned value ---------------------------------------------------------

TEST(ArithNegate, UnsignedNegationIsExactAndOneElementWider) {
  EXPECT_EQ(shape(-uf("0110", 1)), "(2 downto -2) 11010");  // -1.5
  EXPECT_EQ(shape(-uf("1111", 1)), "(2 downto -2) 10001");  // -3.75
  EXPECT_EQ(shape(-uf("0000", 1)), "(2 downto -2) 00000");
  EXPECT_EQ(shape(-uf("HL", -3)), "(-2 downto -4) 110");
  EXPECT_EQ(shape(-ufixed_t(4, direction::downto, 5)), "(5 downto 5) 0");
}

// ---- Reports of the alignment ------------------------------------------------------------------

TEST(ArithSum, TopBelowTheFormatLimitReportsOncePerOperand) {
  const char* const unsigned_report = "(assertion error): U: reshape: Bad dual point (Upper bound < (-1))";
  const char* const signed_report = "(assertion error): Reshape(S): Bad dual point (Upper bound < (0))";
  const struct {
    std::string (*run)();
    const char* expected;
    const char* where;
    const char* message;
  } cases[] = {
      {[] { return shape(uf("010", -2) + uf("01", -3)); }, "(-2 downto -4) 011", "fixed_pt_body:93:16:", unsigned_report},
      {[] { return shape(sf("10", -1) + sf("1", -2)); }, "(-1 downto -2) 01", "fixed_pt_body:205:16:", signed_report},
      {[] { return shape(sf("01", -1) - sf("1", -2)); }, "(-1 downto -2) 10", "fixed_pt_body:205:16:", signed_report},
      // the magnitude's signed intermediate (H+1 downto L) has a top below 0
      {[] { return shape(uf("01", -2) - uf("11", -2)); }, "(-2 downto -3) 10", "fixed_pt_body:205:16:", signed_report},
      {[] { return shape(uf("01", -2) + sf("1", -2)); }, "(-1 downto -3) 111", "fixed_pt_body:205:16:", signed_report},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.run(), c.expected);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(err, c.where), 2) << err;
    EXPECT_EQ(occurrences(err, c.message), 2) << err;
    EXPECT_EQ(occurrences(err, "\n"), 2) << err;
  }
  // The format's top at the limit itself says nothing.
  testing::internal::CaptureStderr();
  EXPECT_EQ(shape(uf("1", -1) + uf("1", -2)), "(-1 downto -2) 11");
  EXPECT_EQ(shape(sf("01", 0) + sf("1", -1)), "(0 downto -1) 00");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---- Stops ------------------------------------------------------------------------------------

using ArithSumDeathTest = ::testing::Test;

TEST_F(ArithSumDeathTest, FormatOutsideTheWorkingRangeStops) {
  EXPECT_EXIT(uf("0000", -4) + uf("0000", -4), ::testing::ExitedWithCode(1), stop_at(384));
  EXPECT_EXIT(uf("0000", -4) - uf("0", -5), ::testing::ExitedWithCode(1), stop_at(384));
  EXPECT_EXIT(sf("00000", -4) + sf("00000", -4), ::testing::ExitedWithCode(1), stop_at(419));
  EXPECT_EXIT(sf("000", 7) - sf("00", 6), ::testing::ExitedWithCode(1), stop_at(419));
  EXPECT_EXIT(sf("0", -5) + sf("0", 3), ::testing::ExitedWithCode(1), stop_at(419));
  // mixed forms: the widened unsigned operand's bounds count
  EXPECT_EXIT(uf("00", -5) + sf("0", -4), ::testing::ExitedWithCode(1), stop_at(419));
}

// A null operand meets the format's limit before its alignment is tried.
TEST_F(ArithSumDeathTest, NullOperandFormatOutsideTheWorkingRangeStops) {
  const struct {
    const char* what;
    void (*run)();
    int line;
  } cases[] = {
      {"u(8 downto 11) + u(7 downto 10)",
       [] { (void)(ufixed_t(8, direction::downto, 11) + ufixed_t(7, direction::downto, 10)); }, 384},
      {"u(6 downto 7) - u(6 downto 7)",
       [] { (void)(ufixed_t(6, direction::downto, 7) - ufixed_t(6, direction::downto, 7)); }, 384},
      {"s(5 downto 6) + s(4 downto 8)",
       [] { (void)(sfixed_t(5, direction::downto, 6) + sfixed_t(4, direction::downto, 8)); }, 419},
      {"s(-5 downto -4) - s(-6 downto -2)",
       [] { (void)(sfixed_t(-5, direction::downto, -4) - sfixed_t(-6, direction::downto, -2)); }, 419},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), stop_at(c.line));
  }
}

TEST_F(ArithSumDeathTest, AscendingOperandStopsInTheAlignment) {
  const ufixed_t uasc(logic_array::from_string("0110", -2, direction::to));
  const sfixed_t sasc(logic_array::from_string("0110", -2, direction::to));
  EXPECT_EXIT(uasc + uf("01", 1), ::testing::ExitedWithCode(1), stop_at(102));
  EXPECT_EXIT(sf("01", 1) - sasc, ::testing::ExitedWithCode(1), stop_at(215));
  EXPECT_EXIT(uasc - uf("01", 1), ::testing::ExitedWithCode(1), stop_at(455));
  EXPECT_EXIT(uasc + sf("01", 1), ::testing::ExitedWithCode(1), stop_at(455));
  EXPECT_EXIT(-uasc, ::testing::ExitedWithCode(1), stop_at(455));
}

TEST_F(ArithSumDeathTest, NullSignedOperandStops) {
  EXPECT_EXIT(sfixed_t() + sf("01", 1), ::testing::ExitedWithCode(1), stop_at(213));
}

TEST_F(ArithSumDeathTest, NegativeNaturalIsARangeFailure) {
  EXPECT_EXIT(uf("0110", 1) + -1, ::testing::ExitedWithCode(1), "range failure");
}

}  // namespace
