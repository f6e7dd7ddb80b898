// Shifts and products: the documented tables, element handling and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fixed_pt/fixed_pt.hpp"
#include "fixed_pt_test_support.hpp"

namespace {

using namespace fixed_pt;
using std_logic_1164::direction;

using namespace fixed_pt_test;


// "(high downto low) elements", the notation of the tables.
std::string shape(int high, const char* dir, int low, const std::string& bits) {
  std::string s = "(";
  s += std::to_string(high);
  s += dir;
  s += std::to_string(low);
  s += ") ";
  s += bits;
  return s;
}
std::string shape(int high, int low, const std::string& bits) { return shape(high, " downto ", low, bits); }
std::string shape(const logic_array& v) {
  return shape(v.high(), v.descending() ? " downto " : " to ", v.low(), v.image());
}

const char* const stop_regex_prefix = "bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:";
std::string stop_at(int line) { return stop_regex_prefix + std::to_string(line) + "\n"; }

// ---- Shifts -----------------------------------------------------------------------------------

struct shift_case {
  const char* arg;
  int high;
  int n;
  const char* expected;
};

TEST(ArithShift, UnsignedMovesElementsAndLosesTheShiftedOut) {
  const shift_case sla_cases[] = {
      {"0110", 3, 1, "1100"},  // 6 -> 12
      {"0110", 3, 2, "1000"},  // 6 -> 8: the top elements are lost
      {"0101", 1, 1, "1010"},  // 1.25 -> 2.5
      {"0001", 3, 3, "1000"},  // length - 1 keeps only the lowest element, on top
      {"0111", 3, 4, "0000"},  // length: everything out
      {"0111", 3, 99, "0000"}, {"1011", 3, 0, "1011"}, {"1011", 3, -2, "0010"},  // the opposite shift
  };
  for (const auto& c : sla_cases) {
    EXPECT_EQ(shape(sla(uf(c.arg, c.high), c.n)), shape(c.high, c.high - 3, c.expected)) << c.arg << " sla " << c.n;
  }
  const shift_case sra_cases[] = {
      {"1011", 3, 2, "0010"},  // 11 -> 2: truncation toward zero
      {"1011", 3, 3, "0001"}, {"1011", 3, 4, "0000"}, {"1011", 3, 0, "1011"}, {"0011", 3, -2, "1100"},
  };
  for (const auto& c : sra_cases) {
    EXPECT_EQ(shape(sra(uf(c.arg, c.high), c.n)), shape(c.high, c.high - 3, c.expected)) << c.arg << " sra " << c.n;
  }
}

TEST(ArithShift, SignedSlaKeepsTheSignInPlace) {
  const shift_case cases[] = {
      {"0110", 3, 1, "0100"},                           // 6 -> 4
      {"1101", 3, 1, "1010"},                           // -3 -> -6
      {"0011", 3, 2, "0100"},                           // 3 -> 4
      {"1111", 3, 2, "1100"},                           // -1 -> -4
      {"0011", 3, 3, "0000"},                           // length - 1: all '0'
      {"1111", 3, 3, "0000"},                           // also for a negative argument
      {"1101", 3, 0, "1101"}, {"1101", 3, -1, "1111"},  // sra 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(sla(sf(c.arg, c.high), c.n)), shape(c.high, c.high - 3, c.expected)) << c.arg << " sla " << c.n;
  }
}

TEST(ArithShift, SignedSraAdjustsOnTheLowestElementOnly) {
  const shift_case cases[] = {
      {"1101", 3, 1, "1111"},  // -3 -> -1 (toward zero)
      {"1001", 3, 1, "1101"},  // -7 -> -3
      {"1101", 3, 2, "0000"},  // -3 -> 0
      {"1110", 3, 2, "1111"},  // -2 -> -1: lowest element '0', stays floored
      {"1010", 3, 2, "1110"},  // -6 -> -2
      {"1000", 3, 2, "1110"},  // -8 -> -2
      {"0111", 3, 2, "0001"},  // 7 -> 1
      {"1000", 3, 3, "0000"},  // length - 1: all '0'
      {"1111", 3, 3, "0000"}, {"1111", 3, 0, "1111"}, {"1111", 3, -2, "1100"},  // sla 2
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(sra(sf(c.arg, c.high), c.n)), shape(c.high, c.high - 3, c.expected)) << c.arg << " sra " << c.n;
  }
}

