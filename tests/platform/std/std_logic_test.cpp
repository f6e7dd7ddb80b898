/*
 * Checks the nine-valued logic type in layers, so that small hand-written tables can cover large
 * input sets. Character conversion and codes come first, because later tests compare and print
 * values through to_char. The operators are pinned by four-by-four tables on 'U', 'X', '0' and
 * '1', and the full set of pairs is then checked against the to_ux01 images. Resolution gets
 * example driver sets and an order test over all triples. The edge functions take the event flag,
 * value and last value as plain arguments, so no signal has to be simulated.
 */
#include "std/std_logic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace std_logic_1164;

// In the order of the codes 0 to 8. StrengthMappings relies on it: character i of its expected
// strings belongs to element i here.
constexpr std_ulogic all_values[] = {'U'_sl, 'X'_sl, '0'_sl, '1'_sl, 'Z'_sl, 'W'_sl, 'L'_sl, 'H'_sl, '-'_sl};
// The order matches the rows and columns of the operator tables, so an index into this array is
// also a table index.
constexpr std_ulogic ux01_values[] = {'U'_sl, 'X'_sl, '0'_sl, '1'_sl};

std::string chars(std::initializer_list<std_ulogic> values) {
  std::string s;
  for (std_ulogic v : values) s += to_char(v);
  return s;
}

TEST(StdLogic, LiteralsAndCharactersRoundTrip) {
  const std::string nine = "UX01ZWLH-";
  for (int i = 0; i < n_values; ++i) {
    std_ulogic v{};
    ASSERT_TRUE(from_char(nine[static_cast<std::size_t>(i)], v));
    EXPECT_EQ(code(v), i);
    EXPECT_EQ(to_char(v), nine[static_cast<std::size_t>(i)]);
  }
  std_ulogic v{};
  EXPECT_FALSE(from_char('x', v));  // lower case is not a value
  // Where from_char reports failure, the literal turns an unknown character into 'X'.
  EXPECT_EQ('?'_sl, 'X'_sl);
}

// On 'U', 'X', '0', '1' the tables of the nine-valued logic standard, rows l, columns r.
TEST(StdLogicTables, CoreValuesOfTheLogicOperators) {
  const char* and_rows[] = {"UU0U", "UX0X", "0000", "UX01"};
  const char* or_rows[] = {"UUU1", "UXX1", "UX01", "1111"};
  const char* xor_rows[] = {"UUUU", "UXXX", "UX01", "UX10"};
  for (int l = 0; l < 4; ++l) {
    for (int r = 0; r < 4; ++r) {
      const std_ulogic a = ux01_values[l], b = ux01_values[r];
      // A '0' decides an and, a '1' decides an or, even against 'U': and_rows[0][2] is '0' and
      // or_rows[0][3] is '1'. No value decides an xor, so the 'U' row is 'U' throughout.
      EXPECT_EQ(to_char(a & b), and_rows[l][r]) << to_char(a) << " and " << to_char(b);
      EXPECT_EQ(to_char(a | b), or_rows[l][r]) << to_char(a) << " or " << to_char(b);
      EXPECT_EQ(to_char(a ^ b), xor_rows[l][r]) << to_char(a) << " xor " << to_char(b);
    }
  }
  EXPECT_EQ(chars({~'U'_sl, ~'X'_sl, ~'0'_sl, ~'1'_sl}), "UX10");
  EXPECT_EQ(nand('1'_sl, '1'_sl), '0'_sl);
  EXPECT_EQ(nor('0'_sl, 'L'_sl), '1'_sl);
  EXPECT_EQ(xnor('H'_sl, '1'_sl), '1'_sl);
}

