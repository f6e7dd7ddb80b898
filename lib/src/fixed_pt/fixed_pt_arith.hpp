// fixed_pt arithmetic: shifts, products, sums and differences on raw codes.
//
// Shifts keep their argument's format; products and the two-operand sums and differences
// take the result format of uproto/sproto (a, op, b). The raw forms (a fixed-point value with
// an unsigned, signed, natural or integer operand) read the fixed-point elements as a plain
// code and index the result (n-1 downto 0).
//
// Each operation takes a packed fast path when its operands are descending and fit one
// 64-bit word (for the arithmetic: every element '0','1','L' or 'H'; the shifts move any
// elements), and otherwise the general path in fixed_pt::detail, which composes the package's
// conversions with the platform's vector arithmetic element by element ('U','X','Z','W','-'
// make a sum, difference or product all 'X'). The signed `*` and `+` and the forms with fixed
// operand formats take their packed path inline (end of this header).
#pragma once

#include <cstdint>

#include "fixed_pt_core.hpp"

namespace fixed_pt {

// ---- Shifts (result (arg.high downto arg.low), nothing widens) --------------------------------
// sla moves elements up, '0' entering at the bottom; a negative n shifts the other way.
ufixed_t sla(const ufixed_t& arg, int n);
// The sign element stays in place; the n elements below it are lost.
sfixed_t sla(const sfixed_t& arg, int n);
// sra moves elements down, '0' entering at the top.
ufixed_t sra(const ufixed_t& arg, int n);
// Arithmetic shift; a code whose sign and lowest element are both '1' gains one step.
sfixed_t sra(const sfixed_t& arg, int n);

// ---- Products (exact platform product placed into the uproto/sproto '*' format) --------------
ufixed_t operator*(const ufixed_t& l, const ufixed_t& r);
inline sfixed_t operator*(const sfixed_t& l, const sfixed_t& r);
sfixed_t operator*(const ufixed_t& l, const sfixed_t& r);  // to_sfixed(l) * r
sfixed_t operator*(const sfixed_t& l, const ufixed_t& r);  // to_sfixed(r) * l

// ---- Sums -------------------------------------------------------------------------------------
ufixed_t operator+(const ufixed_t& a, const ufixed_t& b);
inline sfixed_t operator+(const sfixed_t& a, const sfixed_t& b);
sfixed_t operator+(const ufixed_t& a, const sfixed_t& b);  // to_sfixed(a) + b
sfixed_t operator+(const sfixed_t& a, const ufixed_t& b);  // to_sfixed(b) + a
// Raw forms: result (n-1 downto 0), n the longer length (vectors) or a'length (integers).
ufixed_t operator+(const ufixed_t& a, const unsigned_& b);
sfixed_t operator+(const sfixed_t& a, const signed_& b);
ufixed_t operator+(const ufixed_t& a, int b);  // b is a natural
sfixed_t operator+(const sfixed_t& a, int b);

// ---- Differences ------------------------------------------------------------------------------
// The magnitude |a - b| in the uproto (a, '-', b) format.
ufixed_t operator-(const ufixed_t& a, const ufixed_t& b);
sfixed_t operator-(const sfixed_t& a, const sfixed_t& b);
sfixed_t operator-(const ufixed_t& a, const sfixed_t& b);  // to_sfixed(a) - b
sfixed_t operator-(const sfixed_t& a, const ufixed_t& b);  // a - to_sfixed(b)
ufixed_t operator-(const ufixed_t& a, const unsigned_& b);
sfixed_t operator-(const sfixed_t& a, const signed_& b);
ufixed_t operator-(const ufixed_t& a, int b);  // b is a natural
sfixed_t operator-(const sfixed_t& a, int b);
// Exact negation, one element wider: (a.high + 1 downto a.low).
sfixed_t operator-(const ufixed_t& a);

namespace detail {
// ---- The one-word routines ---------------------------------------------------------------------
// Each operation has one routine on the codes of operands that fit one word (their formats
// computed once, by the operator on the fly or by the fixed-format helpers in advance) and one
// general per-element routine (below). The operators take the first when its test passes.

// The operands take the one-word path of a product: both one word of '0','1','L','H', the
// exact product within one word.
inline bool product_takes_words(const logic_array& l, const logic_array& r) {
  return word::one_word_defined(l) && word::one_word_defined(r) && l.length() + r.length() <= 64;
}
// The operands take the one-word path of a sum or difference of format f: both one word of
// '0','1','L','H', and f within one word with its top at lowest_top or above (-1 unsigned, 0
// signed; a lower top reports in the alignment, which the general path makes).
inline bool sum_takes_words(const logic_array& a, const logic_array& b, format f, int lowest_top) {
  return word::one_word_defined(a) && word::one_word_defined(b) && f.high >= lowest_top && f.length() <= 64;
}

// A signed product of operands of formats l and r in its format f, whose low index lies
// d = l.low + r.low - f.low (1 or 2) below the exact product's: the signed sla by d keeps the
// sign and drops the d bits below it (a product outside the format wraps). |product| <=
// 2^(n-2), so 64-bit arithmetic is exact.
struct signed_product_plan {
  int l_extend = 0, r_extend = 0;  // sign-extension shifts: 64 - length
  int shift = 0;
  std::uint64_t below_sign = 0, sign = 0;  // both 0 when the sla shifts everything out
};
inline signed_product_plan product_plan(format l, format r, format f) {
  signed_product_plan p;
  p.l_extend = 64 - l.length();
  p.r_extend = 64 - r.length();
  const int n = f.length();
  const int d = l.low + r.low - f.low;
  if (d >= n - 1) return p;
  p.shift = d;
  p.sign = std::uint64_t{1} << (n - 1);
  p.below_sign = p.sign - 1;
  return p;
}
inline std::uint64_t product_code(const signed_product_plan& p, std::uint64_t l, std::uint64_t r) {
  const std::int64_t x = static_cast<std::int64_t>(l << p.l_extend) >> p.l_extend;
  const std::int64_t y = static_cast<std::int64_t>(r << p.r_extend) >> p.r_extend;
  const auto v = static_cast<std::uint64_t>(x * y);
  return ((v << p.shift) & p.below_sign) | (v & p.sign);
}

// A signed sum or difference of operands of formats a and b in a format whose low index is low:
// both sign-extended and aligned there. The codes keep the bits above the result's length
// (the caller keeps the format's bits).
struct signed_sum_plan {
  int a_extend = 0, b_extend = 0;  // sign-extension shifts: 64 - length
  int a_shift = 0, b_shift = 0;    // alignments to the result's low index
};
inline signed_sum_plan sum_plan(format a, format b, int low) {
  return {64 - a.length(), 64 - b.length(), a.low - low, b.low - low};
}
inline std::uint64_t aligned_a(const signed_sum_plan& p, std::uint64_t a) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(a << p.a_extend) >> p.a_extend) << p.a_shift;
}
inline std::uint64_t aligned_b(const signed_sum_plan& p, std::uint64_t b) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(b << p.b_extend) >> p.b_extend) << p.b_shift;
}
inline std::uint64_t sum_code(const signed_sum_plan& p, std::uint64_t a, std::uint64_t b) {
  return aligned_a(p, a) + aligned_b(p, b);
}
inline std::uint64_t difference_code(const signed_sum_plan& p, std::uint64_t a, std::uint64_t b) {
  return aligned_a(p, a) - aligned_b(p, b);
}
}  // namespace detail

