/*
 * Checks the vector value class in two ways: by small hand-written examples, and by recomputing
 * packed results one element at a time over random vectors of up to 130 elements. The example
 * tests pin down bounds, images, codes and slices. The path tests build an expected string from
 * elem(k) and the per-element functions, then compare it with image(). The last group does the
 * same for the vector operators and checks the bounds that their results get. Fixed generator
 * seeds make the random cases repeat from run to run.
 */
#include "std/logic_array.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "std_test_support.hpp"

using namespace std_logic_1164;

// Both bounds count, so 1 downto -15 has 1 - (-15) + 1 = 17 elements. A default value is null with
// bounds 0 and 1, and a descending range whose left bound is below its right one, such as 0 downto
// 5, is null too.
TEST(LogicArray, BoundsOfDescendingAscendingAndNull) {
  const auto d = logic_array::downto(1, -15);
  EXPECT_EQ(d.length(), 17);
  EXPECT_EQ(d.high(), 1);
  EXPECT_EQ(d.low(), -15);
  EXPECT_TRUE(d.descending());
  const auto a = logic_array::to(-2, 3);
  EXPECT_EQ(a.length(), 6);
  EXPECT_EQ(a.left(), -2);
  EXPECT_EQ(a.high(), 3);
  const logic_array n;
  EXPECT_TRUE(n.is_null());
  EXPECT_EQ(n.left(), 0);
  EXPECT_EQ(n.right(), 1);
  EXPECT_TRUE(logic_array::downto(0, 5).is_null());
}

TEST(LogicArray, ElementsRoundTripThroughTheirImage) {
  // The last text has 132 elements, which takes it past two 64-element words; the first holds all
  // nine element values.
  for (const std::string& text : std::vector<std::string>{"UX01ZWLH-", "1", "0101", std::string(130, 'H') + "01"}) {
    const auto v = logic_array::from_string(text);
    EXPECT_EQ(v.image(), text);
    const auto asc = logic_array::from_string(text, 3, direction::to);
    EXPECT_EQ(asc.image(), text);
    // get() takes an index and elem() a position from the left, so index 3 of a value that starts
    // at 3 is position 0.
    EXPECT_EQ(asc.get(3), v.elem(0));
  }
}

TEST(LogicArray, PlaneTestsClassifyElements) {
  // Binary means '0' and '1' alone, while defined also admits 'L' and 'H', so a binary row is a
  // defined one as well. The empty text passes both tests because it has no element that could
  // fail them.
  struct Case {
    const char* text;
    bool binary, defined;
  } cases[] = {{"0101", true, true}, {"01L1", false, true}, {"H0", false, true},
               {"0U", false, false}, {"Z1", false, false},  {"W", false, false},
               {"-", false, false},  {"X0", false, false},  {"", true, true}};
  for (const auto& c : cases) {
    const auto v = logic_array::from_string(c.text);
    EXPECT_EQ(v.all_binary(), c.binary) << c.text;
    EXPECT_EQ(v.all_defined(), c.defined) << c.text;
  }
}

TEST(LogicArray, StripWeakAndToX01) {
  auto v = logic_array::from_string("UX01ZWLH-");
  // Both mappings change their object in place, so the first one works on a copy and v still holds
  // the nine original values for to_x01(). Stripping turns just 'L' and 'H' into '0' and '1';
  // to_x01() also turns 'U', 'Z', 'W' and '-' into 'X'.
  auto s = v;
  s.strip_weak();
  EXPECT_EQ(s.image(), "UX01ZW01-");
  v.to_x01();
  EXPECT_EQ(v.image(), "XX01XX01X");
}

TEST(LogicArray, CodeIsPlaneZeroWithTheLowIndexAtBitZero) {
  // Index i lands on bit i - low: index 0 is bit 15 and index -15 is bit 0, the two bits set in
  // 0x8001.
  const auto v = logic_array::from_code(0, -15, 0x8001);
  EXPECT_EQ(v.image(), "1000000000000001");
  EXPECT_EQ(v.get(0), '1'_sl);
  EXPECT_EQ(v.get(-15), '1'_sl);
  EXPECT_EQ(v.get(-1), '0'_sl);
  EXPECT_EQ(v.code(), 0x8001u);
  EXPECT_TRUE(v.all_binary());
}

