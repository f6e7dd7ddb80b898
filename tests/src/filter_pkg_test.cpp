// Coefficient design: the testbench's 33-tap low-pass step by step, the small and failing
// sizes, and the three windows.
#include "filter_pkg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using filter_pkg::real_array_t;
using std_logic_1164::direction;

constexpr const char* program_error = "tb_fir_parallel:error: ";

real_array_t ones(int n) {
  real_array_t a = real_array_t::ascending(n);
  for (double& v : a.values) v = 1.0;
  return a;
}

struct lowpass_row {
  int row;
  double tap;     // before the window
  double scaled;  // windowed value times 32768, to four decimals
};

// The testbench's call filtercoef_lowpass(33, 0.125, 0.125), rows 0 to 16.
const lowpass_row lowpass_rows[] = {
    {0, 3.046678167e-17, 0.0},
    {1, -0.008120794653, -2.5565},
    {2, -0.01607707707, -20.0507},
    {3, -0.02262153760, -62.4626},
    {4, -0.02652582385, -127.2911},
    {5, -0.02673454444, -194.6686},
    {6, -0.02250790790, -227.6476},
    {7, -0.01353465776, -178.4902},
    {8, 4.872714791e-18, 8.0e-14},
    {9, 0.01740170283, 340.7316},
    {10, 0.03751317984, 849.8193},
    {11, 0.05881599777, 1499.0117},
    {12, 0.07957747155, 2225.7212},
    {13, 0.09802666295, 2941.4663},
    {14, 0.1125395395, 3547.3411},
    {15, 0.1218119198, 3953.1849},
    {16, 0.125, 4096.0},
};

TEST(FilterPkgLowpass, WindowedValuesOfTheTestbenchCall) {
  const real_array_t w = filter_pkg::filtercoef_lowpass(33, 0.125, 0.125);
  ASSERT_EQ(w.length(), 33);
  EXPECT_EQ(w.left, 0);
  EXPECT_EQ(w.right, 32);
  for (const lowpass_row& r : lowpass_rows) {
    SCOPED_TRACE(r.row);
    EXPECT_NEAR(w(r.row) * 32768.0, r.scaled, 5e-5);
    // The mirrored row: the window's phase is accumulated, so only the last bits may differ.
    EXPECT_NEAR(w(32 - r.row) * 32768.0, r.scaled, 5e-5);
  }
}

TEST(FilterPkgLowpass, ExactValuesAtTheEndsAndTheCentre) {
  const real_array_t w = filter_pkg::filtercoef_lowpass(33, 0.125, 0.125);
  EXPECT_EQ(w(0), 0.0);
  EXPECT_EQ(w(32), 0.0);    // the 32-fold accumulated phase has cosine 1.0
  EXPECT_EQ(w(16), 0.125);  // the 16-fold phase has cosine exactly -1.0
  EXPECT_GT(w(8), 0.0);     // the 8-fold angle is exactly pi, whose sine is not 0
  EXPECT_GT(w(24), 0.0);
}

// The taps before the window, recovered through the window's own values: the window of a
// coefficient set is its elementwise product with the window of all ones.
TEST(FilterPkgLowpass, TapsBeforeTheWindow) {
  const real_array_t w = filter_pkg::filtercoef_lowpass(33, 0.125, 0.125);
  const real_array_t window = filter_pkg::window_vonhann(33, ones(33));
  for (const lowpass_row& r : lowpass_rows) {
    if (r.row == 0) continue;  // the window is 0 there
    SCOPED_TRACE(r.row);
    EXPECT_NEAR(w(r.row) / window(r.row), r.tap, std::fabs(r.tap) * 1e-9);
  }
}

TEST(FilterPkgLowpass, SmallSizes) {
  const real_array_t two = filter_pkg::filtercoef_lowpass(2, 0.125, 0.125);
  ASSERT_EQ(two.length(), 2);
  EXPECT_EQ(two(0), 0.0);
  EXPECT_EQ(two(1), 0.0);
  const real_array_t three = filter_pkg::filtercoef_lowpass(3, 0.125, 0.125);
  ASSERT_EQ(three.length(), 3);
  EXPECT_EQ(three(0), 0.0);
  EXPECT_EQ(three(1), 0.125);
  EXPECT_EQ(three(2), 0.0);
}

// An even size gives no tap sinc(0.0): the two middle taps both carry sinc(step).
TEST(FilterPkgLowpass, EvenSizeHasTwoEqualMiddleTaps) {
  const real_array_t w = filter_pkg::filtercoef_lowpass(6, 0.25, 1.0);
  ASSERT_EQ(w.length(), 6);
  const real_array_t window = filter_pkg::window_vonhann(6, ones(6));
  const double middle = filter_pkg::sinc(filter_pkg::pi * 0.25);
  EXPECT_NEAR(w(2) / window(2), middle, 1e-15);
  EXPECT_NEAR(w(3) / window(3), middle, 1e-15);
}

struct failing_size {
  int n;
  const char* message;
};

void PrintTo(const failing_size& c, std::ostream* os) { *os << "n = " << c.n; }

class FilterPkgLowpassStops : public testing::TestWithParam<failing_size> {};

