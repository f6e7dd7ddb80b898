// filter_pkg: windowed-sinc low-pass coefficient design in binary64 real arithmetic.
//
// Every expression is evaluated in the order written, one binary64 operation at a time (the
// body is compiled with floating-point contraction off), so the coefficient codes that the
// testbench derives from these values are reproducible bit for bit.
#pragma once

#include <cstddef>
#include <vector>

#include "std/logic_array.hpp"

namespace filter_pkg {

using std_logic_1164::direction;

inline constexpr double pi = 3.141592653589793;

// An array of reals indexed by naturals; each value carries its own index range.
struct real_array_t {
  int left = 0;
  int right = -1;
  direction dir = direction::to;
  std::vector<double> values;  // values[k] is the k-th element from the left

  real_array_t() = default;
  real_array_t(int l, direction d, int r);
  // Ascending 0 to n-1, every element 0.0 (empty when n < 1).
  static real_array_t ascending(int n) { return real_array_t(0, direction::to, n - 1); }

  int length() const { return static_cast<int>(values.size()); }
  int low() const { return dir == direction::to ? left : right; }
  int high() const { return dir == direction::to ? right : left; }
  bool contains(int index) const { return length() > 0 && index >= low() && index <= high(); }
  // Element by index value (unchecked: index must lie in the range).
  double& operator()(int index) { return values[position(index)]; }
  double operator()(int index) const { return values[position(index)]; }

private:
  std::size_t position(int index) const {
    return static_cast<std::size_t>(dir == direction::to ? index - left : left - index);
  }
};

// sin(x)/x, and 1.0 at either zero.
double sinc(double x);

// n taps of a low-pass of the given cutoff (fraction of the sample rate) and gain, sampled
// from sinc and shaped by the von Hann window; indexed 0 to n-1.
real_array_t filtercoef_lowpass(int n, double cutoff, double gain);

// coef times the window of n points; coef must hold every index 0 to n-1 (either direction).
real_array_t window_hamming(int n, const real_array_t& coef);
real_array_t window_vonhann(int n, const real_array_t& coef);
real_array_t window_blackman(int n, const real_array_t& coef);

void init();
bool initialised();

}  // namespace filter_pkg
