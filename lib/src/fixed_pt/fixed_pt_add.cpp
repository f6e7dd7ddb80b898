// fixed_pt: the sums and differences of two fixed-point values, the raw forms with a vector or
// an integer, and the negation of an unsigned value.
#include <cstdint>

#include "fixed_pt.hpp"
#include "fixed_pt_body.hpp"

namespace fixed_pt {

namespace {

using detail::format;
using detail::format_of;
using word::one_word_defined;

enum class additive { add, subtract };

std::uint64_t combine(std::uint64_t x, std::uint64_t y, additive op) { return op == additive::add ? x + y : x - y; }

// The code of v moved to a format whose low index is `low` (<= v.low()), zeros entering at
// the bottom.
std::uint64_t aligned_unsigned(const logic_array& v, int low) { return v.code() << (v.low() - low); }

std::uint64_t unsigned_code(const ufixed_t& a, const ufixed_t& b, format f, additive op) {
  const std::uint64_t x = aligned_unsigned(a, f.low);
  const std::uint64_t y = aligned_unsigned(b, f.low);
  if (op == additive::add) return (x + y) & word::low_mask(f.length());
  return x >= y ? x - y : y - x;  // the magnitude of the difference, formed exactly
}

// Raw forms: the codes modulo 2^n, n the longer length, indexed (n-1 downto 0).
format raw_format(const logic_array& a, const logic_array& b) {
  return {(a.length() > b.length() ? a.length() : b.length()) - 1, 0};
}

std::uint64_t raw_unsigned_code(const logic_array& a, const logic_array& b, format f, additive op) {
  return combine(a.code(), b.code(), op) & word::low_mask(f.length());
}

std::uint64_t raw_signed_code(const logic_array& a, const logic_array& b, format f, additive op) {
  const auto x = static_cast<std::uint64_t>(word::sign_extend(a.code(), a.length()));
  const auto y = static_cast<std::uint64_t>(word::sign_extend(b.code(), b.length()));
  return combine(x, y, op) & word::low_mask(f.length());
}

// An integer operand joins the code directly when it fits in a'length bits; otherwise the
// platform's conversion truncates it, with its warning, on the general path.
bool fits_unsigned(int b, int n) { return b >= 0 && (n >= 31 || b < (1 << n)); }
bool fits_signed(int b, int n) { return n >= 32 || (b >= -(1 << (n - 1)) && b < (1 << (n - 1))); }

std::uint64_t raw_integer_code(const logic_array& a, int b, additive op) {
  const auto y = static_cast<std::uint64_t>(static_cast<std::int64_t>(b));
  return combine(a.code(), y, op) & word::low_mask(a.length());
}

// A platform result as a raw-form result: (n-1 downto 0), or the null (0 downto 1).
template <class T>
T indexed_from_zero(const logic_array& v) {
  if (v.is_null()) return T();
  return T(v.with_bounds(v.length() - 1, direction::downto));
}

}  // namespace

// ---- General paths ----------------------------------------------------------------------------

namespace detail {

ufixed_t add_general(const ufixed_t& a, const ufixed_t& b) {
  const ufixed_t proto = uproto(a, '+', b);
  const ufixed_t x = reshape(a, proto, default_round_mode, default_saturate_mode);
  const ufixed_t y = reshape(b, proto, default_round_mode, default_saturate_mode);
  return to_ufixed(to_unsigned(x) + to_unsigned(y), proto);
}

sfixed_t add_general(const sfixed_t& a, const sfixed_t& b) {
  const sfixed_t proto = sproto(a, '+', b);
  const sfixed_t x = reshape(a, proto, default_round_mode, default_saturate_mode);
  const sfixed_t y = reshape(b, proto, default_round_mode, default_saturate_mode);
  return to_sfixed(to_signed(x) + to_signed(y), proto);
}

sfixed_t sub_general(const sfixed_t& a, const sfixed_t& b) {
  const sfixed_t proto = sproto(a, '-', b);
  const sfixed_t x = reshape(a, proto, default_round_mode, default_saturate_mode);
  const sfixed_t y = reshape(b, proto, default_round_mode, default_saturate_mode);
  return to_sfixed(to_signed(x) - to_signed(y), proto);
}

// The magnitude of the difference: both operands widened by a '0' sign, subtracted exactly in
// (H+1 downto L), and the sign dropped from the absolute value.
ufixed_t sub_general(const ufixed_t& a, const ufixed_t& b) {
  uproto_format(format_of(a), '-', format_of(b));  // the format's limit, on the operands as given
  return to_ufixed(sub_general(to_sfixed(a), to_sfixed(b)));
}

// Raw forms: the fixed-point elements as they stand, leftmost most significant.
ufixed_t add_general(const ufixed_t& a, const unsigned_& b) { return indexed_from_zero<ufixed_t>(unsigned_(a) + b); }
sfixed_t add_general(const sfixed_t& a, const signed_& b) { return indexed_from_zero<sfixed_t>(signed_(a) + b); }
ufixed_t sub_general(const ufixed_t& a, const unsigned_& b) { return indexed_from_zero<ufixed_t>(unsigned_(a) - b); }
sfixed_t sub_general(const sfixed_t& a, const signed_& b) { return indexed_from_zero<sfixed_t>(signed_(a) - b); }

// The integer as the platform converts it to a'length elements (truncation warning included).
ufixed_t add_general(const ufixed_t& a, int b) { return add_general(a, numeric_std::to_unsigned(b, a.length())); }
sfixed_t add_general(const sfixed_t& a, int b) { return add_general(a, numeric_std::to_signed(b, a.length())); }
ufixed_t sub_general(const ufixed_t& a, int b) { return sub_general(a, numeric_std::to_unsigned(b, a.length())); }
sfixed_t sub_general(const sfixed_t& a, int b) { return sub_general(a, numeric_std::to_signed(b, a.length())); }

sfixed_t negate_general(const ufixed_t& a) { return negate_general(to_sfixed(a)); }

}  // namespace detail

// ---- Two fixed-point operands -----------------------------------------------------------------
// The general path is taken again from the start when the format does not qualify: it
// recomputes the same format (and stops the same way) before it reports.

ufixed_t operator+(const ufixed_t& a, const ufixed_t& b) {
  if (one_word_defined(a) && one_word_defined(b)) {
    const format f = detail::uproto_format(format_of(a), '+', format_of(b));
    if (detail::sum_takes_words(a, b, f, -1))
      return word::binary_value<ufixed_t>(f.high, f.low, unsigned_code(a, b, f, additive::add));
  }
  return detail::add_general(a, b);
}

// The signed intermediate's top is f.high + 1, so the unsigned limit holds.
ufixed_t operator-(const ufixed_t& a, const ufixed_t& b) {
  if (one_word_defined(a) && one_word_defined(b)) {
    const format f = detail::uproto_format(format_of(a), '-', format_of(b));
    if (detail::sum_takes_words(a, b, f, -1))
      return word::binary_value<ufixed_t>(f.high, f.low, unsigned_code(a, b, f, additive::subtract));
  }
  return detail::sub_general(a, b);
}

sfixed_t operator-(const sfixed_t& a, const sfixed_t& b) {
  if (one_word_defined(a) && one_word_defined(b)) {
    const format f = detail::sproto_format(format_of(a), '-', format_of(b));
    if (detail::sum_takes_words(a, b, f, 0)) {
      const std::uint64_t code =
          detail::difference_code(detail::sum_plan(format_of(a), format_of(b), f.low), a.code(), b.code());
      return word::binary_value<sfixed_t>(f.high, f.low, code);
    }
  }
  return detail::sub_general(a, b);
}

sfixed_t operator+(const ufixed_t& a, const sfixed_t& b) { return to_sfixed(a) + b; }

// Evaluated as the unsigned-first form on (b, a): the same sum.
sfixed_t operator+(const sfixed_t& a, const ufixed_t& b) { return b + a; }

sfixed_t operator-(const ufixed_t& a, const sfixed_t& b) { return to_sfixed(a) - b; }

sfixed_t operator-(const sfixed_t& a, const ufixed_t& b) { return a - to_sfixed(b); }

// ---- Fixed operand formats --------------------------------------------------------------------

// Descending formats whose highs are both 0 or more and whose lows are both 4 or less give a
// sum format inside the working range with a top of 0 or more: it neither stops nor reports,
// so it can be computed here, ahead of the first sum. Other formats take the operator's path.
sfixed_sum::sfixed_sum(const sfixed_t& a_format, const sfixed_t& b_format)
    : a_format_(a_format.left(), a_format.dir(), a_format.right()),
      b_format_(b_format.left(), b_format.dir(), b_format.right()) {
  const bool quiet = a_format.descending() && b_format.descending() && !a_format.is_null() && !b_format.is_null() &&
                     a_format.high() >= 0 && b_format.high() >= 0 && a_format.low() <= 4 && b_format.low() <= 4;
  if (!quiet) return;
  const format f = detail::sproto_format(format_of(a_format), '+', format_of(b_format));
  if (f.length() > 64) return;
  proto_ = sfixed_t(f.high, direction::downto, f.low, std_ulogic::zero);
  packed_ = true;
  a_mask_ = word::low_mask(a_format.length());
  b_mask_ = word::low_mask(b_format.length());
  plan_ = detail::sum_plan(format_of(a_format), format_of(b_format), f.low);
}


// ---- Raw forms --------------------------------------------------------------------------------

ufixed_t operator+(const ufixed_t& a, const unsigned_& b) {
  if (!one_word_defined(a) || !one_word_defined(b)) return detail::add_general(a, b);
  const format f = raw_format(a, b);
  return word::binary_value<ufixed_t>(f.high, f.low, raw_unsigned_code(a, b, f, additive::add));
}

sfixed_t operator+(const sfixed_t& a, const signed_& b) {
  if (!one_word_defined(a) || !one_word_defined(b)) return detail::add_general(a, b);
  const format f = raw_format(a, b);
  return word::binary_value<sfixed_t>(f.high, f.low, raw_signed_code(a, b, f, additive::add));
}

ufixed_t operator-(const ufixed_t& a, const unsigned_& b) {
  if (!one_word_defined(a) || !one_word_defined(b)) return detail::sub_general(a, b);
  const format f = raw_format(a, b);
  return word::binary_value<ufixed_t>(f.high, f.low, raw_unsigned_code(a, b, f, additive::subtract));
}

sfixed_t operator-(const sfixed_t& a, const signed_& b) {
  if (!one_word_defined(a) || !one_word_defined(b)) return detail::sub_general(a, b);
  const format f = raw_format(a, b);
  return word::binary_value<sfixed_t>(f.high, f.low, raw_signed_code(a, b, f, additive::subtract));
}

ufixed_t operator+(const ufixed_t& a, int b) {
  if (!one_word_defined(a) || !fits_unsigned(b, a.length())) return detail::add_general(a, b);
  return word::binary_value<ufixed_t>(a.length() - 1, 0, raw_integer_code(a, b, additive::add));
}

sfixed_t operator+(const sfixed_t& a, int b) {
  if (!one_word_defined(a) || !fits_signed(b, a.length())) return detail::add_general(a, b);
  return word::binary_value<sfixed_t>(a.length() - 1, 0, raw_integer_code(a, b, additive::add));
}

ufixed_t operator-(const ufixed_t& a, int b) {
  if (!one_word_defined(a) || !fits_unsigned(b, a.length())) return detail::sub_general(a, b);
  return word::binary_value<ufixed_t>(a.length() - 1, 0, raw_integer_code(a, b, additive::subtract));
}

sfixed_t operator-(const sfixed_t& a, int b) {
  if (!one_word_defined(a) || !fits_signed(b, a.length())) return detail::sub_general(a, b);
  return word::binary_value<sfixed_t>(a.length() - 1, 0, raw_integer_code(a, b, additive::subtract));
}

// ---- Negation ---------------------------------------------------------------------------------

sfixed_t operator-(const ufixed_t& a) {
  if (!one_word_defined(a) || a.length() >= 64) return detail::negate_general(a);
  const format f{a.high() + 1, a.low()};
  return word::binary_value<sfixed_t>(f.high, f.low, (0 - a.code()) & word::low_mask(f.length()));
}

}  // namespace fixed_pt

namespace fixed_pt {

sfixed_adder::sfixed_adder(const sfixed_t& a_format, const sfixed_t& b_format, const sfixed_t& proto, round_mode_t rnd,
                           saturate_mode_t sat)
    : add_(a_format, b_format), to_(sproto(a_format, '+', b_format), proto, rnd, sat) {
  const sfixed_t full = sproto(a_format, '+', b_format);
  const bool planned = add_.takes_codes() && add_.proto().same_bounds(full) && full.fits_inline() && !full.is_null();
  sum_mask_ = planned ? full.word_mask(0) : 0;
  mask_ = planned ? to_.code_mask() : 0;
}

}  // namespace fixed_pt
