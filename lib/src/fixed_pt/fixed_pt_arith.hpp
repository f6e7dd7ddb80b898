// fixed_pt arithmetic: shifts, products, sums and differences on raw codes.
//
// Shifts keep their argument's format; products and the two-operand sums and differences
// take the result format of uproto/sproto (a, op, b). The raw forms (a fixed-point value with
// an unsigned, signed, natural or integer operand) read the fixed-point elements as a plain
// code and index the result (n-1 downto 0).
//
// Each operation takes a packed fast path for descending operands of '0','1','L','H' whose
// result fits in one 64-bit word, and otherwise the general path in fixed_pt::detail, which
// composes the package's own conversions with the platform's vector arithmetic element by
// element ('U','X','Z','W','-' make a sum, difference or product all 'X').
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

// ---- One-word helpers shared by the arithmetic bodies ----------------------------------------
namespace packed {
// A descending value of 1 to 64 elements, each '0', '1', 'L' or 'H': its code is plane 0
// ('L' and 'H' carry the bit of '0' and '1' there).
inline bool one_word_defined(const logic_array& v) {
  return v.descending() && v.length() >= 1 && v.length() <= 64 && v.plane(1)[0] == v.word_mask(0) &&
         v.plane(3)[0] == 0;
}

// A descending binary value in format f whose code is `code` (which must fit in f), built in
// place: the constructor leaves planes 2 and 3 clear; plane 0 takes the code and plane 1 is
// set, as for '0' and '1'.
template <class T>
T word_result(format f, std::uint64_t code) {
  T result(f.high, direction::downto, f.low);
  result.plane(0)[0] = code;
  result.plane(1)[0] = result.word_mask(0);
  return result;
}
}  // namespace packed
}  // namespace detail

}  // namespace fixed_pt