TEST_P(FilterPkgLowpassStops, NumberedBoundCheck) {
  const failing_size c = GetParam();
  EXPECT_EXIT(filter_pkg::filtercoef_lowpass(c.n, 0.125, 0.125), testing::ExitedWithCode(1),
              std::string("^") + program_error + c.message + "\n$");
}

INSTANTIATE_TEST_SUITE_P(Sizes, FilterPkgLowpassStops,
                         testing::Values(failing_size{0, "bound check failed \\(#1\\)"},
                                         failing_size{-2, "bound check failed \\(#1\\)"},
                                         failing_size{1, "bound check failed \\(#2\\)"},
                                         failing_size{-1, "bound check failed \\(#2\\)"},
                                         failing_size{-7, "bound check failed \\(#2\\)"}),
                         [](const testing::TestParamInfo<failing_size>& param_info) {
                           const int n = param_info.param.n;
                           return std::string(n < 0 ? "n_minus_" : "n_") + std::to_string(n < 0 ? -n : n);
                         });

TEST(FilterPkgSinc, Values) {
  EXPECT_EQ(filter_pkg::sinc(0.0), 1.0);
  EXPECT_EQ(filter_pkg::sinc(-0.0), 1.0);
  EXPECT_EQ(filter_pkg::sinc(2.0), std::sin(2.0) / 2.0);
  EXPECT_EQ(filter_pkg::sinc(-2.0), filter_pkg::sinc(2.0));
  EXPECT_LT(std::fabs(filter_pkg::sinc(filter_pkg::pi)), 1e-16);
}

TEST(FilterPkgWindows, ThreePointWindowsOfOnes) {
  // Phases 0, pi and 2 pi.
  const real_array_t hann = filter_pkg::window_vonhann(3, ones(3));
  EXPECT_EQ(hann(0), 0.0);
  EXPECT_EQ(hann(1), 1.0);
  EXPECT_EQ(hann(2), 0.0);
  const real_array_t hamming = filter_pkg::window_hamming(3, ones(3));
  EXPECT_NEAR(hamming(0), 0.08, 1e-15);
  EXPECT_NEAR(hamming(1), 1.0, 1e-15);
  EXPECT_NEAR(hamming(2), 0.08, 1e-15);
  const real_array_t blackman = filter_pkg::window_blackman(3, ones(3));
  EXPECT_NEAR(blackman(0), 0.0, 1e-15);
  EXPECT_NEAR(blackman(1), 1.0, 1e-15);
  EXPECT_NEAR(blackman(2), 0.0, 1e-15);
}

TEST(FilterPkgWindows, OnePointAndEmptyWindows) {
  real_array_t one = real_array_t::ascending(1);
  one(0) = 5.0;
  EXPECT_EQ(filter_pkg::window_vonhann(1, one).values, std::vector<double>{0.0});
  ASSERT_EQ(filter_pkg::window_hamming(1, one).length(), 1);
  EXPECT_DOUBLE_EQ(filter_pkg::window_hamming(1, one)(0), 0.08 * 5.0);
  for (int n : {0, -3}) {
    EXPECT_EQ(filter_pkg::window_vonhann(n, one).length(), 0);
    EXPECT_EQ(filter_pkg::window_hamming(n, one).length(), 0);
    EXPECT_EQ(filter_pkg::window_blackman(n, one).length(), 0);
  }
}

// coef is addressed by index value: a descending range works, the result is ascending.
TEST(FilterPkgWindows, DescendingCoefficientsAreReadByIndex) {
  real_array_t coef(2, direction::downto, 0);
  coef(0) = 1.0;
  coef(1) = 2.0;
  coef(2) = 3.0;
  const real_array_t w = filter_pkg::window_vonhann(3, coef);
  EXPECT_EQ(w.left, 0);
  EXPECT_EQ(w.dir, direction::to);
  EXPECT_EQ(w(0), 0.0);
  EXPECT_EQ(w(1), 2.0);
  EXPECT_EQ(w(2), 0.0);
}

TEST(FilterPkgWindowsDeathTest, MissingIndexStopsAtTheWindowsLine) {
  const real_array_t short_coef = ones(2);  // lacks index 2
  const std::string prefix = std::string("^") + program_error + "bound check failure at ../../../src/filter_pkg:";
  EXPECT_EXIT(filter_pkg::window_hamming(3, short_coef), testing::ExitedWithCode(1), prefix + "57\n$");
  EXPECT_EXIT(filter_pkg::window_vonhann(3, short_coef), testing::ExitedWithCode(1), prefix + "71\n$");
  EXPECT_EXIT(filter_pkg::window_blackman(3, short_coef), testing::ExitedWithCode(1), prefix + "85\n$");
  real_array_t shifted(1, direction::to, 3);  // lacks index 0
  EXPECT_EXIT(filter_pkg::window_vonhann(3, shifted), testing::ExitedWithCode(1), prefix + "71\n$");
}

TEST(FilterPkgInit, InitialisesItsPackagesOnce) {
  filter_pkg::init();
  EXPECT_TRUE(filter_pkg::initialised());
  EXPECT_TRUE(std_logic_1164::initialised());
  filter_pkg::init();
  EXPECT_TRUE(filter_pkg::initialised());
}

}  // namespace
