// fixed_pt real conversions: reals into fixed point and back, and three helpers on reals.
//
// A real enters fixed point as the exact truncation of its magnitude with one guard bit below
// the target format, which reshape then rounds and saturates; a signed result is the sign of
// the real times that magnitude (the range is symmetric, the most negative code never comes
// out). A fixed-point value leaves as the binary64 sum of the powers of two of its '1'
// elements, a signed one through its magnitude and its sign.
//
// All real arithmetic is plain binary64: the body is compiled without contraction or fast-math.
#pragma once

#include "fixed_pt_core.hpp"
#include "fixed_pt_types.hpp"

namespace fixed_pt {

// arg into uproto(nbits, nbits_int) = (nbits_int-1 downto nbits_int-nbits); a negative arg
// converts as its magnitude. Reports an error when nbits_int < 0 and goes on.
ufixed_t to_ufixed(double arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                   saturate_mode_t sat = default_saturate_mode);
// arg into (proto high downto proto low); proto's elements are not read.
ufixed_t to_ufixed(double arg, const ufixed_t& proto, round_mode_t rnd = default_round_mode,
                   saturate_mode_t sat = default_saturate_mode);
// arg into (proto high downto proto low): sign times the rounded, saturated magnitude.
sfixed_t to_sfixed(double arg, const sfixed_t& proto, round_mode_t rnd = default_round_mode,
                   saturate_mode_t sat = default_saturate_mode);
// arg into sproto(nbits, nbits_int) = (nbits_int downto nbits_int-nbits+1).
sfixed_t to_sfixed(double arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                   saturate_mode_t sat = default_saturate_mode);

// The sum of 2.0^i over the elements equal to '1' ('H' and the others count as '0'), added
// from the left end; 0.0 for a null value.
double to_real(const ufixed_t& arg);
// The magnitude's value, negated when the sign element is '1' (so the most negative code and
// every value with an undefined element give -0.0 or 0.0, without a report).
double to_real(const sfixed_t& arg);

// x mod y = x - y * floor(x / y): a non-zero result has the sign of y; a zero x comes back as
// it is (-0.0 stays -0.0). y = 0.0 reports an error and gives 0.0.
double mod(double x, double y);
// floor(x) and x - floor(x), the latter in [0, 1) also for negative x.
double ipart(double x);
double fpart(double x);

namespace detail {
// The per-element paths that the fast paths of to_real must agree with.
double to_real_general(const ufixed_t& arg);
double to_real_general(const sfixed_t& arg);
// The greedy expansion of |arg| into (nbits_int-1 downto nbits_int-nbits-1): the target
// format plus one guard bit, before rounding.
ufixed_t expand_magnitude(double arg, int nbits, int nbits_int);
ufixed_t expand_magnitude_general(double arg, int nbits, int nbits_int);
}  // namespace detail

}  // namespace fixed_pt
