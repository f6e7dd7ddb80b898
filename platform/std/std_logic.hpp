// Nine-valued logic: the element type, its resolution function and its logic tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace std_logic_1164 {

// The position of each value is its code: 'U','X','0','1','Z','W','L','H','-' are 0..8.
enum class std_ulogic : std::uint8_t { U, X, zero, one, Z, W, L, H, dont_care };

// Signals of this system are resolved; the element type is the same.
using std_logic = std_ulogic;

inline constexpr int n_values = 9;
inline constexpr char value_chars[n_values + 1] = "UX01ZWLH-";

constexpr char to_char(std_ulogic v) { return value_chars[static_cast<int>(v)]; }

// The value whose character is c; false when c is not one of the nine characters.
constexpr bool from_char(char c, std_ulogic& out) {
  for (int i = 0; i < n_values; ++i) {
    if (value_chars[i] == c) {
      out = static_cast<std_ulogic>(i);
      return true;
    }
  }
  return false;
}

namespace detail {
constexpr std_ulogic from_char_or_x(char c) {
  std_ulogic v = std_ulogic::X;
  from_char(c, v);
  return v;
}
}  // namespace detail

// '1'_sl is the std_ulogic '1'.
constexpr std_ulogic operator""_sl(char c) { return detail::from_char_or_x(c); }

constexpr int code(std_ulogic v) { return static_cast<int>(v); }

// Table of the nine values, indexed [a][b] by their codes.
using table9x9 = std_ulogic[n_values][n_values];
using table9 = std_ulogic[n_values];

extern const table9x9 resolution_table;
extern const table9x9 and_table;
extern const table9x9 or_table;
extern const table9x9 xor_table;
extern const table9 not_table;
extern const table9 x01_table;
extern const table9 ux01_table;

inline std_ulogic operator&(std_ulogic a, std_ulogic b) { return and_table[code(a)][code(b)]; }
inline std_ulogic operator|(std_ulogic a, std_ulogic b) { return or_table[code(a)][code(b)]; }
inline std_ulogic operator^(std_ulogic a, std_ulogic b) { return xor_table[code(a)][code(b)]; }
inline std_ulogic operator~(std_ulogic a) { return not_table[code(a)]; }
inline std_ulogic nand(std_ulogic a, std_ulogic b) { return ~(a & b); }
inline std_ulogic nor(std_ulogic a, std_ulogic b) { return ~(a | b); }
inline std_ulogic xnor(std_ulogic a, std_ulogic b) { return ~(a ^ b); }

inline std_ulogic to_x01(std_ulogic a) { return x01_table[code(a)]; }
inline std_ulogic to_ux01(std_ulogic a) { return ux01_table[code(a)]; }

// Resolution of the values of all drivers of one signal: one driver gives its own value,
// none gives 'Z'.
std_ulogic resolved(std::span<const std_ulogic> drivers);

// rising_edge: an event now, the value '1' and the previous value '0', both read through to_x01.
inline bool rising_edge(bool event, std_ulogic value, std_ulogic last_value) {
  return event && to_x01(value) == std_ulogic::one && to_x01(last_value) == std_ulogic::zero;
}
inline bool falling_edge(bool event, std_ulogic value, std_ulogic last_value) {
  return event && to_x01(value) == std_ulogic::zero && to_x01(last_value) == std_ulogic::one;
}

// Package initialisation, guarded by its flag.
void init();
bool initialised();

}  // namespace std_logic_1164
