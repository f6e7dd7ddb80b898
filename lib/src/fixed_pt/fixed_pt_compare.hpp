// fixed_pt comparisons: the six relational operators for every pair of ufixed_t and sfixed_t.
//
// They compare values, not codes: both operands are widened to the common format
// (max high downto min low), so 1.0 in (0 downto -3) equals 1 in (3 downto 0). A mixed pair is
// compared signed, the unsigned operand first given a '0' sign on top. An element other than
// '0', '1', 'L', 'H' makes =, <, > warn and return false (and /=, >=, <= true); 'L' and 'H'
// count as '0' and '1'.
//
// Note that these replace logic_array's element equality for ufixed_t and sfixed_t: compare
// elements and bounds with same_bounds/same_elements or the image.
#pragma once

#include "fixed_pt_types.hpp"

namespace fixed_pt {

bool operator==(const ufixed_t& l, const ufixed_t& r);
bool operator==(const sfixed_t& l, const sfixed_t& r);
bool operator==(const ufixed_t& l, const sfixed_t& r);
bool operator==(const sfixed_t& l, const ufixed_t& r);

bool operator!=(const ufixed_t& l, const ufixed_t& r);
bool operator!=(const sfixed_t& l, const sfixed_t& r);
bool operator!=(const ufixed_t& l, const sfixed_t& r);
bool operator!=(const sfixed_t& l, const ufixed_t& r);

bool operator<(const ufixed_t& l, const ufixed_t& r);
bool operator<(const sfixed_t& l, const sfixed_t& r);
bool operator<(const ufixed_t& l, const sfixed_t& r);
bool operator<(const sfixed_t& l, const ufixed_t& r);

bool operator>(const ufixed_t& l, const ufixed_t& r);
bool operator>(const sfixed_t& l, const sfixed_t& r);
bool operator>(const ufixed_t& l, const sfixed_t& r);
bool operator>(const sfixed_t& l, const ufixed_t& r);

bool operator<=(const ufixed_t& l, const ufixed_t& r);
bool operator<=(const sfixed_t& l, const sfixed_t& r);
bool operator<=(const ufixed_t& l, const sfixed_t& r);
bool operator<=(const sfixed_t& l, const ufixed_t& r);

bool operator>=(const ufixed_t& l, const ufixed_t& r);
bool operator>=(const sfixed_t& l, const sfixed_t& r);
bool operator>=(const ufixed_t& l, const sfixed_t& r);
bool operator>=(const sfixed_t& l, const ufixed_t& r);

namespace detail {
enum class relation : unsigned char { eq, lt, gt };
// The per-element way of =, <, >: widen both through the requantisation, then the platform's
// comparison of the raw codes. The fast paths must agree with it.
bool compare_general(const ufixed_t& l, const ufixed_t& r, relation rel);
bool compare_general(const sfixed_t& l, const sfixed_t& r, relation rel);
}  // namespace detail

}  // namespace fixed_pt
