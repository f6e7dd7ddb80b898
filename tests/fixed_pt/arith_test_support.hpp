// Helpers shared by the tests of the fixed-point operators.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "fixed_pt/fixed_pt.hpp"

namespace arith_test {

// A descending value whose elements are written from the high index down.
template <class T>
T fx(std::string_view bits, int high) {
  return T(fixed_pt::logic_array::from_string(bits, high, fixed_pt::direction::downto));
}
inline fixed_pt::sfixed_t sf(std::string_view bits, int high) { return fx<fixed_pt::sfixed_t>(bits, high); }
inline fixed_pt::ufixed_t uf(std::string_view bits, int high) { return fx<fixed_pt::ufixed_t>(bits, high); }

// The elements of an exact value in (high downto low), two's complement when negative.
inline std::string bits_of(double value, int high, int low) {
  const auto code = static_cast<long long>(std::ldexp(value, -low));
  std::string s;
  for (int i = high; i >= low; --i) s += ((static_cast<unsigned long long>(code) >> (i - low)) & 1u) ? '1' : '0';
  return s;
}

}  // namespace arith_test
