// The tagged value encoders fo, fgets, the public constants and the package initialisation.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "fmt_test_support.hpp"
#include "pck_fmt/pck_fmt.hpp"

using namespace fmt_test;
using namespace pck_fmt;
using std_logic_1164::direction;
using std_logic_1164::logic_array;
using std_logic_1164::operator""_sl;

namespace {

struct encoding {
  std::string tagged;
  std::string expected;
};

void expect_encodings(const std::vector<encoding>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.tagged, c.expected);
}

}  // namespace

TEST(Encoders, VectorsWriteEveryElementFromTheLeft) {
  expect_encodings({
      {fo(u("0101")), "U:0101"},
      // Ascending (0 to 3) with element 0 '1': the left element comes first whatever the
      // direction.
      {fo(numeric_std::unsigned_(logic_array::from_string("1000", 0, direction::to))), "U:1000"},
      {fo(numeric_std::unsigned_(logic_array::from_string("0001", 0, direction::to))), "U:0001"},
      {fo(slv("1UX-")), "V:1UX-"},
      {fo(s("1HLZ")), "S:1HLZ"},
      {fo(std_ulogic_vector(logic_array::from_string("UX01ZWLH-"))), "V:UX01ZWLH-"},
      {fo(bit_vector::from_string("10")), "V:10"},
      {fo(numeric_std::unsigned_()), "U:"},
      {fo(numeric_std::signed_()), "S:"},
      {fo(bit_vector()), "V:"},
  });
}

TEST(Encoders, LongVectorsKeepEveryElement) {
  // Beyond 64 elements the value spills to the heap: the order must survive that.
  std::string elements;
  for (int k = 0; k < 130; ++k) elements += "01XH"[k % 4];
  EXPECT_EQ(fo(u(elements)), "U:" + elements);
  EXPECT_EQ(fo(slv(elements)), "V:" + elements);
}

TEST(Encoders, IntegersHaveASignColumnAndTenDigitColumns) {
  expect_encodings({
      {fo(0), "I:" + blanks(10) + "0"},
      {fo(42), "I:" + blanks(9) + "42"},
      {fo(-3), "I:-" + blanks(9) + "3"},
      {fo(2147483647), "I: 2147483647"},
      {fo(std::numeric_limits<std::int32_t>::min()), "I:-2147483648"},
      {fo(1000000000), "I: 1000000000"},
      {fo(-10), "I:-" + blanks(8) + "10"},
  });
  EXPECT_EQ(fo(7).size(), 13u);
}

TEST(Encoders, TimesAreWholeNanosecondsTruncatedTowardZero) {
  using kernel::fs;
  using kernel::ns;
  using kernel::ps;
  expect_encodings({
      {fo(time_value{10 * ns}), fo(10)},
      {fo(time_value{1500 * ps}), fo(1)},
      {fo(time_value{-1500 * ps}), fo(-1)},
      {fo(time_value{999999 * fs}), fo(0)},
      {fo(time_value{2500 * ps}), fo(2)},
      {fo(time_value{-2500 * ps}), fo(-2)},
      // Beyond the integer range the count of nanoseconds keeps its low 32 bits.
      {fo(time_value{3 * kernel::sec}), fo(-1294967296)},
  });
}

template <class T>
concept encodable = requires(const T& v) {
  fo(v);
};

// A 64-bit integer is neither an integer of the tagged form (32 bits) nor, unless named one,
// a time: fo refuses it instead of reading a count as femtoseconds.
TEST(Encoders, OnlyANamedTimeIsEncodedAsATime) {
  EXPECT_FALSE(encodable<std::int64_t>);
  EXPECT_FALSE(encodable<long long>);
  EXPECT_FALSE(encodable<std::uint64_t>);
  EXPECT_TRUE(encodable<std::int32_t>);
  EXPECT_TRUE(encodable<std::int16_t>);
  EXPECT_TRUE(encodable<time_value>);
  EXPECT_EQ(fo(time_value{42}), fo(0));  // 42 fs
  EXPECT_EQ(fo(time_value{42 * kernel::ns}), fo(42));
}

