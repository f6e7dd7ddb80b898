// fir_parallel_pkg: the filter's structure type and the quantisation of a real coefficient
// set into a fixed-point coefficient array.
#pragma once

#include <cstdint>

#include "filter_pkg.hpp"
#include "fixed_pt/fixed_pt.hpp"

namespace fir_parallel_pkg {

// Held in one byte; only the transposed structure is built, whatever the value.
enum class fir_parallel_mode_t : std::uint8_t { transposed, transposed_sym, systolic, systolic_sym };

// Rows 0 to coef'length-1, row i holding coef(i) truncated into proto's format; the bit
// range is proto's own (bounds and direction). coef's indices must lie in 0 to length-1.
fixed_pt::sfixed_array_t to_sfixed_array(const filter_pkg::real_array_t& coef, const fixed_pt::sfixed_t& proto);
// The same with proto = sproto(nbits, nbits_int).
fixed_pt::sfixed_array_t to_sfixed_array(const filter_pkg::real_array_t& coef, int nbits, int nbits_int);

void init();
bool initialised();

}  // namespace fir_parallel_pkg
