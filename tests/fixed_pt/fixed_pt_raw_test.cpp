// Raw-code views, raw placements, the one-bit forms, negation, abs and the reductions.
#include "fixed_pt_test_support.hpp"

namespace {

using namespace fixed_pt_test;
using numeric_std::signed_;
using numeric_std::unsigned_;

unsigned_ uvec(std::string_view bits) { return unsigned_(logic_array::from_string(bits)); }
signed_ svec(std::string_view bits) { return signed_(logic_array::from_string(bits)); }

// --- Views ---------------------------------------------------------------------------------------

TEST(RawViews, ToUnsignedAndToSignedStripStrengthAndRunAscending) {
  struct Case {
    const char* bits;
    const char* expected;
  } cases[] = {{"1H0L", "1100"}, {"10U1", "10X1"}, {"ZW-X", "XXXX"}, {"0", "0"}, {"", ""}};
  for (const auto& c : cases) {
    const unsigned_ u = to_unsigned(uf(c.bits, 0));
    const signed_ s = to_signed(sf(c.bits, 0));
    EXPECT_EQ(describe(u), "1 to " + std::to_string(std::string_view(c.bits).size()) + ": " + c.expected);
    EXPECT_EQ(describe(s), describe(u));
    EXPECT_EQ(describe(detail::to_unsigned_general(uf(c.bits, 0))), describe(u));
    EXPECT_EQ(describe(detail::to_signed_general(sf(c.bits, 0))), describe(s));
  }
  // An ascending value is read from its left end too.
  const ufixed_t asc(logic_array::from_string("1101", -3, direction::to));
  EXPECT_EQ(describe(to_unsigned(asc)), "1 to 4: 1101");
}

TEST(RawViews, ToSlvCopiesElementsUnchanged) {
  EXPECT_EQ(describe(to_slv(sf("1011", 0))), "3 downto 0: 1011");
  EXPECT_EQ(describe(to_slv(uf("UH-L", 5))), "3 downto 0: UH-L");
  EXPECT_EQ(describe(to_slv(sfixed_t(logic_array::from_string("100", 4, direction::to)))), "2 downto 0: 100");
  EXPECT_EQ(describe(to_slv(ufixed_t())), describe(nslv));
  EXPECT_EQ(describe(nslv), "0 downto 1: ");
}

// --- Placements ----------------------------------------------------------------------------------

TEST(RawPlacement, UnsignedZeroExtendsOrDropsTheTop) {
  struct Case {
    const char* vec;
    int ph, pl;
    const char* expected;
  } cases[] = {
      {"10110110", 1, -2, "0110"}, {"101", 2, -2, "00101"}, {"U1", 3, 0, "00U1"},
      {"1111", 3, 0, "1111"},      {"HL", 0, 0, "L"},       {"1", -1, 0, ""},
  };
  for (const auto& c : cases) {
    const ufixed_t proto(c.ph, direction::downto, c.pl);
    const ufixed_t r = to_ufixed(uvec(c.vec), proto);
    EXPECT_EQ(describe(r), describe(ufixed_t(logic_array::from_string(c.expected, c.ph, direction::downto))));
    EXPECT_EQ(describe(detail::to_ufixed_general(uvec(c.vec), proto)), describe(r));
  }
}

TEST(RawPlacement, SignedSignExtendsOrKeepsSignAndLowBits) {
  struct Case {
    const char* vec;
    int ph, pl;
    const char* expected;
  } cases[] = {
      {"10110110", 1, -2, "1110"}, {"1011", 2, -5, "11111011"}, {"0011", 2, -5, "00000011"},
      {"U01", 3, 0, "UU01"},       {"01", 0, 0, "0"},           {"1", 0, 0, "1"},
      {"0H", 1, -1, "00H"},
  };
  for (const auto& c : cases) {
    const sfixed_t r = to_sfixed(svec(c.vec), sfixed_t(c.ph, direction::downto, c.pl));
    EXPECT_EQ(r.image(), c.expected) << c.vec;
    EXPECT_EQ(r.high(), c.ph);
    EXPECT_EQ(describe(detail::to_sfixed_general(svec(c.vec), sfixed_t(c.ph, direction::downto, c.pl))), describe(r));
  }
  // An ascending proto gives the same descending result.
  EXPECT_EQ(describe(to_sfixed(svec("1011"), sfixed_t(-5, direction::to, 2))), "2 downto -5: 11111011");
}

using RawPlacementDeathTest = ::testing::Test;

TEST(RawPlacementDeathTest, VectorsThatCannotBePlacedStop) {
  const ufixed_t uproto4 = uproto(4, 2);
  const sfixed_t sproto4 = sproto(4, 2);
  EXPECT_EXIT(to_ufixed(unsigned_(logic_array::from_string("0101", 0, direction::to)), uproto4),
              testing::ExitedWithCode(1), body_stop_regex(551));
  EXPECT_EXIT(to_ufixed(unsigned_(), uproto4), testing::ExitedWithCode(1), body_stop_regex(551));
  EXPECT_EXIT(to_ufixed(unsigned_(logic_array::from_string("0101", 4, direction::downto)), uproto4),
              testing::ExitedWithCode(1), body_stop_regex(551));
  EXPECT_EXIT(to_sfixed(signed_(logic_array::from_string("0101", 0, direction::to)), sproto4),
              testing::ExitedWithCode(1), body_stop_regex(592));
  EXPECT_EXIT(to_sfixed(signed_(), sproto4), testing::ExitedWithCode(1), body_stop_regex(592));
  EXPECT_EXIT(to_sfixed(svec("0101"), sproto(0, 0)), testing::ExitedWithCode(1), body_stop_regex(592));
}

// --- One-bit forms, negation and abs -----------------------------------------------------------

TEST(RawOneBit, AddOrSubtractOneUnitInTheLastPlace) {
  struct Case {
    bool is_signed;
    bool subtract;
    const char* bits;
    std_logic b;
    const char* expected;
  } cases[] = {
      {false, false, "0111", '1'_sl, "1000"}, {false, false, "1111", '1'_sl, "0000"},
      {true, false, "0111", '1'_sl, "1000"},  {false, true, "0000", '1'_sl, "1111"},
      {true, true, "1000", '1'_sl, "0111"},   {false, false, "0101", 'L'_sl, "0101"},
      {false, false, "0101", 'H'_sl, "0110"}, {false, false, "0101", 'U'_sl, "XXXX"},
      {false, false, "0L11", '1'_sl, "0100"}, {true, true, "0Z11", '0'_sl, "XXXX"},
      {true, false, "HHHH", '0'_sl, "1111"},  {true, true, "0", '1'_sl, "1"},
  };
  for (const auto& c : cases) {
    std::string fast, general;
    if (c.is_signed) {
      const sfixed_t a = sf(c.bits, 1);
      fast = describe(c.subtract ? a - c.b : a + c.b);
      general = describe(c.subtract ? detail::sub_bit_general(a, c.b) : detail::add_bit_general(a, c.b));
    } else {
      const ufixed_t a = uf(c.bits, 1);
      fast = describe(c.subtract ? a - c.b : a + c.b);
      general = describe(c.subtract ? detail::sub_bit_general(a, c.b) : detail::add_bit_general(a, c.b));
    }
    EXPECT_EQ(fast, describe(logic_array::from_string(c.expected, 1, direction::downto))) << c.bits;
    EXPECT_EQ(general, fast) << c.bits;
  }
  // An ascending operand is read from its left end; the result is descending.
  const ufixed_t asc(logic_array::from_string("0111", -2, direction::to));
  EXPECT_EQ(describe(asc + '1'_sl), "1 downto -2: 1000");
}

TEST(RawOneBit, NegationAndAbsKeepTheFormat) {
  struct Case {
    const char* bits;
    const char* negated;
    const char* magnitude;
  } cases[] = {
      {"1000", "1000", "1000"}, {"0110", "1010", "0110"}, {"1010", "0110", "0110"}, {"0000", "0000", "0000"},
      {"H010", "0110", "0110"}, {"0L1H", "1101", "0011"}, {"01U0", "XXXX", "XXXX"}, {"1", "1", "1"},
  };
  for (const auto& c : cases) {
    const sfixed_t a = sf(c.bits, 1);
    EXPECT_EQ(describe(-a), describe(sf(c.negated, 1))) << c.bits;
    EXPECT_EQ(describe(abs(a)), describe(sf(c.magnitude, 1))) << c.bits;
    EXPECT_EQ(describe(detail::negate_general(a)), describe(-a));
    EXPECT_EQ(describe(detail::abs_general(a)), describe(abs(a)));
  }
}

using RawOneBitDeathTest = ::testing::Test;

TEST(RawOneBitDeathTest, NullOperandsStop) {
  EXPECT_EXIT(ufixed_t() + '1'_sl, testing::ExitedWithCode(1), body_stop_regex(1211));
  EXPECT_EXIT(sfixed_t() + '1'_sl, testing::ExitedWithCode(1), body_stop_regex(1223));
  EXPECT_EXIT(ufixed_t() - '1'_sl, testing::ExitedWithCode(1), body_stop_regex(1303));
  EXPECT_EXIT(sfixed_t() - '1'_sl, testing::ExitedWithCode(1), body_stop_regex(1315));
  EXPECT_EXIT(-sfixed_t(), testing::ExitedWithCode(1), body_stop_regex(592));
  EXPECT_EXIT(abs(sfixed_t()), testing::ExitedWithCode(1), body_stop_regex(592));
}

// --- Reductions ----------------------------------------------------------------------------------

TEST(RawReductions, ResultsOnUndefinedWeakAndNullVectors) {
  struct Case {
    const char* bits;
    std_logic and_r, or_r, xor_r;
  } cases[] = {
      {"0U01", '0'_sl, '1'_sl, 'U'_sl}, {"0U00", '0'_sl, 'U'_sl, 'U'_sl}, {"0X0Z", '0'_sl, 'X'_sl, 'X'_sl},
      {"0L00", '0'_sl, '0'_sl, '0'_sl}, {"1H11", '1'_sl, '1'_sl, '0'_sl}, {"1U0X", '0'_sl, '1'_sl, 'U'_sl},
      {"1U1X", 'U'_sl, '1'_sl, 'U'_sl}, {"1H1", '1'_sl, '1'_sl, '1'_sl},  {"1101X", '0'_sl, '1'_sl, 'X'_sl},
      {"Z", 'X'_sl, 'X'_sl, 'X'_sl},    {"L", '0'_sl, '0'_sl, '0'_sl},    {"-W", 'X'_sl, 'X'_sl, 'X'_sl},
      {"", '1'_sl, '0'_sl, '0'_sl},
  };
  for (const auto& c : cases) {
    const std_logic_vector v(logic_array::from_string(c.bits));
    const ufixed_t u = uf(c.bits, 3);
    const sfixed_t s = sf(c.bits, -2);
    EXPECT_EQ(and_red(v), c.and_r) << c.bits;
    EXPECT_EQ(or_red(v), c.or_r) << c.bits;
    EXPECT_EQ(xor_red(v), c.xor_r) << c.bits;
    EXPECT_EQ(and_red(u), c.and_r) << c.bits;
    EXPECT_EQ(or_red(s), c.or_r) << c.bits;
    EXPECT_EQ(xor_red(s), c.xor_r) << c.bits;
    EXPECT_EQ(nand_red(u), ~c.and_r) << c.bits;
    EXPECT_EQ(nor_red(s), ~c.or_r) << c.bits;
    EXPECT_EQ(xnor_red(u), ~c.xor_r) << c.bits;
    EXPECT_EQ(detail::and_red_general(v), c.and_r) << c.bits;
    EXPECT_EQ(detail::or_red_general(v), c.or_r) << c.bits;
    EXPECT_EQ(detail::xor_red_general(v), c.xor_r) << c.bits;
  }
  EXPECT_EQ(nor_red(uf("0000", 1)), '1'_sl);
  EXPECT_EQ(nand_red(sf("1U1H", 1)), 'U'_sl);
  EXPECT_EQ(nand_red(sfixed_t()), '0'_sl);
  EXPECT_EQ(xnor_red(sfixed_t()), '1'_sl);
}

}  // namespace