TEST(Encoders, ScalarsAreTheTagAndOneCharacter) {
  expect_encodings({
      {fo('Z'_sl), "B:Z"},
      {fo('1'_sl), "B:1"},
      {fo('-'_sl), "B:-"},
      {fo(bit::zero), "B:0"},
      {fo(bit::one), "B:1"},
      {fo(true), "L:T"},
      {fo(false), "L:F"},
      {fo('x'), "C:x"},
      {fo('\0'), std::string("C:\0", 3)},
      {fo(static_cast<char>(0xFF)), std::string("C:\xFF")},
  });
}

TEST(Encoders, StringsStayUntaggedUpToTheirFirstNul) {
  expect_encodings({
      {fo("abc"), "abc"},
      {fo(std::string("ab\0cd", 5)), "ab"},
      {fo(std::string("\0ab", 3)), ""},
      {fo(""), ""},
      {fo(std::string("U:11")), "U:11"},
      {fo("\\"), std::string(fmt_nil)},
  });
  // A tag at the start of a plain string reads as that tagged value.
  EXPECT_EQ(decimaloutput(fo("U:11")), 3);
}

// A character array is a string of its own length: it ends at its first NUL or, holding
// none, at its last element.
TEST(Encoders, CharacterArraysEndAtTheirFirstNulOrTheirLastElement) {
  const char no_nul[3] = {'x', 'y', 'z'};
  const char inner_nul[5] = {'a', 'b', '\0', 'c', 'd'};
  const char leading_nul[2] = {'\0', 'q'};
  const char one[1] = {'w'};
  const char literal_with_nul[] = "ab\0cd";
  expect_encodings({
      {fo(no_nul), "xyz"},
      {fo(inner_nul), "ab"},
      {fo(leading_nul), ""},
      {fo(one), "w"},
      {fo(literal_with_nul), "ab"},
  });
}

TEST(Encoders, FgetsCountsTheCharactersBeforeTheFirstNul) {
  EXPECT_EQ(fgets("abc"), 3);
  EXPECT_EQ(fgets(std::string("a\0", 2)), 1);
  EXPECT_EQ(fgets(""), 0);
  EXPECT_EQ(fgets(std::string("\0\0", 2)), 0);
}

TEST(Encoders, PublicConstants) {
  EXPECT_EQ(fmt_h_pre, "0x");
  EXPECT_EQ(fmt_h_post, "");
  EXPECT_EQ(fmt_bv_pre, "");
  EXPECT_EQ(fmt_bv_post, "");
  EXPECT_EQ(fmt_b_pre, "");
  EXPECT_EQ(fmt_b_post, "");
  EXPECT_EQ(fmt_d_width, 10);
  EXPECT_EQ(fmt_b_width, 32);
  EXPECT_EQ(fmt_nil, "\\");
  EXPECT_EQ(fmt_nil.size(), 1u);
}

TEST(Encoders, InitialisationRunsOnceAndInitialisesItsPackages) {
  init();
  EXPECT_TRUE(initialised());
  EXPECT_TRUE(textio::initialised());
  EXPECT_TRUE(std_logic_1164::initialised());
  EXPECT_TRUE(numeric_std::initialised());
  init();  // a second call finds the flag set
  EXPECT_TRUE(initialised());
}

namespace {

// A value whose element at the given position from the left holds code 11, none of the nine
// logic values: only writing the planes directly can make one.
template <class Vector>
Vector with_corrupt_element(std::string_view elements, int k) {
  Vector v(logic_array::from_string(elements));
  const int pos = v.left_pos(k);
  v.set_plane_word(3, pos >> 6, v.plane(3)[pos >> 6] | std::uint64_t{1} << (pos & 63));
  return v;
}

}  // namespace

TEST(EncodersDeathTest, AnElementOutsideTheNineValuesStopsTheRun) {
  const auto bad_u = with_corrupt_element<numeric_std::unsigned_>("0110", 1);
  const auto bad_s = with_corrupt_element<numeric_std::signed_>("0110", 2);
  const auto bad_v = with_corrupt_element<std_logic_vector>("0110", 0);
  EXPECT_EXIT(fo(bad_u), ::testing::ExitedWithCode(1), body_stop(696));
  EXPECT_EXIT(fo(bad_s), ::testing::ExitedWithCode(1), body_stop(706));
  EXPECT_EXIT(fo(bad_v), ::testing::ExitedWithCode(1), body_stop(716));
  EXPECT_EXIT(fo(std_ulogic_vector(bad_v)), ::testing::ExitedWithCode(1), body_stop(716));
}
