// fixed_pt: the shifts sla and sra and the four products.
#include <climits>
#include <cstdint>

#include "fixed_pt.hpp"
#include "fixed_pt_body.hpp"

namespace fixed_pt {

namespace {

using detail::format;
using detail::format_of;
using word::one_word_defined;
using std_logic_1164::operator""_sl;

// Source lines of the checks that stop the run.

// The opposite shift count; the lowest integer has no negation and shifts everything out.
int opposite(int n) { return n == INT_MIN ? INT_MAX : -n; }

bool one_word_binary(const logic_array& v) { return one_word_defined(v) && v.plane(2)[0] == 0; }

// Shift results are (arg.high downto arg.low) whatever arg's direction.
template <class T>
T zeros_like(const T& arg) {
  return T(arg.high(), direction::downto, arg.low(), '0'_sl);
}

// The elements of arg from the left, in (arg.high downto arg.low). A null arg keeps both its
// bounds (a copy by length would move its low bound).
template <class T>
T descending_copy(const T& arg) {
  if (arg.is_null()) return zeros_like(arg);
  return T(arg.with_bounds(arg.high(), direction::downto));
}

// The elements of a one-word value at the positions of `moving` shifted up (n > 0) or down
// (n < 0) by |n| positions within those positions, '0' entering the vacated ones; elements
// outside `moving` stay (the sign of the signed shift). The planes move together, so any of
// the nine values travels unchanged.
void move_elements(logic_array& v, int n, std::uint64_t moving) {
  const std::uint64_t m = v.word_mask(0) & moving;
  for (int p = 0; p < logic_array::n_planes; ++p) {
    const std::uint64_t w = v.inline_word(p);
    const std::uint64_t moved = n > 0 ? (w << n) : (w >> -n);
    v.set_inline_word(p, (w & ~m) | (moved & m));
  }
  const std::uint64_t vacated = n > 0 ? word::low_mask(n) : m & ~(m >> -n);
  v.set_inline_word(1, v.inline_word(1) | vacated);  // '0' is plane 1 alone
}

// A descending value of one word: its shifts move plane words. (Its result has its bounds.)
bool packed_shift_ok(const logic_array& arg) { return arg.descending() && arg.length() <= 64; }

template <class T>
T shifted_word(const T& arg, int n, std::uint64_t moving) {
  T result(arg);
  move_elements(result, n, moving);
  return result;
}

// Elements below the sign of a one-word value.
std::uint64_t below_sign(const logic_array& v) { return word::low_mask(v.length() - 1); }

sfixed_t sra_binary_word(const sfixed_t& arg, int n) {
  const int len = arg.length();
  const std::uint64_t code = arg.code();
  const std::uint64_t m = word::low_mask(len);
  std::uint64_t t1 = static_cast<std::uint64_t>(word::sign_extend(code, len) >> n) & m;
  const bool adjust = ((code >> (len - 1)) & code & 1u) != 0;
  if (adjust) t1 = (t1 + 1) & m;
  return word::binary_value<sfixed_t>(arg.high(), arg.low(), t1);
}

// The product's code in its format f, whose low index lies d = l.low + r.low - f.low below the
// exact product's.
std::uint64_t unsigned_product_code(const ufixed_t& l, const ufixed_t& r, format f) {
  const int d = l.low() + r.low() - f.low;  // 0 or 1: sla d, the top bit lost
  return ((l.code() * r.code()) << d) & word::low_mask(f.length());
}

}  // namespace

// ---- Shifts -----------------------------------------------------------------------------------

ufixed_t sla(const ufixed_t& arg, int n) {
  if (n > 0 && n < arg.length() && packed_shift_ok(arg)) return shifted_word(arg, n, ~std::uint64_t{0});
  return detail::sla_general(arg, n);
}

ufixed_t sra(const ufixed_t& arg, int n) {
  if (n > 0 && n < arg.length() && packed_shift_ok(arg)) return shifted_word(arg, -n, ~std::uint64_t{0});
  return detail::sra_general(arg, n);
}

sfixed_t sla(const sfixed_t& arg, int n) {
  if (n > 0 && n < arg.length() - 1 && packed_shift_ok(arg)) return shifted_word(arg, n, below_sign(arg));
  return detail::sla_general(arg, n);
}

sfixed_t sra(const sfixed_t& arg, int n) {
  if (n > 0 && n < arg.length() - 1 && one_word_binary(arg)) return sra_binary_word(arg, n);
  return detail::sra_general(arg, n);
}

namespace detail {

ufixed_t sla_general(const ufixed_t& arg, int n) {
  if (n == 0) return descending_copy(arg);
  if (n < 0) return sra_general(arg, opposite(n));
  ufixed_t result = zeros_like(arg);
  if (n >= arg.length()) return result;
  if (arg.ascending()) bound_stop(line::sla_u_slice);
  for (int i = arg.high(); i >= arg.low() + n; --i) result.set(i, arg.get(i - n));
  return result;
}

ufixed_t sra_general(const ufixed_t& arg, int n) {
  if (n == 0) return descending_copy(arg);
  if (n < 0) return sla_general(arg, opposite(n));
  ufixed_t result = zeros_like(arg);
  if (n >= arg.length()) return result;
  if (arg.ascending()) bound_stop(line::sra_u_slice);
  for (int i = arg.high() - n; i >= arg.low(); --i) result.set(i, arg.get(i + n));
  return result;
}

sfixed_t sla_general(const sfixed_t& arg, int n) {
  if (arg.is_null()) bound_stop(line::sla_s_sign);  // the sign element is read first
  const std_logic sign = arg.get(arg.high());
  if (n == 0) return descending_copy(arg);
  if (n < 0) return sra_general(arg, opposite(n));
  sfixed_t result = zeros_like(arg);
  if (n >= arg.length() - 1) return result;
  if (arg.ascending()) bound_stop(line::sla_s_slice);
  result.set(arg.high(), sign);
  for (int i = arg.high() - 1; i >= arg.low() + n; --i) result.set(i, arg.get(i - n));
  return result;
}

sfixed_t sra_general(const sfixed_t& arg, int n) {
  if (arg.is_null()) bound_stop(line::sra_s_sign);
  const std_logic sign = arg.get(arg.high());
  const std_logic adjust = sign & arg.get(arg.low());
  if (n == 0) return descending_copy(arg);
  if (n < 0) return sla_general(arg, opposite(n));
  sfixed_t result = zeros_like(arg);
  const int len = arg.length();
  if (n >= len - 1) return result;
  const signed_ t2 = to_signed(arg);  // strength-stripped, leftmost element first
  // t1: n + 1 copies of the sign element as it stands, then t2's elements below its sign
  // down to position n (positions counted from the right, t2's leftmost at len - 1).
  signed_ t1(len - 1, direction::downto, 0);
  for (int j = len - 1; j > len - 2 - n; --j) t1.set(j, sign);
  for (int j = len - 2 - n; j >= 0; --j) t1.set(j, t2.elem(len - 1 - (j + n)));
  if (adjust == '1'_sl) t1 = t1 + 1;  // the platform's sum: all 'X' on a metavalue
  result.assign_elements(t1);
  return result;
}

ufixed_t mul_general(const ufixed_t& l, const ufixed_t& r) {
  const ufixed_t proto = uproto(l, '*', r);
  const unsigned_ product = to_unsigned(l) * to_unsigned(r);
  const ufixed_t placed = to_ufixed(product, proto);  // stops for a null product
  const int d = l.low() + r.low() - proto.low();
  return d == 0 ? placed : sla_general(placed, d);
}

sfixed_t mul_general(const sfixed_t& l, const sfixed_t& r) {
  const sfixed_t proto = sproto(l, '*', r);
  // The operands' elements as they stand, leftmost most significant.
  const signed_ product = signed_(l) * signed_(r);
  const sfixed_t placed = to_sfixed(product, proto);  // stops for a null product
  // The placed code reads as the product over 2^d; the signed shift by d restores the scale,
  // dropping the d bits below the sign (a product outside the format wraps).
  return sla_general(placed, l.low() + r.low() - proto.low());
}

}  // namespace detail

// ---- Products ---------------------------------------------------------------------------------

ufixed_t operator*(const ufixed_t& l, const ufixed_t& r) {
  if (!detail::product_takes_words(l, r)) return detail::mul_general(l, r);
  const format f = detail::uproto_format(format_of(l), '*', format_of(r));
  return word::binary_value<ufixed_t>(f.high, f.low, unsigned_product_code(l, r, f));
}

sfixed_t operator*(const ufixed_t& l, const sfixed_t& r) { return to_sfixed(l) * r; }

// The operands exchanged: same value and format as l * to_sfixed(r).
sfixed_t operator*(const sfixed_t& l, const ufixed_t& r) { return to_sfixed(r) * l; }

// ---- Fixed operand formats --------------------------------------------------------------------

sfixed_product::sfixed_product(const sfixed_t& l_format, const sfixed_t& r_format)
    : packed_(l_format.descending() && r_format.descending() && !l_format.is_null() && !r_format.is_null() &&
              l_format.length() + r_format.length() <= 64),
      l_format_(l_format.left(), l_format.dir(), l_format.right()),
      r_format_(r_format.left(), r_format.dir(), r_format.right()) {
  const format f = detail::result_format(format_of(l_format), '*', format_of(r_format), true);
  proto_ = sfixed_t(f.high, direction::downto, f.low, '0'_sl);
  if (!packed_) return;
  l_mask_ = word::low_mask(l_format.length());
  r_mask_ = word::low_mask(r_format.length());
  plan_ = detail::product_plan(format_of(l_format), format_of(r_format), f);
}

}  // namespace fixed_pt

namespace fixed_pt {

sfixed_multiplier::sfixed_multiplier(const sfixed_t& l_format, const sfixed_t& r_format, const sfixed_t& proto,
                                     round_mode_t rnd, saturate_mode_t sat)
    : mul_(l_format, r_format), to_(sproto(l_format, '*', r_format), proto, rnd, sat) {
  const bool planned = mul_.takes_codes() && mul_.proto().same_bounds(sproto(l_format, '*', r_format));
  mask_ = planned ? to_.code_mask() : 0;
}

}  // namespace fixed_pt
