// Real conversions of fixed_pt. Compiled with -ffp-contract=off and without fast-math: every
// operation below is one correctly rounded binary64 operation, in the order written.
#include "fixed_pt_real.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "fixed_pt_body.hpp"
#include "std/math_real.hpp"

namespace fixed_pt {

namespace {


// The '1' elements of a value of at most 64 elements.
std::uint64_t ones_of(const logic_array& a) { return a.is_null() ? 0 : a.one_bits(0); }

// The value of the '1' bits of code, bit 0 weighing 2^low, summed from the most significant
// bit down with one rounding per addition.
double sum_from_top(std::uint64_t code, int low) {
  double sum = 0.0;
  while (code != 0) {
    const int b = 63 - std::countl_zero(code);
    sum = sum + math_real::pow2(low + b);
    code &= ~(std::uint64_t{1} << b);
  }
  return sum;
}

// 2.0^n for a normal power (-1022 <= n <= 1023), built from its exponent field.
double normal_pow2(int n) { return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52); }

// The same value, in one multiplication when every partial sum is exact anyway: the '1' bits
// span at most 53 positions and every power lies in the normal range. Then the order of the
// additions does not matter.
double real_of_code(std::uint64_t code, int low) {
  if (code == 0) return 0.0;
  const int lsb = std::countr_zero(code);
  const int msb = 63 - std::countl_zero(code);
  const bool exact = msb - lsb < 53 && low + lsb >= -1022 && low + msb <= 1023;
  if (!exact) return sum_from_top(code, low);
  return static_cast<double>(code >> lsb) * normal_pow2(low + lsb);
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// Reals into fixed point
// -------------------------------------------------------------------------------------------------

namespace detail {

// Step by step: 2.0^i taken away from the remainder wherever it fits (a comparison with NaN is
// false, so NaN gives all '0').
ufixed_t expand_magnitude_general(double arg, int nbits, int nbits_int) {
  const int high = nbits_int - 1;
  const int low = nbits_int - nbits - 1;
  ufixed_t t(high, direction::downto, low, std_ulogic::zero);
  double rem = arg < 0.0 ? -arg : arg;
  for (int i = high; i >= low; --i) {
    const double weight = math_real::pow2(i);
    if (weight <= rem) {
      t.set(i, std_ulogic::one);
      rem = rem - weight;
    }
  }
  return t;
}

// While the remainder stays below 2^(i+1) every subtraction is exact, so the expansion is the
// truncated code floor(|arg| * 2^(nbits+1-nbits_int)), or all '1' from 2^nbits_int up. That
// holds when every weight is a normal binary64 power of two.
ufixed_t expand_magnitude(double arg, int nbits, int nbits_int) {
  const int high = nbits_int - 1;
  const int low = nbits_int - nbits - 1;
  const int length = nbits + 1;
  if (length < 1 || length > 64 || high > 1023 || low < -1022) return expand_magnitude_general(arg, nbits, nbits_int);
  const double mag = arg < 0.0 ? -arg : arg;
  std::uint64_t code = 0;
  if (mag >= math_real::pow2(nbits_int)) {
    code = word::low_mask(length);
  } else if (mag > 0.0) {  // false for NaN and zero
    code = static_cast<std::uint64_t>(mag * math_real::pow2(-low));
  }
  return ufixed_t(logic_array::from_code(high, low, code));
}

}  // namespace detail

ufixed_t to_ufixed(double arg, int nbits, int nbits_int, round_mode_t rnd, saturate_mode_t sat) {
  if (nbits_int < 0)
    body_report(line::to_ufixed_real_bad_dual_point, report::severity::error,
                "to_ufixed: Bad dual point (N integer bits < 0)");
  // The guard bit is the only element reshape drops, so rounding sees nothing below it.
  const ufixed_t t = detail::expand_magnitude(arg, nbits, nbits_int);
  return to_ufixed(t, nbits, nbits_int, rnd, sat);
}

ufixed_t to_ufixed(double arg, const ufixed_t& proto, round_mode_t rnd, saturate_mode_t sat) {
  return to_ufixed(arg, proto.length(), proto.high() + 1, rnd, sat);
}

sfixed_t to_sfixed(double arg, const sfixed_t& proto, round_mode_t rnd, saturate_mode_t sat) {
  // The magnitude, one bit shorter than the format, then the sign: the range is symmetric.
  const ufixed_t magnitude_proto(proto.high() - 1, direction::downto, proto.low(), std_ulogic::zero);
  const sfixed_t r = to_sfixed(to_ufixed(arg, magnitude_proto, rnd, sat));
  if (arg < 0.0) return -r;  // false for -0.0 and NaN
  return r;
}

sfixed_t to_sfixed(double arg, int nbits, int nbits_int, round_mode_t rnd, saturate_mode_t sat) {
  return to_sfixed(arg, sproto(nbits, nbits_int), rnd, sat);
}

// -------------------------------------------------------------------------------------------------
// Fixed point into reals
// -------------------------------------------------------------------------------------------------

namespace detail {

double to_real_general(const ufixed_t& arg) {
  double sum = 0.0;
  for (int k = 0; k < arg.length(); ++k) {
    if (arg.elem(k) != std_ulogic::one) continue;
    const int index = arg.ascending() ? arg.left() + k : arg.left() - k;
    sum = sum + math_real::pow2(index);
  }
  return sum;
}

double to_real_general(const sfixed_t& arg) {
  const double x = to_real(to_ufixed(arg));
  // The sign test is an exact test for '1': a sign 'H' gives the magnitude, positive.
  if (arg.get(arg.high()) == std_ulogic::one) return -x;
  return x;
}

}  // namespace detail

double to_real(const ufixed_t& arg) {
  // An ascending value adds its powers from the lowest up, which rounds differently.
  if (!arg.fits_inline() || arg.ascending()) return detail::to_real_general(arg);
  return real_of_code(ones_of(arg), arg.low());
}

double to_real(const sfixed_t& arg) {
  // Ascending and null values go the general way, which stops the run for them.
  if (arg.is_null() || !arg.descending() || !arg.fits_inline()) return detail::to_real_general(arg);
  const int n = arg.length();
  const std::uint64_t p0 = arg.plane(0)[0], p1 = arg.plane(1)[0], p2 = arg.plane(2)[0], p3 = arg.plane(3)[0];
  const bool negative = word::bit(p0 & p1 & ~p2 & ~p3, n - 1);
  double x = 0.0;
  // An element other than '0', '1', 'L', 'H' (plane 1 set, plane 3 clear) makes the magnitude
  // all 'X', which counts as 0.
  if (p1 == word::low_mask(n) && p3 == 0) {
    // Plane 0 of '0', '1', 'L', 'H' is the code with 'L' and 'H' read as '0' and '1'.
    const std::uint64_t code = p0;
    const bool sign_set = word::bit(code, n - 1);
    const std::uint64_t magnitude = (sign_set ? (~code + 1) : code) & word::low_mask(n - 1);
    x = real_of_code(magnitude, arg.low());
  }
  return negative ? -x : x;
}

// -------------------------------------------------------------------------------------------------
// Helpers on reals
// -------------------------------------------------------------------------------------------------

double mod(double x, double y) {
  if (y == 0.0) {
    body_report(line::mod_real_by_zero, report::severity::error, "MOD(X, 0.0) is undefined");
    return 0.0;
  }
  // fabs clears the sign of a negative zero too: for x = -0.0, q is +0.0 and x - |y| * 0.0
  // stays -0.0.
  const double ay = std::fabs(y);
  const double q = std::fabs(x) / ay;
  if (x < 0.0) {
    if (y < 0.0) return x + ay * math_real::floor(q);
    return x + ay * math_real::ceil(q);
  }
  if (y < 0.0) return x - ay * math_real::ceil(q);
  return x - ay * math_real::floor(q);
}

double ipart(double x) { return math_real::floor(x); }

double fpart(double x) { return x - math_real::floor(x); }

}  // namespace fixed_pt
