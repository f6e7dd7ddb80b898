// Helpers shared by the standard-package tests: value construction, comparison of bounds
// and elements, random vectors.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "std/logic_array.hpp"
#include "test_support.hpp"

namespace std_test {

using std_logic_1164::direction;
using std_logic_1164::logic_array;
using std_logic_1164::std_ulogic;

// Same bounds and the same elements, both shown on failure.
inline testing::AssertionResult same_value(const logic_array& actual, const logic_array& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << test_support::describe(actual) << " but expected "
                                     << test_support::describe(expected);
}

// A result of the vector arithmetic: (n-1 downto 0) holding image, or the null (0 downto 1).
inline logic_array arith_result(const std::string& image) {
  if (image.empty()) return logic_array();
  return logic_array::from_string(image);
}

// Random vectors: mostly binary, some with 'L'/'H', some with any of the nine values.
class random_vectors {
public:
  explicit random_vectors(unsigned seed) : rng_(seed) {}

  enum class kind { binary, weak, any };

  kind pick_kind() {
    const unsigned r = rng_() % 8;
    return r < 4 ? kind::binary : r < 6 ? kind::weak : kind::any;
  }

  std_ulogic element(kind k) {
    switch (k) {
      case kind::binary: return rng_() % 2 ? std_ulogic::one : std_ulogic::zero;
      case kind::weak: {
        static constexpr std_ulogic defined[] = {std_ulogic::zero, std_ulogic::one, std_ulogic::L, std_ulogic::H};
        return defined[rng_() % 4];
      }
      case kind::any: break;
    }
    // Mostly defined, so that a metavalue is not in every long vector.
    if (rng_() % 4 != 0) return element(kind::weak);
    return static_cast<std_ulogic>(rng_() % 9);
  }

  // A vector of n elements of the given kind with random bounds and direction.
  logic_array vector(int n, kind k) {
    const int offset = static_cast<int>(rng_() % 21) - 10;
    logic_array v = rng_() % 2 ? logic_array::downto(offset + n - 1, offset) : logic_array::to(offset, offset + n - 1);
    for (int i = 0; i < n; ++i) v.set_at(i, element(k));
    return v;
  }
  logic_array vector(int n) { return vector(n, pick_kind()); }

  int length(int max) { return 1 + static_cast<int>(rng_() % static_cast<unsigned>(max)); }
  unsigned next() { return static_cast<unsigned>(rng_()); }

private:
  std::mt19937 rng_;
};

}  // namespace std_test
