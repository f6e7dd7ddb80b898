#include "std/logic_array.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace std_logic_1164;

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
  for (const std::string& text : std::vector<std::string>{"UX01ZWLH-", "1", "0101", std::string(130, 'H') + "01"}) {
    const auto v = logic_array::from_string(text);
    EXPECT_EQ(v.image(), text);
    const auto asc = logic_array::from_string(text, 3, direction::to);
    EXPECT_EQ(asc.image(), text);
    EXPECT_EQ(asc.get(3), v.elem(0));
  }
}

TEST(LogicArray, PlaneTestsClassifyElements) {
  struct Case {
    const char* text;
    bool binary, defined;
  } cases[] = {{"0101", true, true}, {"01L1", false, true}, {"H0", false, true},
               {"0U", false, false}, {"Z1", false, false}, {"W", false, false},
               {"-", false, false},  {"X0", false, false}, {"", true, true}};
  for (const auto& c : cases) {
    const auto v = logic_array::from_string(c.text);
    EXPECT_EQ(v.all_binary(), c.binary) << c.text;
    EXPECT_EQ(v.all_defined(), c.defined) << c.text;
  }
}

TEST(LogicArray, StripWeakAndToX01) {
  auto v = logic_array::from_string("UX01ZWLH-");
  auto s = v;
  s.strip_weak();
  EXPECT_EQ(s.image(), "UX01ZW01-");
  v.to_x01();
  EXPECT_EQ(v.image(), "XX01XX01X");
}

TEST(LogicArray, CodeIsPlaneZeroWithTheLowIndexAtBitZero) {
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
    a = logic_array::downto(2, 0, '1'_sl);
    EXPECT_EQ(a.image(), "111");
    EXPECT_NE(v, v.with_bounds(len, direction::downto));
  }
}

TEST(LogicArray, SliceAndRebound) {
  const auto v = logic_array::from_string("1100UX", 2, direction::downto);  // 2 downto -3
  EXPECT_EQ(v.slice(1, -1).image(), "100");
  EXPECT_EQ(v.slice(1, -1).left(), 1);
  const auto r = v.with_bounds(0, direction::to);
  EXPECT_EQ(r.image(), "1100UX");
  EXPECT_EQ(r.get(0), '1'_sl);
  EXPECT_EQ(r.get(5), 'X'_sl);
}