TEST(ArithShift, ElementsOtherThanBinaryTravelUnchanged) {
  EXPECT_EQ(sla(uf("1UX0", 3), 1).image(), "UX00");
  EXPECT_EQ(sra(uf("Z-HL", 1), 1).image(), "0Z-H");
  EXPECT_EQ(sla(sf("1UZ0", 3), 1).image(), "1Z00");
  // sra 1: 'W' and 'L' is '0', so no adjustment; the sign copies stay 'W'.
  EXPECT_EQ(sla(sf("W0HL", 3), -1).image(), "WW01");
}

TEST(ArithShift, SignedSraStripsBelowTheSignCopies) {
  // Without the adjustment the sign copies keep the element as it stands; the rest is read
  // through strength stripping.
  EXPECT_EQ(sra(sf("H0U0", 3), 1).image(), "HH0X");
  EXPECT_EQ(sra(sf("L1H0", 3), 1).image(), "LL11");
  // With it, the platform's sum makes a metavalue spread to every element.
  EXPECT_EQ(sra(sf("H0U1", 3), 1).image(), "XXXX");
  EXPECT_EQ(sra(sf("H0H1", 3), 1).image(), "1110");  // 'H' counts as '1' in the sum: -5 -> -2
}

TEST(ArithShift, NullUnsignedArgumentGivesNull) {
  const ufixed_t null_arg;
  for (int n : {-3, 0, 3}) {
    EXPECT_TRUE(sla(null_arg, n).is_null());
    EXPECT_TRUE(sra(null_arg, n).is_null());
  }
}

// Every count, 0 included, gives the null (arg.high downto arg.low), also for an ascending null.
TEST(ArithShift, NullUnsignedArgumentKeepsItsBounds) {
  const struct {
    ufixed_t arg;
    const char* expected;
  } cases[] = {
      {ufixed_t(4, direction::downto, 6), "(4 downto 6) "},
      {ufixed_t(5, direction::downto, 9), "(5 downto 9) "},
      {ufixed_t(4, direction::to, 2), "(2 downto 4) "},
  };
  for (const auto& c : cases) {
    for (int n : {-3, 0, 3}) {
      EXPECT_EQ(shape(sla(c.arg, n)), c.expected) << c.expected << " sla " << n;
      EXPECT_EQ(shape(sra(c.arg, n)), c.expected) << c.expected << " sra " << n;
    }
  }
}

TEST(ArithShift, LowestIntegerCountShiftsEverythingOut) {
  EXPECT_EQ(sla(uf("1111", 3), INT32_MIN).image(), "0000");
  EXPECT_EQ(sra(sf("1111", 3), INT32_MIN).image(), "0000");
}

TEST(ArithShift, ResultIsDescendingForAnAscendingArgument) {
  // Nothing moves, so nothing stops; the result keeps the elements from the left.
  const ufixed_t asc(logic_array::from_string("0011", 0, direction::to));
  EXPECT_EQ(shape(sla(asc, 0)), "(3 downto 0) 0011");
  EXPECT_EQ(shape(sra(asc, 4)), "(3 downto 0) 0000");
  // sra of a signed ascending value follows its steps: the sign is the element at the high
  // index (here the rightmost), the code is read from the left.
  const sfixed_t sasc(logic_array::from_string("1100", 0, direction::to));
  EXPECT_EQ(shape(sra(sasc, 1)), "(3 downto 0) 0010");
}

using ArithShiftDeathTest = ::testing::Test;

TEST_F(ArithShiftDeathTest, AscendingArgumentStopsWhenElementsMove) {
  const ufixed_t uasc(logic_array::from_string("0011", 0, direction::to));
  const sfixed_t sasc(logic_array::from_string("0011", 0, direction::to));
  EXPECT_EXIT(sla(uasc, 1), ::testing::ExitedWithCode(1), stop_at(1022));
  EXPECT_EXIT(sra(uasc, 1), ::testing::ExitedWithCode(1), stop_at(1056));
  EXPECT_EXIT(sla(uasc, -1), ::testing::ExitedWithCode(1), stop_at(1056));
  EXPECT_EXIT(sla(sasc, 2), ::testing::ExitedWithCode(1), stop_at(1040));
  EXPECT_EXIT(sra(sasc, -1), ::testing::ExitedWithCode(1), stop_at(1040));
}

