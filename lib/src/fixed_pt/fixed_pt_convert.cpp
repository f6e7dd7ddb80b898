// Conversions between fixed point, integers, signed/unsigned and logic vectors, rows of the
// two-dimensional arrays, and copies between ufixed_t and sfixed_t.
//
// Integers and vectors are raw codes: never scaled, rounded or saturated. Values that fit
// take the fast path on the raw code; everything else goes through the platform's
// to_signed/to_unsigned/to_integer so that its warnings come out as the platform gives them.
#include "fixed_pt_body.hpp"
#include "fixed_pt_core.hpp"

namespace fixed_pt {

using std_logic_1164::std_ulogic;

namespace {}  // namespace

// ---------------------------------------------------------------------------------------------
// Copies and type changes
// ---------------------------------------------------------------------------------------------

ufixed_t to_ufixed(const ufixed_t& arg) { return reshape(arg, arg, default_round_mode, default_saturate_mode); }

sfixed_t to_sfixed(const sfixed_t& arg) { return arg; }

namespace detail {
ufixed_t to_ufixed_general(const sfixed_t& arg) {
  if (arg.ascending() && arg.length() >= 3) bound_stop(line::to_ufixed_magnitude);
  const sfixed_t magnitude = abs_general(arg);
  ufixed_t r(arg.high() - 1, direction::downto, arg.low());
  for (int i = r.low(); i <= r.high(); ++i) r.set(i, magnitude.get(i));
  return r;
}
}  // namespace detail

ufixed_t to_ufixed(const sfixed_t& arg) {
  const int n = arg.length();
  if (n >= 1 && n <= 64 && arg.descending() && arg.all_defined()) {
    const std::uint64_t code = arg.code();
    const std::uint64_t magnitude = word::bit(code, n - 1) ? 0 - code : code;
    return word::binary_value<ufixed_t>(arg.high() - 1, arg.low(), magnitude & word::low_mask(n - 1));
  }
  return detail::to_ufixed_general(arg);
}

sfixed_t to_sfixed(const ufixed_t& arg) {
  // The new sign needs a place: a null arg (h downto h + k) with k >= 2 leaves none in
  // (h + 1 downto h + k).
  if (arg.ascending() || arg.low() > arg.high() + 1) bound_stop(line::to_sfixed_from_ufixed);
  const int n = arg.length();
  if (n <= 63 && arg.all_binary()) return word::binary_value<sfixed_t>(arg.high() + 1, arg.low(), arg.code());
  sfixed_t r(arg.high() + 1, direction::downto, arg.low(), std_ulogic::zero);
  for (int i = arg.low(); i <= arg.high(); ++i) r.set(i, arg.get(i));
  return r;
}

// ---------------------------------------------------------------------------------------------
// Requantising forms (the signed ones are inline)
// ---------------------------------------------------------------------------------------------

ufixed_t to_ufixed(const ufixed_t& arg, int nbits, int nbits_int, round_mode_t rnd, saturate_mode_t sat) {
  return reshape(arg, nbits, nbits_int, rnd, sat);
}

ufixed_t to_ufixed(const ufixed_t& arg, const ufixed_t& proto, round_mode_t rnd, saturate_mode_t sat) {
  return reshape(arg, proto, rnd, sat);
}

// ---------------------------------------------------------------------------------------------
// Integers and vectors into fixed point
// ---------------------------------------------------------------------------------------------

namespace {
// arg as the raw code of (high downto low), or through the platform's to_unsigned (which
// warns when arg does not fit) and the raw placement.
ufixed_t natural_to_ufixed(int arg, int high, int low) {
  const int t = high - low + 1;
  if (arg >= 0 && t >= 1 && t <= 64 && (t >= 31 || arg < (1 << t))) {
    return word::binary_value<ufixed_t>(high, low, static_cast<std::uint64_t>(arg));
  }
  const ufixed_t proto(high, direction::downto, low, std_ulogic::zero);
  return to_ufixed(numeric_std::to_unsigned(arg, t > 0 ? t : 0), proto);
}

}  // namespace

// The inline integer_to_sfixed takes the values that fit.
sfixed_t detail::integer_to_sfixed_any(int arg, int high, int low) {
  const int t = high - low + 1;
  const std::int64_t value = arg;
  if (t >= 1 && t <= 64 && (t >= 33 || (value >= -(std::int64_t{1} << (t - 1)) && value < (std::int64_t{1} << (t - 1))))) {
    return word::binary_value<sfixed_t>(high, low, static_cast<std::uint64_t>(value) & word::low_mask(t));
  }
  const sfixed_t proto(high, direction::downto, low, std_ulogic::zero);
  return to_sfixed(numeric_std::to_signed(arg, t > 0 ? t : 0), proto);
}

ufixed_t to_ufixed(int arg, int nbits, int nbits_int) {
  return natural_to_ufixed(arg, nbits_int - 1, nbits_int - nbits);
}

ufixed_t to_ufixed(int arg, const ufixed_t& proto) { return natural_to_ufixed(arg, proto.high(), proto.low()); }

ufixed_t to_ufixed(const unsigned_& arg, int nbits, int nbits_int) { return to_ufixed(arg, uproto(nbits, nbits_int)); }

sfixed_t to_sfixed(const signed_& arg, int nbits, int nbits_int) { return to_sfixed(arg, sproto(nbits, nbits_int)); }

// The result is (proto left downto proto right); a range without elements gives that null
// value without looking at arg. A proto written ascending with its left index above its
// right has a null format but a non-null result range: the lengths do not match.
ufixed_t to_ufixed(const std_logic_vector& arg, const ufixed_t& proto) {
  if (proto.left() < proto.right()) return ufixed_t(proto.left(), direction::downto, proto.right());
  ufixed_t placed = to_ufixed(unsigned_(static_cast<const logic_array&>(arg)), proto);
  if (placed.length() != proto.left() - proto.right() + 1) bound_stop(line::to_ufixed_slv);
  return placed;
}

sfixed_t to_sfixed(const std_logic_vector& arg, const sfixed_t& proto) {
  if (proto.left() < proto.right()) return sfixed_t(proto.left(), direction::downto, proto.right());
  sfixed_t placed = to_sfixed(signed_(static_cast<const logic_array&>(arg)), proto);
  if (placed.length() != proto.left() - proto.right() + 1) bound_stop(line::to_sfixed_slv);
  return placed;
}

// ---------------------------------------------------------------------------------------------
// Rows of the two-dimensional arrays
// ---------------------------------------------------------------------------------------------

namespace {
template <class Fixed>
Fixed row_of(const fixed_array<Fixed>& arg, int row, int line) {
  Fixed r(arg.col_left, arg.col_dir, arg.col_right);
  if (r.is_null()) return r;
  if (!arg.has_row(row)) bound_stop(line);
  r.assign_elements(arg.row(row));
  return r;
}
}  // namespace

ufixed_t to_ufixed(const ufixed_array_t& arg, int row) { return row_of(arg, row, line::to_ufixed_row); }
sfixed_t to_sfixed(const sfixed_array_t& arg, int row) { return row_of(arg, row, line::to_sfixed_row); }

// ---------------------------------------------------------------------------------------------
// Conversion out
// ---------------------------------------------------------------------------------------------

int to_integer(const ufixed_t& arg) {
  const int n = arg.length();
  if (n >= 1 && n <= 31 && arg.descending() && arg.all_defined()) return static_cast<int>(arg.code());
  return numeric_std::to_integer(to_unsigned(arg));
}

// The inline to_integer takes the defined codes of up to 32 bits.
int detail::to_integer_any(const sfixed_t& arg) {
  const int n = arg.length();
  if (n >= 1 && n <= 32 && arg.descending() && arg.all_defined())
    return static_cast<int>(word::sign_extend(arg.code(), n));
  return numeric_std::to_integer(to_signed(arg));
}

}  // namespace fixed_pt
