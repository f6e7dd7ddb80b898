// Internal element-level helpers of the package body's general paths.
#pragma once

#include "std/logic_array.hpp"
#include "std/std_logic.hpp"

namespace fixed_pt::elements {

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

}  // namespace fixed_pt::elements
