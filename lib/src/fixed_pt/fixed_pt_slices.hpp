// fixed_pt slices and bit search: the integer and fraction elements of a value as plain slices
// (no arithmetic), and the indices of the highest and lowest '1'.
#pragma once

#include "fixed_pt_types.hpp"

namespace fixed_pt {

// The elements (high downto 0) of arg, copied unchanged; null (high downto 0) when high < 0.
ufixed_t ipart(const ufixed_t& arg);
// The elements (high-1 downto 0): the sign element is left out, so the part reads as a
// two's-complement number of its own.
sfixed_t ipart(const sfixed_t& arg);
// The elements (-1 downto low); null (-1 downto 0) when low = 0.
ufixed_t fpart(const ufixed_t& arg);
sfixed_t fpart(const sfixed_t& arg);
// A slice that does not fit the argument (or an ascending argument) stops the run.

// Index of the highest element equal to '1' ('H' does not count); low-1 when there is none,
// high for a null argument. Any vector type: ufixed_t, sfixed_t, std_logic_vector.
int cmsb(const logic_array& arg);
// Index of the lowest element equal to '1'; high+1 when there is none, low for a null argument.
int clsb(const logic_array& arg);

}  // namespace fixed_pt
