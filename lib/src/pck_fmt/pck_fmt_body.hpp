// The body tables of pck_fmt and the checks its body files share. Not part of the package's
// interface.
#pragma once

#include <cstdint>
#include <string_view>

#include "report/report.hpp"
#include "std/std_logic.hpp"

namespace pck_fmt::body {

// The source unit that bound-check stops name.
inline constexpr std::string_view c_unit_path = "../../../lib/src/pck_fmt/PCK_FMT_BODY";

// Source lines of the body's bound checks, one per site, in line order, named after the
// routine and what it checks. They appear in every stop's location and tests compare them:
// keep them stable.
enum class check_line : int {
  i_to_d_digit = 158,
  reasonableoutput_short = 331,
  reasonableoutput_integer_length = 332,
  bitoutput_short = 356,
  bitoutput_integer_length = 357,
  bitoutput_bit_empty = 364,
  bitoutput_boolean_empty = 369,
  decimaloutput_short = 383,
  decimaloutput_value_length = 384,
  fo_unsigned_element = 696,
  fo_signed_element = 706,
  fo_vector_element = 716,
};

// The one way the body stops the run at a bound check.
[[noreturn]] inline void bound_check_failure(check_line line) {
  report::bound_check_failure(c_unit_path, static_cast<int>(line));
}

// Bit value to its character.
inline constexpr char c_bit_map[2] = {'0', '1'};
// Each of the nine logic values to its own letter.
inline constexpr char c_std_logic_map[std_logic_1164::n_values] = {'U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-'};
// The value 0 ... 9 to its digit character.
inline constexpr char c_digits_map[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
// Index v+1 is the hexadecimal digit of the nibble value v; index 17 marks a non-binary nibble.
inline constexpr std::string_view c_hex_chars = "0123456789ABCDEF?";

inline constexpr bool is_digit_char(char c) { return c >= '0' && c <= '9'; }
// The digit character '0' ... '9' to its value (the caller has checked is_digit_char).
inline constexpr int c_digit_chars_map(char c) { return c - '0'; }

// The letter of a logic element, or -1 when its code is none of the nine values.
inline constexpr int logic_letter(std_logic_1164::std_ulogic v) {
  const int code = static_cast<int>(v);
  return code < std_logic_1164::n_values ? c_std_logic_map[code] : -1;
}

}  // namespace pck_fmt::body