TEST_F(ArithShiftDeathTest, NullSignedArgumentStopsReadingTheSign) {
  const sfixed_t null_arg;
  EXPECT_EXIT(sla(null_arg, 0), ::testing::ExitedWithCode(1), stop_at(1034));
  EXPECT_EXIT(sla(null_arg, -2), ::testing::ExitedWithCode(1), stop_at(1034));
  EXPECT_EXIT(sra(null_arg, 5), ::testing::ExitedWithCode(1), stop_at(1070));
}

// ---- Products ---------------------------------------------------------------------------------

struct signed_product_case {
  double l;
  int lh, ll;
  double r;
  int rh, rl;
  int high, low;
  double product;
};

TEST(ArithProduct, SignedTable) {
  const double max15 = 1.0 - std::ldexp(1.0, -15);
  const signed_product_case cases[] = {
      {0.5, 0, -15, -0.25, 0, -15, 0, -31, -0.125},
      {-1.0, 0, -15, -1.0, 0, -15, 0, -31, 0.0},  // 1.0 does not fit the format
      {max15, 0, -15, max15, 0, -15, 0, -31, 1.0 - std::ldexp(1.0, -14) + std::ldexp(1.0, -30)},
      {1.5, 1, -15, 1.5, 1, -15, 2, -31, 2.25},
      {-2.0, 1, -15, -2.0, 1, -15, 2, -31, 0.0},
      {-2.0, 1, -15, 1.5, 1, -15, 2, -31, -3.0},
      {1.5, 1, -2, 0.75, 0, -3, 0, -7, 0.125},  // 1.125 needs an element of weight 1
      {-1.5, 1, -2, 0.75, 0, -3, 0, -7, -0.125},
      {0.5, 1, -2, 0.75, 0, -3, 0, -7, 0.375},
      {3.0, 2, 0, -2.0, 1, 0, 3, -1, -6.0},
  };
  for (const auto& c : cases) {
    const sfixed_t l = sf(bits_of(c.l, c.lh, c.ll), c.lh);
    const sfixed_t r = sf(bits_of(c.r, c.rh, c.rl), c.rh);
    const std::string expected = shape(c.high, c.low, bits_of(c.product, c.high, c.low));
    EXPECT_EQ(shape(l * r), expected) << c.l << " * " << c.r;
    EXPECT_EQ(shape(r * l), expected) << c.r << " * " << c.l;
  }
  EXPECT_EQ(shape(sf("0110", 1) * sf("0110", 0)), "(0 downto -7) 00010000");
  EXPECT_EQ(shape(sf("1010", 1) * sf("0110", 0)), "(0 downto -7) 11110000");
  EXPECT_EQ(shape(sf("011", 2) * sf("10", 1)), "(3 downto -1) 10100");
}

TEST(ArithProduct, UnsignedTable) {
  EXPECT_EQ(shape(uf("1111", 3) * uf("1111", 3)), "(7 downto 0) 11100001");    // 225
  EXPECT_EQ(shape(uf("1111", -1) * uf("1111", 3)), "(2 downto -5) 11000010");  // 14.0625 loses 8
  EXPECT_EQ(shape(uf("1000", -1) * uf("0111", 3)), "(2 downto -5) 01110000");  // 3.5
  EXPECT_EQ(shape(uf("10", -3) * uf("01", 1)), "(-1 downto -4) 0010");         // 0.125
  EXPECT_EQ(shape(uf("1111", -1) * uf("111", -2)), "(-2 downto -8) 1101001");  // both highs negative
}

TEST(ArithProduct, MixedFormsRaiseTheUnsignedHigh) {
  const struct {
    ufixed_t u;
    sfixed_t s;
    std::string expected;
  } cases[] = {
      {uf("1111", 3), sf("1000", 0), shape(3, -5, bits_of(-7.0, 3, -5))},  // -15 loses weight 8
      {uf("11", 1), sf("101", 1), shape(3, -2, bits_of(-4.5, 3, -2))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(c.u * c.s), c.expected);
    EXPECT_EQ(shape(c.s * c.u), c.expected);
  }
}

