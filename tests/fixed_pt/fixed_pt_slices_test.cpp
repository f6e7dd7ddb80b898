// Slices and bit search of fixed_pt.
#include <gtest/gtest.h>

#include <string>

#include "fixed_pt/fixed_pt.hpp"

using namespace fixed_pt;

namespace {

logic_array elements(const std::string& bits, int high) {
  return logic_array::from_string(bits, high, direction::downto);
}

std::string stop_at(int line) {
  // The whole line, so that line 45 does not match 455.
  return "tb_fir_parallel:error: bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:" +
         std::to_string(line) + "\n";
}

// A part's bounds (left downto right) and its elements.
struct part {
  int left, right;
  std::string bits;
};

void expect_part(const logic_array& got, const part& want, const std::string& what) {
  EXPECT_TRUE(got.descending()) << what;
  EXPECT_EQ(got.left(), want.left) << what;
  EXPECT_EQ(got.right(), want.right) << what;
  EXPECT_EQ(got.image(), want.bits) << what;
}

}  // namespace

TEST(ExtSlices, PartsAreTheArgumentsOwnElements) {
  const struct {
    logic_array arg;
    part ipart_u, fpart_u, ipart_s, fpart_s;
  } cases[] = {
      // 11.25 unsigned; as signed the parts are bits, not the integer and fraction of the value.
      {elements("101101", 3), {3, 0, "1011"}, {-1, -2, "01"}, {2, 0, "011"}, {-1, -2, "01"}},
      {elements("01011", 2), {2, 0, "010"}, {-1, -2, "11"}, {1, 0, "10"}, {-1, -2, "11"}},
      // Undefined and weak elements are copied unchanged.
      {elements("UXLH-W", 2), {2, 0, "UXL"}, {-1, -3, "H-W"}, {1, 0, "XL"}, {-1, -3, "H-W"}},
      // No fraction: null fraction parts (-1 downto 0).
      {elements("0101", 3), {3, 0, "0101"}, {-1, 0, ""}, {2, 0, "101"}, {-1, 0, ""}},
      // Only a sign and fraction bits: the signed integer part is null (-1 downto 0).
      {elements("1000000000000001", 0),
       {0, 0, "1"},
       {-1, -15, "000000000000001"},
       {-1, 0, ""},
       {-1, -15, "000000000000001"}},
      // No integer bits at all.
      {elements("101", -1), {-1, 0, ""}, {-1, -3, "101"}, {-2, 0, ""}, {-1, -3, "101"}},
      // A long value spans several plane words.
      {elements(std::string(70, '1') + std::string(60, 'U'), 69),
       {69, 0, std::string(70, '1')},
       {-1, -60, std::string(60, 'U')},
       {68, 0, std::string(69, '1')},
       {-1, -60, std::string(60, 'U')}},
  };
  for (const auto& c : cases) {
    const std::string what = c.arg.image() + " from " + std::to_string(c.arg.high());
    expect_part(ipart(ufixed_t(c.arg)), c.ipart_u, "ipart u " + what);
    expect_part(fpart(ufixed_t(c.arg)), c.fpart_u, "fpart u " + what);
    expect_part(ipart(sfixed_t(c.arg)), c.ipart_s, "ipart s " + what);
    expect_part(fpart(sfixed_t(c.arg)), c.fpart_s, "fpart s " + what);
  }
}

TEST(ExtSlices, IntegerPartsOfValuesBelowThePointAndOfNullValues) {
  // (h downto 0) and (h-1 downto 0), null, when h lies below 0.
  expect_part(ipart(ufixed_t(elements("11", -4))), {-4, 0, ""}, "ipart u (-4 downto -5)");
  expect_part(ipart(sfixed_t(elements("11", -4))), {-5, 0, ""}, "ipart s (-4 downto -5)");
  // The null (-1 downto 0) passes the slice check where its bounds fit.
  const logic_array empty(-1, direction::downto, 0);
  expect_part(ipart(ufixed_t(empty)), {-1, 0, ""}, "ipart u null");
  expect_part(fpart(ufixed_t(empty)), {-1, 0, ""}, "fpart u null");
  expect_part(fpart(sfixed_t(empty)), {-1, 0, ""}, "fpart s null");
}