// Every other value acts as its to_ux01 image: 'L'/'H' as '0'/'1', 'Z', 'W', '-' as 'X'.
TEST(StdLogicTables, EveryValueActsAsItsStrengthStrippedImage) {
  for (std_ulogic a : all_values) {
    EXPECT_EQ(~a, ~to_ux01(a)) << to_char(a);
    for (std_ulogic b : all_values) {
      const std_ulogic sa = to_ux01(a), sb = to_ux01(b);
      // For example 'L' & 'H' must equal '0' & '1', which the core table gives as '0'.
      EXPECT_EQ(a & b, sa & sb) << to_char(a) << " and " << to_char(b);
      EXPECT_EQ(a | b, sa | sb) << to_char(a) << " or " << to_char(b);
      EXPECT_EQ(a ^ b, sa ^ sb) << to_char(a) << " xor " << to_char(b);
    }
  }
}

TEST(StdLogicTables, StrengthMappings) {
  std::string x01, ux01;
  for (std_ulogic v : all_values) {
    x01 += to_char(to_x01(v));
    ux01 += to_char(to_ux01(v));
  }
  // The two strings differ only in the first place: to_x01 turns 'U' into 'X', while to_ux01 keeps
  // it.
  EXPECT_EQ(x01, "XX01XX01X");
  EXPECT_EQ(ux01, "UX01XX01X");
}

TEST(StdLogicResolution, DriversCombineByStrength) {
  struct case_t {
    const char* drivers;
    char expected;
  } cases[] = {
      {"", 'Z'},   {"-", '-'},  // one driver keeps its own value, even '-'
      {"01", 'X'}, {"Z1", '1'}, {"LH", 'W'}, {"ZZ", 'Z'},   {"U1", 'U'},  {"-Z", 'X'},
      {"WL", 'W'}, {"HZ", 'H'}, {"0L", '0'}, {"1H", '1'},   {"ZLH", 'W'}, {"00", '0'},
      {"X0", 'X'}, {"LZ", 'L'}, {"0W", '0'}, {"ZZZ1", '1'}, {"1Z0", 'X'}, {"UX", 'U'},
  };
  for (const auto& c : cases) {
    std::vector<std_ulogic> d;
    // The loop ends at the terminator, so the case "" resolves an empty vector and expects 'Z'.
    for (const char* p = c.drivers; *p; ++p) d.push_back(detail::from_char_or_x(*p));
    EXPECT_EQ(to_char(resolved(d)), c.expected) << c.drivers;
  }
}

TEST(StdLogicResolution, OrderOfDriversDoesNotMatter) {
  for (std_ulogic a : all_values) {
    for (std_ulogic b : all_values) {
      for (std_ulogic c : all_values) {
        std::vector<std_ulogic> d = {a, b, c};
        // next_permutation only steps to lexicographically greater orders, so starting from the
        // sorted one reaches every distinct order. Three equal drivers have a single order and the
        // loop body never runs.
        std::sort(d.begin(), d.end());
        const std_ulogic first = resolved(d);
        while (std::next_permutation(d.begin(), d.end()))
          ASSERT_EQ(resolved(d), first) << to_char(a) << to_char(b) << to_char(c);
      }
    }
  }
}

TEST(StdLogicEdges, RisingAndFallingEdgesReadThroughToX01) {
  struct case_t {
    bool event;
    char value, last;
    bool rising, falling;
  } cases[] = {
      {true, '1', '0', true, false},  {true, 'H', '0', true, false},   {true, '1', 'L', true, false},
      {true, 'H', 'L', true, false},  {false, '1', '0', false, false}, {true, '1', 'X', false, false},
      {true, '1', 'U', false, false}, {true, 'Z', '0', false, false},  {true, '0', '1', false, true},
      {true, 'L', 'H', false, true},  {true, '0', 'U', false, false},  {false, '0', '1', false, false},
  };
  for (const auto& c : cases) {
    const std_ulogic v = detail::from_char_or_x(c.value), last = detail::from_char_or_x(c.last);
    // Both value and last must reduce to '0' or '1': 'L' to 'H' rises, but 'X' to '1' does not,
    // and without an event nothing does.
    EXPECT_EQ(rising_edge(c.event, v, last), c.rising) << c.event << c.value << c.last;
    EXPECT_EQ(falling_edge(c.event, v, last), c.falling) << c.event << c.value << c.last;
  }
}

}  // namespace