TEST(ArithProduct, ShortSignedProductsShiftEverythingOut) {
  // When d reaches the product's length - 1 the signed shift leaves only zeros, even where
  // the sign alone would read as a value.
  EXPECT_EQ(shape(sf("1", 0) * sf("01", 1)), "(0 downto -2) 000");    // -1 * 1, d = 2
  EXPECT_EQ(shape(sf("1", 0) * sf("1", 1)), "(0 downto -1) 00");      // -1 * -2, d = 2
  EXPECT_EQ(shape(sf("1", 0) * sf("1", 0)), "(0 downto -1) 00");      // -1 * -1, d = 1
  EXPECT_EQ(shape(sf("1", 0) * sf("011", 1)), "(0 downto -3) 1100");  // -1 * 1.5 wraps to -0.5
}

TEST(ArithProduct, WeakElementsCountAsBinary) {
  EXPECT_EQ(shape(sf("0H1L", 1) * sf("0HH0", 0)), "(0 downto -7) 00010000");
  EXPECT_EQ(shape(uf("HHHH", 3) * uf("1LLL", 3)), "(7 downto 0) 01111000");
}

TEST(ArithProduct, MetavalueMakesEveryElementXAboveTheShiftedZeros) {
  const std::string x31(31, 'X');
  EXPECT_EQ(shape(sf("0X00000000000000", 0) * sf("0100000000000000", 0)), "(0 downto -31) " + x31 + "0");
  EXPECT_EQ(shape(sf("0U0", 0) * sf("01", 2)), "(1 downto -3) XXX00");  // d = 2
  EXPECT_EQ(shape(uf("1Z", 1) * uf("11", 1)), "(3 downto 0) XXXX");     // d = 0
  EXPECT_EQ(shape(uf("1-", -1) * uf("11", 1)), "(0 downto -3) XXX0");   // d = 1
  // Two one-element signed operands: the shift by one clears the whole two-element product.
  EXPECT_EQ(shape(sf("X", 0) * sf("1", 0)), "(0 downto -1) 00");
}

TEST(ArithProduct, AscendingOperandsAreReadFromTheLeft) {
  // (0 to 3) "0110" reads as the code 0110 = 6; its format is (3 downto 0).
  const ufixed_t asc(logic_array::from_string("0110", 0, direction::to));
  EXPECT_EQ(shape(asc * uf("10", 1)), "(5 downto 0) 001100");
}

using ArithProductDeathTest = ::testing::Test;

TEST_F(ArithProductDeathTest, NullOperandStopsWhereTheProductIsPlaced) {
  const ufixed_t unull;
  const sfixed_t snull;
  EXPECT_EXIT(unull * uf("11", 1), ::testing::ExitedWithCode(1), stop_at(551));
  EXPECT_EXIT(sf("01", 1) * snull, ::testing::ExitedWithCode(1), stop_at(592));
  EXPECT_EXIT(uf("01", 1) * snull, ::testing::ExitedWithCode(1), stop_at(592));
}

TEST(ArithProduct, MixedNullUnsignedOfOneStepGainsAZeroSign) {
  // (4 downto 5) becomes the one-element zero (5 downto 5); times (1 downto -1) the format
  // is (6 downto 3).
  const ufixed_t unull(4, direction::downto, 5);
  EXPECT_EQ(shape(unull * sf("011", 1)), shape(6, 3, "0000"));
  EXPECT_EQ(shape(sf("011", 1) * unull), shape(6, 3, "0000"));
}

TEST_F(ArithProductDeathTest, MixedNullUnsignedOfShorterRangeStopsInTheConversion) {
  const ufixed_t unull(4, direction::downto, 6);
  EXPECT_EXIT(unull * sf("011", 1), ::testing::ExitedWithCode(1), stop_at(455));
  const ufixed_t asc(logic_array::from_string("0110", 0, direction::to));
  EXPECT_EXIT(sf("011", 1) * asc, ::testing::ExitedWithCode(1), stop_at(455));
}

}  // namespace