// ---- Fixed operand formats ------------------------------------------------------------------
// l * r and a + b of sfixed_t with both operand formats fixed in advance (a stage's formats are
// fixed at elaboration): the result format and the alignment are computed once. apply gives
// exactly the operator's result, reports and stops included, for any operands; operands of
// other bounds or with elements other than '0','1','L','H' go through the operator itself.
class sfixed_product {
public:
  sfixed_product() = default;
  sfixed_product(const sfixed_t& l_format, const sfixed_t& r_format);
  // result := l * r; a result already in the product's format is written in place.
  inline void apply(const sfixed_t& l, const sfixed_t& r, sfixed_t& result) const;
  // The raw code of l * r when both have the planned formats and take the packed path (then
  // the product is all binary); false otherwise.
  inline bool code(const sfixed_t& l, const sfixed_t& r, std::uint64_t& result) const;
  // The planned formats take the packed path: code_of gives the raw code of l * r from the raw
  // codes of all-binary operands of those formats.
  bool takes_codes() const { return packed_; }
  std::uint64_t code_of(std::uint64_t l, std::uint64_t r) const { return detail::product_code(plan_, l, r); }
  // The product's format (all '0').
  const sfixed_t& proto() const { return proto_; }

private:
  bool packed_ = false;  // both formats descending, the product within one word
  detail::signed_product_plan plan_;
  std::uint64_t l_mask_ = 0, r_mask_ = 0;  // the operands' valid bits
  sfixed_t l_format_, r_format_, proto_;
};

