// Quantisation of real coefficient sets into fixed-point coefficient arrays.
#include "fir_parallel_pkg.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fir_reference.hpp"

namespace {

using filter_pkg::real_array_t;
using fixed_pt::sfixed_array_t;
using fixed_pt::sfixed_t;
using std_logic_1164::direction;

// The two's-complement code of a row, read from its elements directly.
std::int64_t row_code(const sfixed_t& row) {
  // A row holding anything but '0' and '1' fails the test with its image, but execution goes on
  // and a code is still returned.
  EXPECT_TRUE(row.all_binary()) << row.image();
  // The raw bits are brought to a signed value over the row's own length, so that negative
  // coefficients compare with negative codes.
  return fir_reference::wrap(static_cast<std::int64_t>(row.code()), row.length());
}

real_array_t values(std::vector<double> v) {
  // The size is read before the move below, which leaves v with unspecified contents.
  real_array_t a = real_array_t::ascending(static_cast<int>(v.size()));
  a.values = std::move(v);
  return a;
}

TEST(FirParallelPkg, TestbenchCoefficientCodes) {
  fir_parallel_pkg::init();
  const sfixed_array_t codes = fir_parallel_pkg::to_sfixed_array(filter_pkg::filtercoef_lowpass(33, 0.125, 0.125), 17, 1);
  ASSERT_EQ(codes.row_length(), 33);
  EXPECT_EQ(codes.row_left, 0);
  EXPECT_EQ(codes.row_dir, direction::to);
  EXPECT_EQ(codes.col_left, 1);
  EXPECT_EQ(codes.col_right, -15);
  EXPECT_EQ(codes.col_dir, direction::downto);
  const std::vector<std::int64_t>& expected = fir_reference::lowpass_33();
  for (int i = 0; i < 33; ++i) {
    SCOPED_TRACE(i);
    const sfixed_t& row = codes.row(i);
    EXPECT_EQ(row.left(), 1);
    EXPECT_EQ(row.right(), -15);
    EXPECT_EQ(row_code(row), expected[static_cast<std::size_t>(i)]);
  }
}

struct quantised {
  double value;
  std::int64_t code;
};

// Magnitude truncation into (1 downto -15), never rounding; beyond the range the largest
// magnitude with the value's sign.
TEST(FirParallelPkg, QuantisationTruncatesTheMagnitude) {
  const quantised cases[] = {
      {0.125, 4096},
      {0.1, 3276},
      {-0.1, -3276},
      {0.0123456, 404},
      {-0.0123456, -404},
      {0.000001, 0},
      {-0.000001, 0},
      {2.5, 65535},
      {-2.5, -65535},
      {-2.5565 / 32768.0, -2},
      {-0.0, 0},
      {-1.0, -32768},
      {1.999969482421875, 65535},
  };
  real_array_t coef = real_array_t::ascending(static_cast<int>(std::size(cases)));
  for (std::size_t k = 0; k < std::size(cases); ++k) coef.values[k] = cases[k].value;
  const sfixed_array_t r = fir_parallel_pkg::to_sfixed_array(coef, 17, 1);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].value);
    EXPECT_EQ(row_code(r.row(static_cast<int>(k))), cases[k].code);
  }
}

TEST(FirParallelPkg, DescendingCoefficientsFillRowsByIndexValue) {
  // The leftmost element has index 2, so a copy by position would put -8192 in row 0 instead of
  // 8192.
  real_array_t coef(2, direction::downto, 0);
  coef(0) = 0.25;
  coef(1) = 0.5;
  coef(2) = -0.25;
  const sfixed_array_t r = fir_parallel_pkg::to_sfixed_array(coef, 17, 1);
  ASSERT_EQ(r.row_length(), 3);
  EXPECT_EQ(row_code(r.row(0)), 8192);
  EXPECT_EQ(row_code(r.row(1)), 16384);
  EXPECT_EQ(row_code(r.row(2)), -8192);
}

TEST(FirParallelPkg, EmptyCoefficientsGiveNoRows) {
  const sfixed_array_t r = fir_parallel_pkg::to_sfixed_array(real_array_t::ascending(0), 17, 1);
  // With no rows, the column bounds still have to follow from the 17 and 1 arguments.
  EXPECT_EQ(r.row_length(), 0);
  EXPECT_EQ(r.col_left, 1);
  EXPECT_EQ(r.col_right, -15);
}

// The bit range is the prototype's own, bounds and direction; each row takes the converted
// value's elements from the left.
TEST(FirParallelPkg, AscendingPrototypeKeepsItsRange) {
  // Four elements numbered upwards, so the leftmost, which takes the sign bit, has index -3.
  const sfixed_t proto(-3, direction::to, 0, std_logic_1164::std_ulogic::zero);
  const sfixed_array_t r = fir_parallel_pkg::to_sfixed_array(values({0.375}), proto);
  EXPECT_EQ(r.col_left, -3);
  EXPECT_EQ(r.col_right, 0);
  EXPECT_EQ(r.col_dir, direction::to);
  // 0.375 is 0.011 in binary; matching elements by index instead of position would give "1100".
  EXPECT_EQ(r.row(0).image(), "0011");  // 0.375 in (0 downto -3), written from the left
}

TEST(FirParallelPkgDeathTest, IndicesOutsideTheRowsStop) {
  // Three coefficients at indices 1 to 3 meet rows 0 to 2, so index 3 has no row.
  real_array_t coef(1, direction::to, 3);
  EXPECT_EXIT(fir_parallel_pkg::to_sfixed_array(coef, 17, 1), testing::ExitedWithCode(1),
              "^tb_fir_parallel:error: bound check failure at ../../../src/fir_parallel_pkg:28\n$");
}

// Each element is converted before its row is stored: with a format whose top is below 0 every
// conversion reports (two lines), so the stop at index 3 comes after three pairs of reports.
TEST(FirParallelPkgDeathTest, EachElementIsConvertedBeforeItsRowIsChecked) {
  real_array_t coef(1, direction::to, 3);
  const std::string conversion_reports =
      "fixed_pt_body:647:16:@0ms:\\(assertion error\\): to_ufixed: Bad dual point \\(N integer bits < 0\\)\n"
      "fixed_pt_body:93:16:@0ms:\\(assertion error\\): U: reshape: Bad dual point \\(Upper bound < \\(-1\\)\\)\n";
  EXPECT_EXIT(fir_parallel_pkg::to_sfixed_array(coef, fixed_pt::sproto(4, -1)), testing::ExitedWithCode(1),
              "^(" + conversion_reports + "){3}" +
                  "tb_fir_parallel:error: bound check failure at ../../../src/fir_parallel_pkg:28\n$");
}

TEST(FirParallelPkgInit, InitialisesFilterPkgFirst) {
  // This single call must leave all three packages checked below initialised.
  fir_parallel_pkg::init();
  EXPECT_TRUE(fir_parallel_pkg::initialised());
  EXPECT_TRUE(filter_pkg::initialised());
  EXPECT_TRUE(fixed_pt::initialised());
}

}  // namespace
