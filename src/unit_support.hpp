// Helpers shared by the design units.
#pragma once

#include "fixed_pt/fixed_pt.hpp"

namespace unit_support {

// A value of proto's format (high downto low) with every element 'U': the initial value of a
// signal that the design drives before it is read.
inline fixed_pt::sfixed_t all_u(const fixed_pt::sfixed_t& proto) {
  return fixed_pt::sfixed_t(proto.high(), std_logic_1164::direction::downto, proto.low(), std_logic_1164::std_ulogic::U);
}

}  // namespace unit_support
