// Internal helpers shared by the packed and the per-element paths of numeric_std: the
// warning sites and the reports both paths give.
#pragma once

#include <string>
#include <string_view>

#include "numeric_std.hpp"

namespace numeric_std::detail {

enum class compare_op { eq, ne, lt, le, gt, ge };

// The operator's name as the warnings spell it: "=", "/=", "<", "<=", ">", ">=".
std::string_view op_name(compare_op op);
// What a comparison returns after a warning: FALSE, TRUE for "/=".
constexpr bool warned_result(compare_op op) { return op == compare_op::ne; }

// Whether op holds for operands ordered as ord (-1, 0 or 1: less, equal, greater).
constexpr bool holds(compare_op op, int ord) {
  switch (op) {
    case compare_op::eq: return ord == 0;
    case compare_op::ne: return ord != 0;
    case compare_op::lt: return ord < 0;
    case compare_op::le: return ord <= 0;
    case compare_op::gt: return ord > 0;
    case compare_op::ge: return ord >= 0;
  }
  return false;
}

// The warnings, each at its own fixed source line.
void warn_compare_null(compare_op op, bool is_signed);
void warn_compare_metavalue(compare_op op, bool is_signed);
void warn_to_integer_null(bool is_signed);
void warn_to_integer_metavalue(bool is_signed);
void warn_to_unsigned_truncated();
void warn_to_signed_truncated();

// Fatal range failures.
[[noreturn]] void integer_out_of_range(const std::string& value_image, bool is_signed);
[[noreturn]] void negative_natural(long long value);

// The report of a comparison with a null operand or a metavalue; true when one was given
// (the comparison then returns warned_result(op)).
bool compare_reported(bool any_null, bool any_metavalue, compare_op op, bool is_signed);

// The per-element comparison (numeric_std_reference.cpp).
bool reference_compare(const unsigned_& l, const unsigned_& r, compare_op op);
bool reference_compare(const signed_& l, const signed_& r, compare_op op);

// The null vector (0 downto 1) and an all-v vector (n-1 downto 0).
template <class V>
V null_vector() {
  return V();
}
template <class V>
V filled(int n, std_ulogic v) {
  return V(n - 1, direction::downto, 0, v);
}

}  // namespace numeric_std::detail