class sfixed_sum {
public:
  sfixed_sum() = default;
  sfixed_sum(const sfixed_t& a_format, const sfixed_t& b_format);
  // result := a + b; a result already in the sum's format is written in place.
  inline void apply(const sfixed_t& a, const sfixed_t& b, sfixed_t& result) const;
  // The raw code of a + b when both have the planned formats and take the packed path (then
  // the sum is all binary); false otherwise.
  inline bool code(const sfixed_t& a, const sfixed_t& b, std::uint64_t& result) const;
  // The planned formats take the packed path: code_of gives the raw code of a + b (bits above
  // its length included) from the raw codes of all-binary operands of those formats.
  bool takes_codes() const { return packed_; }
  std::uint64_t code_of(std::uint64_t a, std::uint64_t b) const { return detail::sum_code(plan_, a, b); }
  // The sum's format (all '0'); null when the formats take the operator's own path.
  const sfixed_t& proto() const { return proto_; }

private:
  bool packed_ = false;  // the format is quiet and fits one word
  detail::signed_sum_plan plan_;
  std::uint64_t a_mask_ = 0, b_mask_ = 0;  // the operands' valid bits
  sfixed_t a_format_, b_format_, proto_;
};

// The requantised product and sum: to_sfixed(l * r, proto, rnd, sat) and
// to_sfixed(a + b, proto, rnd, sat) with the operand formats, the target and the modes fixed
// in advance. code_of gives the result's raw code from the raw codes of all-binary operands
// of the planned formats when code_mask() is not 0 (it is then the result's valid bits);
// operator() gives the result for any operands, reports and stops included.
class sfixed_multiplier {
public:
  sfixed_multiplier() = default;
  sfixed_multiplier(const sfixed_t& l_format, const sfixed_t& r_format, const sfixed_t& proto,
                    round_mode_t rnd = default_round_mode, saturate_mode_t sat = default_saturate_mode);
  std::uint64_t code_mask() const { return mask_; }
  std::uint64_t code_of(std::uint64_t l, std::uint64_t r) const { return to_.code_of(mul_.code_of(l, r)); }
  sfixed_t operator()(const sfixed_t& l, const sfixed_t& r) const {
    const auto general = [&] { return to_(l * r); };
    return to_.silent() ? kept_.of(general, l, r) : general();
  }
  const sfixed_t& proto() const { return to_.proto(); }

private:
  sfixed_product mul_;
  sfixed_reshaper to_;
  std::uint64_t mask_ = 0;
  mutable detail::kept_result<2> kept_;  // the last result, when to_ reports nothing
};

class sfixed_adder {
public:
  sfixed_adder() = default;
  sfixed_adder(const sfixed_t& a_format, const sfixed_t& b_format, const sfixed_t& proto,
               round_mode_t rnd = default_round_mode, saturate_mode_t sat = default_saturate_mode);
  std::uint64_t code_mask() const { return mask_; }
  std::uint64_t code_of(std::uint64_t a, std::uint64_t b) const { return to_.code_of(add_.code_of(a, b) & sum_mask_); }
  sfixed_t operator()(const sfixed_t& a, const sfixed_t& b) const {
    const auto general = [&] { return to_(a + b); };
    return to_.silent() ? kept_.of(general, a, b) : general();
  }
  const sfixed_t& proto() const { return to_.proto(); }

private:
  sfixed_sum add_;
  sfixed_reshaper to_;
  std::uint64_t sum_mask_ = 0;
  std::uint64_t mask_ = 0;
  mutable detail::kept_result<2> kept_;  // the last result, when to_ reports nothing
};

