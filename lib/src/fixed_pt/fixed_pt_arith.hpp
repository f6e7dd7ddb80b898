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
// make a sum, difference or product all 'X').
#pragma once

#include <cstdint>
#include <optional>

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
sfixed_t operator*(const sfixed_t& l, const sfixed_t& r);
sfixed_t operator*(const ufixed_t& l, const sfixed_t& r);  // to_sfixed(l) * r
sfixed_t operator*(const sfixed_t& l, const ufixed_t& r);  // to_sfixed(r) * l

// ---- Sums -------------------------------------------------------------------------------------
ufixed_t operator+(const ufixed_t& a, const ufixed_t& b);
sfixed_t operator+(const sfixed_t& a, const sfixed_t& b);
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
  void apply(const sfixed_t& l, const sfixed_t& r, sfixed_t& result) const;
  // The product's format (all '0').
  const sfixed_t& proto() const { return proto_; }

private:
  sfixed_t l_format_, r_format_, proto_;
  bool packed_ = false;  // both formats descending, the product within one word
};

class sfixed_sum {
public:
  sfixed_sum() = default;
  sfixed_sum(const sfixed_t& a_format, const sfixed_t& b_format);
  // result := a + b; a result already in the sum's format is written in place.
  void apply(const sfixed_t& a, const sfixed_t& b, sfixed_t& result) const;
  // The sum's format (all '0'); null when the formats take the operator's own path.
  const sfixed_t& proto() const { return proto_; }

private:
  sfixed_t a_format_, b_format_, proto_;
  bool packed_ = false;  // the format is quiet and fits one word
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

// ---- Packed fast paths: a value when the operands qualify, nullopt otherwise -----------------
std::optional<ufixed_t> mul_fast(const ufixed_t& l, const ufixed_t& r);
std::optional<sfixed_t> mul_fast(const sfixed_t& l, const sfixed_t& r);
std::optional<ufixed_t> add_fast(const ufixed_t& a, const ufixed_t& b);
std::optional<sfixed_t> add_fast(const sfixed_t& a, const sfixed_t& b);
std::optional<ufixed_t> sub_fast(const ufixed_t& a, const ufixed_t& b);
std::optional<sfixed_t> sub_fast(const sfixed_t& a, const sfixed_t& b);

// ---- One-word test shared by the arithmetic bodies -------------------------------------------
namespace packed {
// The four plane words of a value of at most 64 elements (one word per plane).
inline const std::uint64_t* word_planes(const logic_array& v) { return v.plane(0); }
inline std::uint64_t* word_planes(logic_array& v) { return v.plane(0); }

// A one-word value whose elements are each '0', '1', 'L' or 'H': its code is plane 0 ('L' and
// 'H' carry the bit of '0' and '1' there).
inline bool defined_word(const logic_array& v) {
  const std::uint64_t* w = word_planes(v);
  return w[1] == v.word_mask(0) && w[3] == 0;
}

// A descending value of 1 to 64 elements, each '0', '1', 'L' or 'H'.
inline bool one_word_defined(const logic_array& v) {
  return v.descending() && v.length() >= 1 && v.length() <= 64 && defined_word(v);
}

// result := the binary value of `code` in proto's format (one word), in place when result
// already has proto's bounds.
inline void assign_word(sfixed_t& result, const sfixed_t& proto, std::uint64_t code) {
  if (!result.same_bounds(proto)) result = sfixed_t(proto.high(), direction::downto, proto.low());
  std::uint64_t* w = word_planes(result);
  w[0] = code;
  w[1] = result.word_mask(0);
  w[2] = 0;
  w[3] = 0;
}
}  // namespace packed
}  // namespace detail

}  // namespace fixed_pt
