// numeric_std: signed and unsigned vectors and their arithmetic.
// (Declarations of the operations follow; the types come first so that other packages can
// name them.)
#pragma once

#include <utility>

#include "logic_array.hpp"

namespace numeric_std {

using std_logic_1164::direction;
using std_logic_1164::logic_array;

// `signed` and `unsigned` are C++ keywords: the types carry a trailing underscore.
struct signed_ : logic_array {
  using logic_array::logic_array;
  signed_() = default;
  explicit signed_(const logic_array& a) : logic_array(a) {}
  explicit signed_(logic_array&& a) : logic_array(std::move(a)) {}
};

struct unsigned_ : logic_array {
  using logic_array::logic_array;
  unsigned_() = default;
  explicit unsigned_(const logic_array& a) : logic_array(a) {}
  explicit unsigned_(logic_array&& a) : logic_array(std::move(a)) {}
};

}  // namespace numeric_std
