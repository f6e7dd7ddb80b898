// The packed fast path of numeric_std against its per-element path, over random vectors of
// 1 to 130 elements holding all nine values, in both directions and with any bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/numeric_std.hpp"
#include "std/numeric_std_reference.hpp"
#include "std_test_support.hpp"

namespace {

using namespace numeric_std;
using std_test::random_vectors;
using std_test::same_value;

constexpr int max_length = 130;

struct operand_pair {
  logic_array l, r;
};

// Pairs with the left length running through 1..130; the right operand stays short while the
// left one does, so that both paths see many pairs that fit in one word.
std::vector<operand_pair> random_pairs(unsigned seed) {
  random_vectors gen(seed);
  std::vector<operand_pair> pairs;
  for (int n = 1; n <= max_length; ++n) {
    for (int trial = 0; trial < 4; ++trial) {
      const int m = gen.length(n <= 64 ? 64 : max_length);
      pairs.push_back({gen.vector(n), gen.vector(m)});
    }
  }
  return pairs;
}

template <class V>
void expect_arithmetic_paths_agree(unsigned seed) {
  for (const auto& [lv, rv] : random_pairs(seed)) {
    const V l(lv), r(rv);
    const std::string what = test_support::describe(l) + ", " + test_support::describe(r);
    EXPECT_TRUE(same_value(l + r, reference::add(l, r))) << "+ " << what;
    EXPECT_TRUE(same_value(l - r, reference::sub(l, r))) << "- " << what;
    EXPECT_TRUE(same_value(l * r, reference::mul(l, r))) << "* " << what;
    const int size = static_cast<int>(rv.length() * 3 % (max_length + 1));
    EXPECT_TRUE(same_value(resize(l, size), reference::resize(l, size))) << "resize " << size << " " << what;
  }
}

TEST(NumericStdPaths, SignedArithmeticAgrees) { expect_arithmetic_paths_agree<signed_>(11); }
TEST(NumericStdPaths, UnsignedArithmeticAgrees) { expect_arithmetic_paths_agree<unsigned_>(12); }

TEST(NumericStdPaths, AbsAndNegationAgree) {
  random_vectors gen(13);
  for (int n = 1; n <= max_length; ++n) {
    for (int trial = 0; trial < 4; ++trial) {
      const signed_ a(gen.vector(n));
      EXPECT_TRUE(same_value(abs(a), reference::abs(a))) << test_support::describe(a);
      EXPECT_TRUE(same_value(-a, reference::neg(a))) << test_support::describe(a);
    }
  }
}

// Results of the six comparisons of every pair, and everything the pass wrote on stderr.
template <class V>
std::pair<std::vector<bool>, std::string> comparisons(const std::vector<operand_pair>& pairs, bool fast) {
  std::vector<bool> results;
  testing::internal::CaptureStderr();
  for (const auto& [lv, rv] : pairs) {
    const V l(lv), r(rv);
    if (fast) {
      results.insert(results.end(), {l == r, l != r, l<r, l <= r, l> r, l >= r});
    } else {
      results.insert(results.end(), {reference::eq(l, r), reference::ne(l, r), reference::lt(l, r), reference::le(l, r),
                                     reference::gt(l, r), reference::ge(l, r)});
    }
  }
  return {results, testing::internal::GetCapturedStderr()};
}

template <class V>
void expect_comparison_paths_agree(unsigned seed) {
  // Equal values are rare among random pairs: add each left operand against itself, widened.
  std::vector<operand_pair> pairs = random_pairs(seed);
  const std::size_t n = pairs.size();
  for (std::size_t k = 0; k < n; k += 3) pairs.push_back({pairs[k].l, resize(V(pairs[k].l), pairs[k].l.length() + 1)});
  const auto fast = comparisons<V>(pairs, true);
  const auto ref = comparisons<V>(pairs, false);
  EXPECT_EQ(fast.first, ref.first);
  EXPECT_EQ(fast.second, ref.second);
}

TEST(NumericStdPaths, SignedComparisonsAgreeWithTheirWarnings) { expect_comparison_paths_agree<signed_>(14); }
TEST(NumericStdPaths, UnsignedComparisonsAgreeWithTheirWarnings) { expect_comparison_paths_agree<unsigned_>(15); }

// A vector of n elements whose value fits in an integer (signed) or a natural (unsigned):
// random low 31 bits, every higher one a copy of the fill (zeros, or ones for a negative
// signed value); one time in four a metavalue somewhere.
logic_array fitting_vector(random_vectors& gen, int n, bool is_signed) {
  logic_array v = gen.vector(n, gen.next() % 2 ? random_vectors::kind::binary : random_vectors::kind::weak);
  const std_ulogic fill = is_signed && gen.next() % 2 ? std_ulogic::one : std_ulogic::zero;
  for (int k = 0; k + 31 < n; ++k) v.set_elem(k, fill);
  static constexpr std_ulogic metavalues[] = {std_ulogic::U, std_ulogic::X, std_ulogic::Z, std_ulogic::W,
                                              std_ulogic::dont_care};
  if (gen.next() % 4 == 0)
    v.set_at(static_cast<int>(gen.next() % static_cast<unsigned>(n)), metavalues[gen.next() % 5]);
  return v;
}

TEST(NumericStdPaths, ToIntegerAgreesWithItsWarnings) {
  random_vectors gen(16);
  std::vector<logic_array> values;
  for (int n = 1; n <= max_length; ++n)
    for (int trial = 0; trial < 4; ++trial) values.push_back(fitting_vector(gen, n, trial % 2 == 0));
  auto pass = [&](bool fast) {
    std::vector<long long> results;
    testing::internal::CaptureStderr();
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k % 2 == 0) {
        const signed_ s(values[k]);
        results.push_back(fast ? to_integer(s) : reference::to_integer(s));
      } else {
        const unsigned_ u(values[k]);
        results.push_back(fast ? to_integer(u) : reference::to_integer(u));
      }
    }
    return std::make_pair(results, testing::internal::GetCapturedStderr());
  };
  const auto fast = pass(true);
  const auto ref = pass(false);
  EXPECT_EQ(fast.first, ref.first);
  EXPECT_EQ(fast.second, ref.second);
}

TEST(NumericStdPaths, ToSignedAndToUnsignedAgreeWithTheirWarnings) {
  random_vectors gen(17);
  struct conversion {
    integer arg;
    natural size;
  };
  std::vector<conversion> cases;
  for (int size = 0; size <= max_length; ++size) {
    for (int trial = 0; trial < 4; ++trial) {
      // Values of every magnitude: shift a random word right by a random amount.
      const integer arg = static_cast<integer>(gen.next()) >> (gen.next() % 32);
      cases.push_back({arg, size});
    }
  }
  auto pass = [&](bool fast) {
    std::vector<logic_array> results;
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
      const natural nat = c.arg < 0 ? -(c.arg + 1) : c.arg;
      results.push_back(fast ? to_signed(c.arg, c.size) : reference::to_signed(c.arg, c.size));
      results.push_back(fast ? to_unsigned(nat, c.size) : reference::to_unsigned(nat, c.size));
    }
    return std::make_pair(results, testing::internal::GetCapturedStderr());
  };
  const auto fast = pass(true);
  const auto ref = pass(false);
  ASSERT_EQ(fast.first.size(), ref.first.size());
  for (std::size_t k = 0; k < fast.first.size(); ++k)
    EXPECT_TRUE(same_value(fast.first[k], ref.first[k])) << cases[k / 2].arg << ", " << cases[k / 2].size;
  EXPECT_EQ(fast.second, ref.second);
}

}  // namespace
