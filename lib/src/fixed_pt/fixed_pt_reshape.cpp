// Requantisation: reshape with its rounding and saturation modes, and round_up.
//
// The common case (an all-binary argument of at most 64 elements whose formats pass every check
// without a report) is tested first and computed on the raw code. Everything else passes the
// reports and stops, then takes the same fast path or the general per-element path.
#include <string>

#include "fixed_pt_body.hpp"
#include "fixed_pt_core.hpp"

namespace fixed_pt {

using report::severity;
using std_logic_1164::std_ulogic;
namespace el = elements;

namespace {


constexpr std_ulogic zero = std_ulogic::zero;
constexpr std_ulogic one = std_ulogic::one;

// ---------------------------------------------------------------------------------------------
// Reports and stops of both paths
// ---------------------------------------------------------------------------------------------

void check_unsigned(const logic_array& arg, int ph, int pl) {
  if (ph < -1)
    body_report(line::reshape_u_bad_dual_point, severity::error, "U: reshape: Bad dual point (Upper bound < (-1))");
  // An argument adjacent to the target is accepted: it is all dropped bits.
  if (arg.ascending() || arg.high() < pl - 1 || arg.low() > ph + 1) bound_stop(line::reshape_u_bounds);
}

void check_signed(const logic_array& arg, int ph, int pl) {
  if (ph < 0)
    body_report(line::reshape_s_bad_dual_point, severity::error, "Reshape(S): Bad dual point (Upper bound < (0))");
  if (arg.is_null()) bound_stop(line::reshape_s_null);
  // The sign needs an element of the target, and the argument must overlap it.
  if (arg.ascending() || ph < pl || arg.high() < pl || arg.low() > ph) bound_stop(line::reshape_s_bounds);
}

[[gnu::cold, gnu::noinline]] void report_unimplemented(round_mode_t rnd, bool is_signed) {
  std::string msg = is_signed ? "Reshape(S): Rounding mode (" : "Reshape(U): Rounding mode (";
  msg += image(rnd);
  msg += ") not implemented!";
  body_report(is_signed ? line::reshape_s_rounding : line::reshape_u_rounding, severity::error, msg);
}

// Whether the kept code steps up by one unit, from the dropped bits (any set, the top one, any
// below it), the kept code's lowest bit and the sign (negative or positive; an unsigned value
// is positive). Truncation (none) steps a negative value with dropped ones up, as rounding
// towards zero does. Used by both one-word paths and the unsigned per-element path; the signed
// per-element path reads its elements' own logic values.
[[gnu::always_inline]] inline bool rounds_up(round_mode_t rnd, bool is_signed, bool negative, bool any, bool top,
                                             bool rest, bool lowest) {
  switch (rnd) {
    case round_mode_t::none:
    case round_mode_t::round_to_zero: return any & negative;
    case round_mode_t::round_pos_infinity: return any;
    case round_mode_t::round_neg_infinity:
    case round_mode_t::round_half_down: report_unimplemented(rnd, is_signed); return false;
    case round_mode_t::round_half_up: return top;
    // Ties away from zero (with one dropped bit, rest is false: up exactly when positive).
    case round_mode_t::round_nearest: return top & (!negative | rest);
    case round_mode_t::round_convergent: return top & (rest | lowest);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Fast paths: all-binary arguments of at most 64 elements into targets of 1 to 64 elements
// ---------------------------------------------------------------------------------------------

bool fast_operand(const logic_array& arg, int ph, int pl) {
  const int t = ph - pl + 1;
  return t >= 1 && t <= 64 && arg.length() >= 1 && arg.length() <= 64 && arg.all_binary();
}

// The argument's code aligned to the target's low index (dropped fraction shifted out).
std::uint64_t aligned(std::uint64_t code, int al, int pl) {
  return al < pl ? word::shr(code, pl - al) : word::shl(code, al - pl);
}

[[gnu::always_inline]] inline ufixed_t reshape_unsigned_fast(const ufixed_t& arg, int ph, int pl, round_mode_t rnd,
                                                             saturate_mode_t sat) {
  const int t = ph - pl + 1;
  const int al = arg.low();
  const std::uint64_t code = arg.code();
  const std::uint64_t tmask = word::ones(t);
  const std::uint64_t copy = aligned(code, al, pl) & tmask;
  std::uint64_t r = copy;
  bool overflow = false;
  if (al < pl) {
    const int nd = pl - al;
    const std::uint64_t d = code & word::low_mask(nd);
    const bool top = word::bit(d, nd - 1);
    const bool rest = (d & word::low_mask(nd - 1)) != 0;
    if (rounds_up(rnd, false, false, d != 0, top, rest, word::bit(copy, 0))) {
      overflow = copy == tmask;
      r = (copy + 1) & tmask;
    }
  }
  if (sat == saturate_mode_t::saturate) {
    if (arg.high() > ph && !overflow) overflow = word::shr(code, ph + 1 - al) != 0;
    if (overflow) r = tmask;
  }
  return word::binary_value<ufixed_t>(ph, pl, r);
}

}  // namespace

// The requantised code of a binary argument of the plan's format.
std::uint64_t detail::reshaped_code(const detail::signed_reshape_plan& p, std::uint64_t code, round_mode_t rnd,
                                    saturate_mode_t sat) {
  const std::int64_t value = static_cast<std::int64_t>(code << p.extend_shift) >> p.extend_shift;
  const bool sign = value < 0;
  const std::uint64_t copy = detail::signed_copy(p, value, 0 - static_cast<std::uint64_t>(sign));
  std::uint64_t r = copy;
  bool overflow = false;
  if (p.half != 0) {
    const std::uint64_t d = code & (p.half + p.half - 1);
    const bool up = rounds_up(rnd, true, sign, d != 0, (d & p.half) != 0, (d & (p.half - 1)) != 0, (copy & 1) != 0);
    // Rounding up without branches on the data: the decision is as unpredictable as the data.
    // (A negative copy is never the largest code, so truncation never overflows.)
    overflow = up & (copy == p.max_positive);
    r = (r + static_cast<std::uint64_t>(up)) & p.tmask;
    if (rnd == round_mode_t::round_pos_infinity) r &= ~(p.most_negative & (0 - static_cast<std::uint64_t>(overflow)));
    r &= 0 - static_cast<std::uint64_t>(r != p.most_negative);
  }
  if (sat == saturate_mode_t::saturate) {
    if (p.drops_integer && !overflow) {
      const bool low = (copy & p.max_positive) != 0;
      const bool arg_top = word::bit(code, p.top_shift);
      const bool dropped = ((code >> p.top_shift) & p.dropped_mask) != 0;
      overflow = sign ? arg_top != low : dropped;
    }
    // Negative: the negative of the largest value, which one element cannot hold.
    if (overflow & sign & (p.high == p.low)) bound_stop(line::reshape_s_saturate);
    const std::uint64_t limit = sign ? p.most_negative | 1 : p.max_positive;
    r = overflow ? limit : r;
  }
  return r;
}

namespace {

[[gnu::always_inline]] inline sfixed_t reshape_signed_fast(const sfixed_t& arg, int ph, int pl, round_mode_t rnd,
                                                           saturate_mode_t sat) {
  const detail::signed_reshape_plan p = detail::make_signed_plan(arg.high(), arg.low(), ph, pl);
  return word::binary_value<sfixed_t>(ph, pl, detail::reshaped_code(p, arg.code(), rnd, sat));
}

// ---------------------------------------------------------------------------------------------
// General paths, element by element
// ---------------------------------------------------------------------------------------------

// or_red of a's elements (hi downto lo); '0' when the range is empty.
std_logic or_of(const logic_array& a, int hi, int lo) {
  if (hi < lo) return zero;
  return detail::or_red_general(a.slice(hi, lo));
}

ufixed_t reshape_unsigned_general(const ufixed_t& arg, int ph, int pl, round_mode_t rnd, saturate_mode_t sat) {
  const int ah = arg.high();
  const int al = arg.low();
  ufixed_t r(ph, direction::downto, pl, zero);
  for (int i = max(al, pl); i <= min(ah, ph); ++i) r.set(i, arg.get(i));
  const ufixed_t copy = r;
  bool overflow = false;
  if (al < pl) {
    const bool any = or_of(arg, pl - 1, al) == one;
    const bool top = arg.get(pl - 1) == one;
    const bool rest = or_of(arg, pl - 2, al) == one;
    const bool k0 = !copy.is_null() && copy.get(pl) == one;
    if (rounds_up(rnd, false, false, any, top, rest, k0)) detail::round_up_general(copy, r, overflow);
  }
  if (sat == saturate_mode_t::saturate) {
    if (ah > ph && !overflow) overflow = or_of(arg, ah, ph + 1) == one;
    if (overflow) r.fill(one);
  }
  return r;
}

sfixed_t reshape_signed_general(const sfixed_t& arg, int ph, int pl, round_mode_t rnd, saturate_mode_t sat) {
  const int ah = arg.high();
  const int al = arg.low();
  const std_ulogic sign = arg.get(ah);
  const int first_sign = min(ah, ph);
  sfixed_t r(ph, direction::downto, pl, zero);
  for (int i = first_sign; i <= ph; ++i) r.set(i, sign);
  for (int i = max(al, pl); i < first_sign; ++i) r.set(i, arg.get(i));
  const sfixed_t copy = r;
  bool overflow = false;
  if (al < pl) {
    const std_ulogic any = or_of(arg, pl - 1, al);
    const bool top = arg.get(pl - 1) == one;
    const std_ulogic rest = or_of(arg, pl - 2, al);
    const bool k0 = copy.get(pl) == one;
    bool up = false;
    switch (rnd) {
      case round_mode_t::none: r = detail::add_bit_general(copy, any & sign); break;
      case round_mode_t::round_to_zero: up = any == one && sign == one; break;
      case round_mode_t::round_pos_infinity: up = any == one; break;
      case round_mode_t::round_neg_infinity:
      case round_mode_t::round_half_down: report_unimplemented(rnd, true); break;
      case round_mode_t::round_half_up: up = top; break;
      case round_mode_t::round_nearest:
        if (top) up = pl - al == 1 ? sign == zero : (sign == zero || (sign & rest) == one);
        break;
      case round_mode_t::round_convergent: up = top && (rest == one || k0); break;
    }
    if (up) {
      detail::round_up_general(copy, r, overflow);
      if (overflow && rnd == round_mode_t::round_pos_infinity) r.set(ph, zero);
    }
    // The most negative code becomes 0.
    if (r.get(ph) == one && or_of(r, ph - 1, pl) == zero) r.set(ph, zero);
  }
  if (sat == saturate_mode_t::saturate) {
    if (ah > ph && !overflow) {
      const std_ulogic low = or_of(copy, ph - 1, pl);
      const std_ulogic arg_top = arg.get(ph);
      const bool t1 = sign == one && arg_top == zero && low == one;
      const bool t2 = sign == one && arg_top == one && low == zero;
      const bool t3 = sign == zero && or_of(arg, ah - 1, ph) == one;
      overflow = t1 || t2 || t3;
    }
    if (overflow) {
      if (sign == one) {
        if (ph == pl) bound_stop(line::reshape_s_saturate);
        r.fill(zero);
        r.set(ph, one);
        r.set(pl, one);
      } else {
        r.fill(one);
        r.set(ph, zero);
      }
    }
  }
  return r;
}

// Everything but the common case: the reports and stops, then either path.
[[gnu::noinline]] ufixed_t reshape_unsigned_checked(const ufixed_t& arg, int ph, int pl, round_mode_t rnd,
                                                    saturate_mode_t sat) {
  check_unsigned(arg, ph, pl);
  if (fast_operand(arg, ph, pl)) return reshape_unsigned_fast(arg, ph, pl, rnd, sat);
  return reshape_unsigned_general(arg, ph, pl, rnd, sat);
}

[[gnu::noinline]] sfixed_t reshape_signed_checked(const sfixed_t& arg, int ph, int pl, round_mode_t rnd,
                                                  saturate_mode_t sat) {
  check_signed(arg, ph, pl);
  if (fast_operand(arg, ph, pl)) return reshape_signed_fast(arg, ph, pl, rnd, sat);
  return reshape_signed_general(arg, ph, pl, rnd, sat);
}

// The common case, tested first: a binary argument that passes every check without a report.
bool plain_unsigned_case(const ufixed_t& arg, int ph, int pl) {
  const int t = ph - pl + 1;
  const int n = arg.length();
  return arg.descending() && ph >= -1 && t >= 1 && t <= 64 && n >= 1 && n <= 64 && arg.high() >= pl - 1 &&
         arg.low() <= ph + 1 && arg.all_binary();
}

bool plain_signed_case(const sfixed_t& arg, int ph, int pl) {
  return detail::plain_signed_format(arg, ph, pl) && arg.all_binary();
}

[[gnu::always_inline]] inline ufixed_t reshape_unsigned(const ufixed_t& arg, int ph, int pl, round_mode_t rnd,
                                                        saturate_mode_t sat) {
  if (plain_unsigned_case(arg, ph, pl)) return reshape_unsigned_fast(arg, ph, pl, rnd, sat);
  return reshape_unsigned_checked(arg, ph, pl, rnd, sat);
}

}  // namespace

sfixed_t detail::reshape_any(const sfixed_t& arg, int ph, int pl, round_mode_t rnd, saturate_mode_t sat) {
  if (plain_signed_case(arg, ph, pl)) return reshape_signed_fast(arg, ph, pl, rnd, sat);
  return reshape_signed_checked(arg, ph, pl, rnd, sat);
}

// ---------------------------------------------------------------------------------------------
// reshape
// ---------------------------------------------------------------------------------------------

ufixed_t reshape(const ufixed_t& arg, const ufixed_t& proto, round_mode_t rnd, saturate_mode_t sat) {
  return reshape_unsigned(arg, proto.high(), proto.low(), rnd, sat);
}

// The (nbits, nbits_int) form uses the bounds of uproto without building it.
ufixed_t reshape(const ufixed_t& arg, int nbits, int nbits_int, round_mode_t rnd, saturate_mode_t sat) {
  return reshape_unsigned(arg, nbits_int - 1, nbits_int - nbits, rnd, sat);
}

namespace detail {

ufixed_t reshape_general(const ufixed_t& arg, const ufixed_t& proto, round_mode_t rnd, saturate_mode_t sat) {
  check_unsigned(arg, proto.high(), proto.low());
  return reshape_unsigned_general(arg, proto.high(), proto.low(), rnd, sat);
}

sfixed_t reshape_general(const sfixed_t& arg, const sfixed_t& proto, round_mode_t rnd, saturate_mode_t sat) {
  check_signed(arg, proto.high(), proto.low());
  return reshape_signed_general(arg, proto.high(), proto.low(), rnd, sat);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// round_up
// ---------------------------------------------------------------------------------------------

namespace {
// The incremented code into result, element for element from its left end.
void store_code(logic_array& result, std::uint64_t code) {
  if (result.descending()) {
    result.set_code(code);
  } else {
    result.assign_elements(logic_array::from_code(result.high(), result.low(), code));
  }
}
}  // namespace

namespace detail {

void round_up_general(const ufixed_t& arg, ufixed_t& result, bool& overflow) {
  if (result.length() != arg.length()) report::bound_check_failed(0);
  const int n = arg.length();
  if (!el::all_defined(arg)) {
    result.fill(std_ulogic::X);
    overflow = false;
    return;
  }
  bool carry = true;
  for (int k = n - 1; k >= 0; --k) {
    const bool x = el::is_high(arg.elem(k));
    result.set_elem(k, el::from_bool(x != carry));
    carry = x && carry;
  }
  overflow = carry;
}

void round_up_general(const sfixed_t& arg, sfixed_t& result, bool& overflow) {
  if (result.length() != arg.length()) report::bound_check_failed(1);
  const int n = arg.length();
  if (n == 0) bound_stop(line::round_up_signed_null);
  const std_ulogic top = arg.elem(0);
  if (!el::all_defined(arg)) {
    // The sum is all 'X': its sign differs from the top element unless that is 'X' itself,
    // and or_red of it is 'X', not '0'.
    result.fill(std_ulogic::X);
    overflow = top != std_ulogic::X;
    return;
  }
  bool carry = true;
  bool any_one = false;
  for (int k = n - 1; k >= 0; --k) {
    const bool x = el::is_high(arg.elem(k));
    const bool s = x != carry;
    result.set_elem(k, el::from_bool(s));
    any_one |= s;
    carry = x && carry;
  }
  // The extension bit of the sum: the sign read as a bit, plus the carry.
  any_one |= el::is_high(top) != carry;
  overflow = top != result.elem(0) && any_one;
}

}  // namespace detail

void round_up(const ufixed_t& arg, ufixed_t& result, bool& overflow) {
  const int n = arg.length();
  if (n >= 1 && n <= 64 && result.length() == n && arg.descending() && arg.all_binary()) {
    const std::uint64_t code = arg.code();
    overflow = code == word::low_mask(n);
    store_code(result, code + 1);
    return;
  }
  detail::round_up_general(arg, result, overflow);
}

void round_up(const sfixed_t& arg, sfixed_t& result, bool& overflow) {
  const int n = arg.length();
  if (n >= 1 && n <= 64 && result.length() == n && arg.descending() && arg.all_binary()) {
    const std::uint64_t code = arg.code();
    overflow = code == word::low_mask(n - 1);
    store_code(result, code + 1);
    return;
  }
  detail::round_up_general(arg, result, overflow);
}

// ---------------------------------------------------------------------------------------------
// sfixed_reshaper
// ---------------------------------------------------------------------------------------------

sfixed_reshaper::sfixed_reshaper(const sfixed_t& arg_format, const sfixed_t& proto, round_mode_t rnd, saturate_mode_t sat)
    : rnd_(rnd),
      sat_(sat),
      arg_format_(arg_format.left(), arg_format.dir(), arg_format.right()),
      proto_(proto.high(), direction::downto, proto.low(), std_ulogic::zero) {
  silent_ = proto.high() >= 0 && rnd != round_mode_t::round_neg_infinity && rnd != round_mode_t::round_half_down;
  if (!detail::plain_signed_format(arg_format, proto.high(), proto.low())) return;
  const bool truncating = rnd == round_mode_t::none && sat == saturate_mode_t::none;
  path_ = truncating ? planned_path::truncate : planned_path::round;
  arg_mask_ = word::ones(arg_format.length());
  plan_ = detail::make_signed_plan(arg_format.high(), arg_format.low(), proto.high(), proto.low());
  // Nothing is dropped or added, so no mode has anything to do.
  if (arg_format.descending() && arg_format.high() == proto.high() && arg_format.low() == proto.low())
    path_ = planned_path::copy;
  code_mask_ = proto_.fits_inline() && !proto_.is_null() ? proto_.word_mask(0) : 0;
}

}  // namespace fixed_pt
