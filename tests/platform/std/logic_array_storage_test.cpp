// Copies, moves and assignments between one-word and heap values, and the builders of binary
// values from a raw code, against the values' elements read one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "std/logic_array.hpp"
#include "std_test_support.hpp"

namespace {

using namespace std_logic_1164;
using test_support::describe;

// Null, one word (short, full) and heap values (just over a word, several words).
constexpr int lengths[] = {0, 1, 17, 64, 65, 130};

// Every element, with the bounds: what a copy must reproduce.
std::string elements_of(const logic_array& v) {
  std::string s = describe(v) + " length " + std::to_string(v.length()) + ":";
  for (int k = 0; k < v.length(); ++k) s += to_char(v.elem(k));
  return s;
}

logic_array random_value(int n, std::mt19937& rng) {
  const int offset = static_cast<int>(rng() % 21) - 10;
  logic_array v = rng() % 2 ? logic_array::downto(offset + n - 1, offset) : logic_array::to(offset, offset + n - 1);
  for (int i = 0; i < n; ++i) v.set_at(i, static_cast<std_ulogic>(rng() % 9));
  return v;
}

bool is_moved_from(const logic_array& v) {
  return v.is_null() && v.left() == 0 && v.right() == 1 && v.descending() && v.same_elements(logic_array());
}

TEST(LogicArrayStorage, CopiesMovesAndAssignmentsKeepEveryElementAcrossInlineAndHeap) {
  std::mt19937 rng(31);
  for (const int from : lengths) {
    for (const int to : lengths) {
      const logic_array src = random_value(from, rng);
      const std::string expected = elements_of(src);

      const logic_array copied(src);
      EXPECT_EQ(elements_of(copied), expected);
      logic_array assigned = random_value(to, rng);
      assigned = src;
      EXPECT_EQ(elements_of(assigned), expected) << "over " << to;
      EXPECT_EQ(assigned.all_binary(), src.all_binary());
      EXPECT_EQ(assigned.all_defined(), src.all_defined());

      logic_array moving(src);
      const logic_array moved(std::move(moving));
      EXPECT_EQ(elements_of(moved), expected);
      EXPECT_TRUE(is_moved_from(moving));
      logic_array target = random_value(to, rng);
      logic_array source(src);
      target = std::move(source);
      EXPECT_EQ(elements_of(target), expected) << "over " << to;
      EXPECT_TRUE(is_moved_from(source));
      source = target;  // a moved-from value takes a new one
      EXPECT_EQ(elements_of(source), expected);
    }
  }
}

TEST(LogicArrayStorage, SelfAssignmentKeepsTheValue) {
  std::mt19937 rng(32);
  for (const int n : lengths) {
    logic_array v = random_value(n, rng);
    const std::string expected = elements_of(v);
    logic_array& same = v;
    v = same;
    EXPECT_EQ(elements_of(v), expected);
    v = std::move(same);
    EXPECT_EQ(elements_of(v), expected);
  }
}

// Element i of a binary value built from code: bit (i - low) of code, '0' past the 64th.
std::string expected_binary(int high, int low, std::uint64_t code) {
  std::string s;
  for (int i = high; i >= low; --i) {
    const int bit = i - low;
    s += bit < 64 && ((code >> bit) & 1) ? '1' : '0';
  }
  return s;
}

TEST(LogicArrayStorage, BinaryCodesBuildTheirElements) {
  const std::uint64_t code = 0x9E3779B97F4A7C15u;
  for (int n = 0; n <= 70; ++n) {
    const int low = n % 7 - 3;
    const int high = low + n - 1;
    const std::string expected = expected_binary(high, low, code);
    const std::string what = std::to_string(high) + " downto " + std::to_string(low);

    const logic_array built = logic_array::from_code(high, low, code);
    EXPECT_EQ(built.image(), expected) << what;
    EXPECT_TRUE(built.descending());
    EXPECT_EQ(built.left(), high);
    EXPECT_EQ(built.right(), low);
    EXPECT_TRUE(built.all_binary()) << what;

    logic_array set = logic_array::downto(high, low, std_ulogic::X);
    set.set_code(code);
    EXPECT_EQ(set, built) << what;

    if (n <= 64) {
      EXPECT_EQ(logic_array(binary_code{high, low, code}), built) << what;
      logic_array assigned = logic_array::to(0, 99, std_ulogic::H);  // heap words released
      assigned.assign_code(high, low, code);
      EXPECT_EQ(assigned, built) << what;
      EXPECT_EQ(built.code(), n == 0 ? 0 : code & word::low_mask(n)) << what;
    }
  }
}

}  // namespace