TEST(ExtSlicesDeathTest, PartsOutsideTheArgumentStop) {
  const logic_array above_point = elements("111", 3);   // (3 downto 1)
  const logic_array below_point = elements("111", -2);  // (-2 downto -4)
  const logic_array empty(-1, direction::downto, 0);    // null (-1 downto 0)
  const logic_array inverted;                           // null (0 downto 1)
  const logic_array ascending = logic_array::from_string("0110", -2, direction::to);
  EXPECT_EXIT(ipart(ufixed_t(above_point)), testing::ExitedWithCode(1), stop_at(1539));
  EXPECT_EXIT(fpart(ufixed_t(above_point)), testing::ExitedWithCode(1), stop_at(1544));
  EXPECT_EXIT(ipart(sfixed_t(above_point)), testing::ExitedWithCode(1), stop_at(1549));
  EXPECT_EXIT(fpart(sfixed_t(above_point)), testing::ExitedWithCode(1), stop_at(1554));
  EXPECT_EXIT(fpart(ufixed_t(below_point)), testing::ExitedWithCode(1), stop_at(1544));
  EXPECT_EXIT(fpart(sfixed_t(below_point)), testing::ExitedWithCode(1), stop_at(1554));
  EXPECT_EXIT(ipart(sfixed_t(empty)), testing::ExitedWithCode(1), stop_at(1549));
  EXPECT_EXIT(ipart(ufixed_t(inverted)), testing::ExitedWithCode(1), stop_at(1539));
  EXPECT_EXIT(fpart(ufixed_t(inverted)), testing::ExitedWithCode(1), stop_at(1544));
  EXPECT_EXIT(ipart(sfixed_t(inverted)), testing::ExitedWithCode(1), stop_at(1549));
  EXPECT_EXIT(fpart(sfixed_t(inverted)), testing::ExitedWithCode(1), stop_at(1554));
  EXPECT_EXIT(ipart(ufixed_t(ascending)), testing::ExitedWithCode(1), stop_at(1539));
  EXPECT_EXIT(fpart(ufixed_t(ascending)), testing::ExitedWithCode(1), stop_at(1544));
  EXPECT_EXIT(ipart(sfixed_t(ascending)), testing::ExitedWithCode(1), stop_at(1549));
  EXPECT_EXIT(fpart(sfixed_t(ascending)), testing::ExitedWithCode(1), stop_at(1554));
}

TEST(ExtBitSearch, HighestAndLowestOne) {
  const struct {
    logic_array arg;
    int msb, lsb;
  } cases[] = {
      {elements("001010", 3), 1, -1},
      {elements("000000", 3), -3, 4},
      {elements("00H000", 3), -3, 4},  // only '1' counts
      {elements("HHHH", 0), -4, 1},
      {elements("U1X", 7), 6, 6},
      {elements("1", -9), -9, -9},
      {logic_array(), 0, 1},  // null (0 downto 1): high and low
      {logic_array(-1, direction::downto, 0), -1, 0},
      // Several plane words: a '1' in the top and in the bottom word.
      {elements("1" + std::string(128, '0') + "1", 100), 100, -29},
      {elements(std::string(65, '0') + "1" + std::string(64, '0'), 100), 35, 35},
      {elements(std::string(130, 'H'), 100), -30, 101},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cmsb(c.arg), c.msb) << c.arg.image();
    EXPECT_EQ(clsb(c.arg), c.lsb) << c.arg.image();
    // One behaviour whatever the vector type.
    EXPECT_EQ(cmsb(ufixed_t(c.arg)), c.msb);
    EXPECT_EQ(clsb(sfixed_t(c.arg)), c.lsb);
    EXPECT_EQ(cmsb(std_logic_vector(c.arg)), c.msb);
  }
}
