// The hierarchy display (--hierarchy): the instance tree, each instance with its unit, its
// signals with the shape of their values and its processes, indented two blanks per level:
//   instance tb_fir_parallel : tb_fir_parallel
//     signal clk : std_logic
//     signal x_in : vector(0 downto -15)
//     signal coeff_in : array(0 to 32) of vector(1 downto -15)
//     signal xi : real
//     process tb_clk : waits
//     process tb_fo : sensitivity list
//     instance uut_fir_parallel : fir_parallel
//       ...
#pragma once

#include <string>

#include "instance.hpp"
#include "signal_base.hpp"

namespace kernel {

// "std_logic", "vector(0 downto -15)", "array(0 to 32) of vector(1 downto -15)", "real".
std::string shape_text(const signal_base& s);

// The display of inst and everything below it.
std::string hierarchy_text(const instance& inst);

}  // namespace kernel