TEST(LogicArray, CopyMoveAndEqualityAcrossInlineAndHeap) {
  std::mt19937 rng(7);
  // The lengths sit on and beside 64 and 128, where the number of words needed changes.
  for (int len : {1, 17, 63, 64, 65, 128, 130}) {
    auto v = logic_array::downto(len - 1, 0);
    for (int i = 0; i < len; ++i) v.set(i, static_cast<std_ulogic>(rng() % 9));
    logic_array c = v;
    EXPECT_EQ(c, v);
    logic_array m = std::move(c);
    EXPECT_EQ(m, v);
    logic_array a = logic_array::downto(3, 0);
    a = v;
    EXPECT_EQ(a, v);
    // Replaces a value of len elements by one of three, so the longer runs go from several words
    // back to one.
    a = logic_array::downto(2, 0, '1'_sl);
    EXPECT_EQ(a.image(), "111");
    // Equality includes the bounds: the same elements as len downto 1 differ from len - 1 downto
    // 0.
    EXPECT_NE(v, v.with_bounds(len, direction::downto));
  }
}

TEST(LogicArray, SliceAndRebound) {
  const auto v = logic_array::from_string("1100UX", 2, direction::downto);  // 2 downto -3
  // Indices 2 downto -3 hold 1, 1, 0, 0, U, X, so 1 downto -1 picks "100". The slice keeps the
  // indices of its source, hence a left bound of 1.
  EXPECT_EQ(v.slice(1, -1).image(), "100");
  EXPECT_EQ(v.slice(1, -1).left(), 1);
  const auto r = v.with_bounds(0, direction::to);
  EXPECT_EQ(r.image(), "1100UX");
  EXPECT_EQ(r.get(0), '1'_sl);
  EXPECT_EQ(r.get(5), 'X'_sl);
}

// ---- The packed methods against their per-element definitions -----------------------------------

namespace {

// These three functions are the reference for the packed tests below: they look at one element and
// know nothing of words or planes.
bool is_binary(std_ulogic v) { return v == '0'_sl || v == '1'_sl; }
bool is_defined(std_ulogic v) { return is_binary(v) || v == 'L'_sl || v == 'H'_sl; }
std_ulogic stripped(std_ulogic v) { return v == 'L'_sl ? '0'_sl : v == 'H'_sl ? '1'_sl : v; }

// The elements from the left mapped through a per-element function.
template <class F>
std::string mapped_image(const logic_array& v, F f) {
  std::string s;
  for (int k = 0; k < v.length(); ++k) s += to_char(f(v.elem(k)));
  return s;
}

}  // namespace

TEST(LogicArrayPaths, PlaneMethodsMatchTheirElementDefinitions) {
  std_test::random_vectors gen(21);
  // Running through each length from 1 to 130 meets both word boundaries and every partly filled
  // last word in between.
  for (int n = 1; n <= 130; ++n) {
    for (int trial = 0; trial < 6; ++trial) {
      const logic_array v = gen.vector(n);
      const std::string what = test_support::describe(v);
      // Both flags start true and drop at the first element that fails, which gives the answer the
      // packed test has to reach from whole words.
      bool binary = true, defined = true;
      for (int k = 0; k < n; ++k) {
        binary = binary && is_binary(v.elem(k));
        defined = defined && is_defined(v.elem(k));
      }
      EXPECT_EQ(v.all_binary(), binary) << what;
      EXPECT_EQ(v.all_defined(), defined) << what;

      logic_array s = v;
      s.strip_weak();
      EXPECT_EQ(s.image(), mapped_image(v, stripped)) << what;
      logic_array x = v;
      x.to_x01();
      EXPECT_EQ(x.image(), mapped_image(v, [](std_ulogic e) { return to_x01(e); })) << what;
      EXPECT_TRUE(x.same_bounds(v));

      // A new direction keeps the elements in their order from the left.
      const logic_array flipped = v.with_bounds(7, v.ascending() ? direction::downto : direction::to);
      EXPECT_EQ(flipped.image(), v.image()) << what;
      EXPECT_EQ(flipped.left(), 7);
      for (int k = 0; k < n; ++k) ASSERT_EQ(flipped.elem(k), v.elem(k)) << what;
      // Going back to the old left bound and direction must restore the value exactly, bounds
      // included.
      EXPECT_TRUE(flipped.with_bounds(v.left(), v.dir()) == v) << what;

      // A random slice in the value's own direction holds the elements of its indices.
      const int a = v.low() + static_cast<int>(gen.next() % static_cast<unsigned>(n));
      const int b = v.low() + static_cast<int>(gen.next() % static_cast<unsigned>(n));
      const int lo = std::min(a, b), hi = std::max(a, b);
      // The slice bounds are given in the direction of v: high first when it descends, low first
      // when it ascends.
      const logic_array sl = v.descending() ? v.slice(hi, lo) : v.slice(lo, hi);
      ASSERT_EQ(sl.length(), hi - lo + 1) << what;
      EXPECT_EQ(sl.low(), lo);
      for (int i = lo; i <= hi; ++i) ASSERT_EQ(sl.get(i), v.get(i)) << what << " index " << i;
      // This is an implication: a slice of an all-binary value must be all-binary. Plane bits left
      // over from elements outside the slice could make the whole-word test fail although each
      // element of the slice is '0' or '1'.
      EXPECT_TRUE(sl.all_binary() || !v.all_binary()) << "bits above the slice length must stay clear";
    }
  }
}

