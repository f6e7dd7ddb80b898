// Internal to the package body: the source lines and column its reports and stops name, the
// helpers that make them, and the element-level helpers of the general paths.
#pragma once

#include <string_view>

#include "report/report.hpp"
#include "std/logic_array.hpp"
#include "std/std_logic.hpp"

namespace fixed_pt {

// Source lines of the package body's reports and stops, one per site. They appear in every
// report's location and tests compare them: keep them stable.
namespace line {
// Result formats (uproto/sproto and the operators' formats).
constexpr int uproto_range = 384;
constexpr int sproto_range = 419;
// Type changes.
constexpr int to_ufixed_magnitude = 438;
constexpr int to_sfixed_from_ufixed = 455;
// Raw placements, and the null stops of negation and abs.
constexpr int to_ufixed_raw = 551;
constexpr int to_sfixed_raw = 592;
constexpr int negate_abs_null = 592;
constexpr int round_up_signed_null = 592;
// Vectors and rows.
constexpr int to_ufixed_slv = 606;
constexpr int to_sfixed_slv = 619;
constexpr int to_ufixed_row = 726;
constexpr int to_sfixed_row = 739;
// Reals.
constexpr int to_ufixed_real_bad_dual_point = 647;
constexpr int mod_real_by_zero = 1736;
// Reshape.
constexpr int reshape_u_bad_dual_point = 93;
constexpr int reshape_u_bounds = 102;
constexpr int reshape_u_rounding = 149;
constexpr int reshape_s_bad_dual_point = 205;
constexpr int reshape_s_null = 213;
constexpr int reshape_s_bounds = 215;
constexpr int reshape_s_rounding = 282;
constexpr int reshape_s_saturate = 309;
// Text.
constexpr int from_string_u_extra_point = 759;
constexpr int from_string_u_illegal_character = 768;
constexpr int from_string_u_no_point = 774;
constexpr int from_string_s_empty = 793;
constexpr int from_string_s_extra_point = 802;
constexpr int from_string_s_illegal_character = 811;
constexpr int from_string_s_no_point = 817;
constexpr int to_string_u_integer_digit = 928;
constexpr int to_string_u_fraction_digit = 938;
constexpr int to_string_s_negative_format = 957;
constexpr int to_string_s_sign_element = 964;
constexpr int to_string_s_integer_digit = 974;
constexpr int to_string_s_fraction_digit = 984;
constexpr int to_string_s_text_position = 985;
constexpr int to_string_slv_position = 1002;
// Shifts.
constexpr int sla_u_slice = 1022;
constexpr int sla_s_sign = 1034;
constexpr int sla_s_slice = 1040;
constexpr int sra_u_slice = 1056;
constexpr int sra_s_sign = 1070;
// One unit in the last place added or subtracted.
constexpr int add_bit_u_null = 1211;
constexpr int add_bit_s_null = 1223;
constexpr int sub_bit_u_null = 1303;
constexpr int sub_bit_s_null = 1315;
// Integer and fraction parts.
constexpr int ipart_u = 1539;
constexpr int fpart_u = 1544;
constexpr int ipart_s = 1549;
constexpr int fpart_s = 1554;
}  // namespace line

// The column of the package body's assertions.
constexpr int report_column = 16;

// The bound-check failure naming the package body and the line of the failed check.
[[noreturn]] inline void bound_stop(int line) {
  report::bound_check_failure("../../../lib/src/fixed_pt/fixed_pt_body", line);
}

// An assertion report of the package body (the computation goes on).
inline void body_report(int line, report::severity sev, std::string_view message) {
  report::assertion("fixed_pt_body", line, report_column, sev, message);
}

// ---- Element-level helpers of the general paths ---------------------------------------------
namespace elements {

using std_logic_1164::logic_array;
using std_logic_1164::std_ulogic;

// '0', '1', 'L' or 'H': an element the vector arithmetic can read.
inline bool is_defined(std_ulogic v) { return std_logic_1164::to_x01(v) != std_ulogic::X; }
// '1' or 'H'.
inline bool is_high(std_ulogic v) { return std_logic_1164::to_x01(v) == std_ulogic::one; }
inline std_ulogic from_bool(bool b) { return b ? std_ulogic::one : std_ulogic::zero; }

// Every element '0', '1', 'L' or 'H', tested element by element.
inline bool all_defined(const logic_array& a) {
  for (int p = 0; p < a.length(); ++p) {
    if (!is_defined(a.at(p))) return false;
  }
  return true;
}

}  // namespace elements

}  // namespace fixed_pt
