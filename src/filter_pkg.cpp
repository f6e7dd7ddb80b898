// filter_pkg body. Compiled with -ffp-contract=off: no fused multiply-add may merge the
// products and sums below, since the coefficient codes depend on every rounding step.
#include "filter_pkg.hpp"

#include <cmath>
#include <limits>

#include "report/report.hpp"
#include "std/math_real.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"

namespace filter_pkg {

namespace {

constexpr const char* source_unit = "../../../src/filter_pkg";
// Source lines reported when coef lacks an index that the window needs, one for each window
// function.
constexpr int line_window_hamming = 57;
constexpr int line_window_vonhann = 71;
constexpr int line_window_blackman = 85;
constexpr long long even_taps_check = 1;
constexpr long long odd_taps_check = 2;

// 2 pi as the decimal constant the windows use (exactly twice pi).
constexpr double two_pi = 6.283185307179586;

bool g_initialised = false;

double coef_at(const real_array_t& coef, int index, int line) {
  // The element access itself is unchecked, so the range test has to come first.
  if (!coef.contains(index)) report::bound_check_failure(source_unit, line);
  return coef(index);
}

// The phase step of an n-point window. For n = 1 the divisor is 0.0 and the step +inf; the
// loop then runs once and never uses it.
double window_phase_step(int n) {
  const double divisor = static_cast<double>(n - 1);
  if (divisor == 0.0) return std::numeric_limits<double>::infinity();
  return two_pi / divisor;
}

}  // namespace

real_array_t::real_array_t(int l, direction d, int r) : left(l), right(r), dir(d) {
  // Computed in long long so that extreme bounds cannot overflow int. A range such as 0 to -1
  // gives n = 0 and an empty array.
  const long long n = d == direction::to ? 1LL * r - l + 1 : 1LL * l - r + 1;
  values.assign(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0);
}

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double quotient = math_real::sin(x) / x;
  return quotient;
}

real_array_t filtercoef_lowpass(int n, double cutoff, double gain) {
  real_array_t h = real_array_t::ascending(n);
  const double step = pi * cutoff;
  // The angle is a running sum, so each value carries the rounding of the additions before it.
  // Replacing it with a product could change the last bits of the taps.
  double angle = 0.0;
  if (n % 2 == 0) {
    const int m = n / 2;
    // With m = 0 the loop would write nothing. The smallest lengths that pass are 2 here and 3 in
    // the odd branch.
    if (m < 1) report::bound_check_failed(even_taps_check);
    for (int j = 0; j <= m - 1; ++j) {
      angle = angle + step;
      h(m + j) = sinc(angle) * gain;
      // Copying the computed tap makes the two halves equal bit for bit. For n = 4, m is 2 and the
      // pairs are (2, 1) and (3, 0).
      h(m - 1 - j) = h(m + j);
    }
  } else {
    const int m = (n - 1) / 2;
    if (m < 1) report::bound_check_failed(odd_taps_check);
    for (int k = 1; k <= m; ++k) {
      angle = angle + step;
      h(m + k) = sinc(angle) * gain;
      h(m - k) = h(m + k);
    }
    // The centre tap has no mirror partner; sinc(0.0) is 1.0, so it equals gain. For n = 5 this is
    // h(2), between the pairs (3, 1) and (4, 0).
    h(m) = sinc(0.0) * gain;
  }
  return window_vonhann(n, h);
}

real_array_t window_hamming(int n, const real_array_t& coef) {
  real_array_t w = real_array_t::ascending(n);
  const double pstep = window_phase_step(n);
  double phase = 0.0;
  for (int i = 0; i <= n - 1; ++i) {
    const double c = math_real::cos(phase);
    // The weight is about 0.08 at both ends and 1.0 in the middle, so the end taps are kept, only
    // reduced.
    w(i) = (0.54 - c * 0.46) * coef_at(coef, i, line_window_hamming);
    phase = phase + pstep;
  }
  return w;
}

real_array_t window_vonhann(int n, const real_array_t& coef) {
  real_array_t w = real_array_t::ascending(n);
  const double pstep = window_phase_step(n);
  double phase = 0.0;
  for (int i = 0; i <= n - 1; ++i) {
    const double t = coef_at(coef, i, line_window_vonhann) * 0.5;
    const double c = math_real::cos(phase);
    // At i = 0 the cosine is 1.0 and the first tap becomes zero. For n = 5 the weights are about
    // 0, 0.5, 1, 0.5 and 0.
    w(i) = (1.0 - c) * t;
    phase = phase + pstep;
  }
  return w;
}

real_array_t window_blackman(int n, const real_array_t& coef) {
  real_array_t w = real_array_t::ascending(n);
  const double pstep = window_phase_step(n);
  double phase = 0.0;
  for (int i = 0; i <= n - 1; ++i) {
    const double a = 0.42 - math_real::cos(phase) * 0.5;
    // Doubling by addition is exact in binary64, so the second cosine gets no extra rounding in
    // its argument.
    const double c2 = math_real::cos(phase + phase);
    w(i) = (a + c2 * 0.08) * coef_at(coef, i, line_window_blackman);
    phase = phase + pstep;
  }
  return w;
}

void init() {
  if (g_initialised) return;
  // Set before the calls below, so a call that arrives while they run returns at once.
  g_initialised = true;
  std_logic_1164::init();
  numeric_std::init();
  math_real::init();
}

bool initialised() { return g_initialised; }

}  // namespace filter_pkg