TEST(LogicArrayPaths, FillAndCodeSetEveryElement) {
  for (int n : {1, 2, 31, 63, 64, 65, 127, 130}) {
    for (int c = 0; c < n_values; ++c) {
      auto v = logic_array::downto(n - 1, 0);
      v.fill(static_cast<std_ulogic>(c));
      EXPECT_EQ(v.image(), std::string(static_cast<std::size_t>(n), value_chars[c])) << n;
    }
    if (n <= 64) {
      // The constant is cut to n bits first, because code() returns just the bits that the value
      // has elements for.
      const std::uint64_t code = 0x9E3779B97F4A7C15u & word::low_mask(n);
      auto v = logic_array::from_code(n - 1, 0, code);
      EXPECT_EQ(v.code(), code);
      for (int i = 0; i < n; ++i) ASSERT_EQ(v.get(i), (code >> i) & 1 ? '1'_sl : '0'_sl);
    }
  }
}

// ---- Vector operations of std_logic_1164 --------------------------------------------------------

TEST(StdLogicVector, StrengthMappingAndLogicMatchTheElementTables) {
  std_test::random_vectors gen(22);
  for (int n = 1; n <= 130; ++n) {
    for (int trial = 0; trial < 4; ++trial) {
      // The operands have equal lengths but get their bounds separately, so elements must be
      // paired by position from the left and not by index.
      const std_logic_vector a(gen.vector(n)), b(gen.vector(n));
      const std::string what = test_support::describe(a) + ", " + test_support::describe(b);
      std::string x01, ux01, and_img, or_img, xor_img, not_img;
      for (int k = 0; k < n; ++k) {
        const std_ulogic l = a.elem(k), r = b.elem(k);
        x01 += to_char(to_x01(l));
        ux01 += to_char(to_ux01(l));
        and_img += to_char(l & r);
        or_img += to_char(l | r);
        xor_img += to_char(l ^ r);
        not_img += to_char(~l);
      }
      // Results run from 1 to n in ascending order, whatever bounds the operands had.
      const logic_array expected_bounds = logic_array::to(1, n);
      for (const auto& [result, image] : {std::pair{to_x01(a), x01},
                                          {to_ux01(a), ux01},
                                          {and_(a, b), and_img},
                                          {or_(a, b), or_img},
                                          {xor_(a, b), xor_img},
                                          {not_(a), not_img}}) {
        EXPECT_EQ(result.image(), image) << what;
        EXPECT_TRUE(result.same_bounds(expected_bounds)) << what;
      }
    }
  }
}

TEST(StdLogicVector, ConcatenationKeepsElementOrderFromTheLeft) {
  std_test::random_vectors gen(23);
  for (int n = 0; n <= 130; ++n) {
    const int m = static_cast<int>(gen.next() % 70);
    // A zero length takes the default null value instead of asking the generator for a vector. The
    // right operand has 0 to 69 elements, so its start falls at many different offsets within a
    // word.
    const std_logic_vector a(n ? gen.vector(n) : logic_array()), b(m ? gen.vector(m) : logic_array());
    const std_logic_vector c = a & b;
    // With no elements on either side there is no range 0 to n + m - 1 to compare with.
    if (n + m == 0) continue;
    EXPECT_EQ(c.image(), a.image() + b.image()) << n << "+" << m;
    EXPECT_TRUE(c.same_bounds(logic_array::to(0, n + m - 1)));
  }
  const std_logic_vector one = std_logic_vector(logic_array::from_string("01"));
  EXPECT_EQ((one & 'Z'_sl).image(), "01Z");
  EXPECT_EQ(('H'_sl & one).image(), "H01");
  // The third argument is the index of the leftmost element of the result.
  EXPECT_EQ(concat(one, one, 1).left(), 1);  // strings and other arrays indexed from 1
}

TEST(StdLogicVectorDeathTest, LogicOperandsOfDifferentLengthsStopTheRun) {
  const std_logic_vector a(logic_array::from_string("01")), b(logic_array::from_string("011"));
  // The statement runs in a child process, so its exit does not end the test program. The expected
  // text is a regular expression, which is why the parentheses are escaped.
  EXPECT_EXIT(and_(a, b), testing::ExitedWithCode(1),
              "std_logic_1164:120:7:@0ms:\\(assertion failure\\): arguments of overloaded 'and' operator are not of "
              "the same length");
  EXPECT_EXIT(xor_(b, a), testing::ExitedWithCode(1), "overloaded 'xor' operator");
}