namespace detail {
// ---- General per-element paths (what the fast paths must agree with) -------------------------
ufixed_t sla_general(const ufixed_t& arg, int n);
sfixed_t sla_general(const sfixed_t& arg, int n);
ufixed_t sra_general(const ufixed_t& arg, int n);
sfixed_t sra_general(const sfixed_t& arg, int n);

ufixed_t mul_general(const ufixed_t& l, const ufixed_t& r);
sfixed_t mul_general(const sfixed_t& l, const sfixed_t& r);

ufixed_t add_general(const ufixed_t& a, const ufixed_t& b);
sfixed_t add_general(const sfixed_t& a, const sfixed_t& b);
ufixed_t sub_general(const ufixed_t& a, const ufixed_t& b);
sfixed_t sub_general(const sfixed_t& a, const sfixed_t& b);
ufixed_t add_general(const ufixed_t& a, const unsigned_& b);
sfixed_t add_general(const sfixed_t& a, const signed_& b);
ufixed_t add_general(const ufixed_t& a, int b);
sfixed_t add_general(const sfixed_t& a, int b);
ufixed_t sub_general(const ufixed_t& a, const unsigned_& b);
sfixed_t sub_general(const sfixed_t& a, const signed_& b);
ufixed_t sub_general(const ufixed_t& a, int b);
sfixed_t sub_general(const sfixed_t& a, int b);
sfixed_t negate_general(const ufixed_t& a);

}  // namespace detail

// ---- The inline packed paths -------------------------------------------------------------------

inline sfixed_t operator*(const sfixed_t& l, const sfixed_t& r) {
  if (detail::product_takes_words(l, r)) {
    const detail::format fl = detail::format_of(l), fr = detail::format_of(r);
    const detail::format f = detail::result_format(fl, '*', fr, true);
    return word::binary_value<sfixed_t>(
        f.high, f.low, detail::product_code(detail::product_plan(fl, fr, f), l.inline_word(0), r.inline_word(0)));
  }
  return detail::mul_general(l, r);
}

// Both operands align into the result format by reshape with the default modes, which only
// widens here and so changes nothing.
inline sfixed_t operator+(const sfixed_t& a, const sfixed_t& b) {
  const detail::format fa = detail::format_of(a), fb = detail::format_of(b);
  if (word::one_word_defined(a) && word::one_word_defined(b)) {
    const detail::format f = detail::sproto_format(fa, '+', fb);
    if (detail::sum_takes_words(a, b, f, 0))
      return word::binary_value<sfixed_t>(
          f.high, f.low, detail::sum_code(detail::sum_plan(fa, fb, f.low), a.inline_word(0), b.inline_word(0)));
  }
  return detail::add_general(a, b);
}

// The planned bounds are one word each.
inline bool sfixed_product::code(const sfixed_t& l, const sfixed_t& r, std::uint64_t& result) const {
  if (!(packed_ && l.same_bounds(l_format_) && r.same_bounds(r_format_) && l.inline_word(1) == l_mask_ &&
        l.inline_word(3) == 0 && r.inline_word(1) == r_mask_ && r.inline_word(3) == 0))
    return false;
  result = code_of(l.inline_word(0), r.inline_word(0));
  return true;
}

inline void sfixed_product::apply(const sfixed_t& l, const sfixed_t& r, sfixed_t& result) const {
  std::uint64_t c;
  if (code(l, r, c)) {
    detail::assign_word(result, proto_, c);
    return;
  }
  result = l * r;
}

inline bool sfixed_sum::code(const sfixed_t& a, const sfixed_t& b, std::uint64_t& result) const {
  if (!(packed_ && a.same_bounds(a_format_) && b.same_bounds(b_format_) && a.inline_word(1) == a_mask_ &&
        a.inline_word(3) == 0 && b.inline_word(1) == b_mask_ && b.inline_word(3) == 0))
    return false;
  result = code_of(a.inline_word(0), b.inline_word(0));
  return true;
}

inline void sfixed_sum::apply(const sfixed_t& a, const sfixed_t& b, sfixed_t& result) const {
  std::uint64_t c;
  if (code(a, b, c)) {
    detail::assign_word(result, proto_, c);
    return;
  }
  result = a + b;
}

}  // namespace fixed_pt
