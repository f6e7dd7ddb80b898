// Comparisons of fixed_pt.
#include "fixed_pt_compare.hpp"

#include <cstdint>

#include "fixed_pt_body.hpp"
#include "fixed_pt_core.hpp"
#include "std/numeric_std.hpp"

namespace fixed_pt {

using detail::relation;

namespace {

struct common_format {
  int high;
  int low;
  long long length() const { return static_cast<long long>(high) - low + 1; }
};

common_format common_format_of(const logic_array& l, const logic_array& r) {
  return {max(l.high(), r.high()), min(l.low(), r.low())};
}

template <class T>
bool relate(const T& a, const T& b, relation rel) {
  switch (rel) {
    case relation::eq: return a == b;
    case relation::lt: return a < b;
    case relation::gt: return a > b;
  }
  return false;
}

// The fast path takes two descending operands of '0', '1', 'L', 'H' whose common format has at
// most 64 elements and whose widening draws no report: then both codes widen exactly into one
// machine word and nothing can warn or stop.
bool fast_operands(const logic_array& l, const logic_array& r, common_format k, int lowest_quiet_high) {
  return !l.is_null() && !r.is_null() && l.descending() && r.descending() && k.length() <= 64 &&
         k.high >= lowest_quiet_high && l.all_defined() && r.all_defined();
}

// Plane 0 of '0', '1', 'L', 'H' elements is their code with 'L' and 'H' read as '0' and '1'.
std::uint64_t widened_unsigned(const logic_array& a, common_format k) { return a.plane(0)[0] << (a.low() - k.low); }

std::int64_t widened_signed(const logic_array& a, common_format k) {
  const std::uint64_t code = static_cast<std::uint64_t>(word::sign_extend(a.plane(0)[0], a.length()));
  return static_cast<std::int64_t>(code << (a.low() - k.low));
}

bool base_compare(const ufixed_t& l, const ufixed_t& r, relation rel) {
  const common_format k = common_format_of(l, r);
  // The unsigned requantisation reports a format whose high index lies below -1.
  if (!fast_operands(l, r, k, -1)) return detail::compare_general(l, r, rel);
  return relate(widened_unsigned(l, k), widened_unsigned(r, k), rel);
}

bool base_compare(const sfixed_t& l, const sfixed_t& r, relation rel) {
  const common_format k = common_format_of(l, r);
  // The signed requantisation reports a format whose high index lies below 0.
  if (!fast_operands(l, r, k, 0)) return detail::compare_general(l, r, rel);
  return relate(widened_signed(l, k), widened_signed(r, k), rel);
}

}  // namespace

namespace detail {

bool compare_general(const ufixed_t& l, const ufixed_t& r, relation rel) {
  const common_format k = common_format_of(l, r);
  const ufixed_t proto(k.high, direction::downto, k.low, std_ulogic::zero);
  const ufixed_t lc = to_ufixed(l, proto, default_round_mode, default_saturate_mode);
  const ufixed_t rc = to_ufixed(r, proto, default_round_mode, default_saturate_mode);
  return relate(to_unsigned(lc), to_unsigned(rc), rel);
}

bool compare_general(const sfixed_t& l, const sfixed_t& r, relation rel) {
  const common_format k = common_format_of(l, r);
  const sfixed_t proto(k.high, direction::downto, k.low, std_ulogic::zero);
  const sfixed_t lc = to_sfixed(l, proto, default_round_mode, default_saturate_mode);
  const sfixed_t rc = to_sfixed(r, proto, default_round_mode, default_saturate_mode);
  return relate(to_signed(lc), to_signed(rc), rel);
}

}  // namespace detail

// The base comparisons: two operands of one type.
bool operator==(const ufixed_t& l, const ufixed_t& r) { return base_compare(l, r, relation::eq); }
bool operator==(const sfixed_t& l, const sfixed_t& r) { return base_compare(l, r, relation::eq); }
bool operator<(const ufixed_t& l, const ufixed_t& r) { return base_compare(l, r, relation::lt); }
bool operator<(const sfixed_t& l, const sfixed_t& r) { return base_compare(l, r, relation::lt); }
bool operator>(const ufixed_t& l, const ufixed_t& r) { return base_compare(l, r, relation::gt); }
bool operator>(const sfixed_t& l, const sfixed_t& r) { return base_compare(l, r, relation::gt); }

// Mixed pairs compare signed. = (sfixed_t, ufixed_t) is = (ufixed_t, sfixed_t) with the operands
// swapped; < and > keep the operand order.
bool operator==(const ufixed_t& l, const sfixed_t& r) { return base_compare(to_sfixed(l), r, relation::eq); }
bool operator==(const sfixed_t& l, const ufixed_t& r) { return r == l; }
bool operator<(const ufixed_t& l, const sfixed_t& r) { return base_compare(to_sfixed(l), r, relation::lt); }
bool operator<(const sfixed_t& l, const ufixed_t& r) { return base_compare(l, to_sfixed(r), relation::lt); }
bool operator>(const ufixed_t& l, const sfixed_t& r) { return base_compare(to_sfixed(l), r, relation::gt); }
bool operator>(const sfixed_t& l, const ufixed_t& r) { return base_compare(l, to_sfixed(r), relation::gt); }

// The negations, warnings included: /= is not =, <= is not >, >= is not <.
bool operator!=(const ufixed_t& l, const ufixed_t& r) { return !(l == r); }
bool operator!=(const sfixed_t& l, const sfixed_t& r) { return !(l == r); }
bool operator!=(const ufixed_t& l, const sfixed_t& r) { return !(l == r); }
bool operator!=(const sfixed_t& l, const ufixed_t& r) { return !(l == r); }
bool operator<=(const ufixed_t& l, const ufixed_t& r) { return !(l > r); }
bool operator<=(const sfixed_t& l, const sfixed_t& r) { return !(l > r); }
bool operator<=(const ufixed_t& l, const sfixed_t& r) { return !(l > r); }
bool operator<=(const sfixed_t& l, const ufixed_t& r) { return !(l > r); }
bool operator>=(const ufixed_t& l, const ufixed_t& r) { return !(l < r); }
bool operator>=(const sfixed_t& l, const sfixed_t& r) { return !(l < r); }
bool operator>=(const ufixed_t& l, const sfixed_t& r) { return !(l < r); }
bool operator>=(const sfixed_t& l, const ufixed_t& r) { return !(l < r); }

}  // namespace fixed_pt
