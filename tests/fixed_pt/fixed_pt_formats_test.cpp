// Package constants, initialisation, the mode enumerations and the format prototypes.
#include "fixed_pt_test_support.hpp"
#include "std/math_real.hpp"
#include "std/textio.hpp"

namespace {

using namespace fixed_pt_test;

// Bounds are given as high and low for both directions; ascending swaps them at construction, so
// ufmt(3, 0, direction::to) is (0 to 3) and covers the same indices.
ufixed_t ufmt(int high, int low, direction dir = direction::downto) {
  return dir == direction::downto ? ufixed_t(high, dir, low) : ufixed_t(low, dir, high);
}
sfixed_t sfmt(int high, int low, direction dir = direction::downto) {
  return dir == direction::downto ? sfixed_t(high, dir, low) : sfixed_t(low, dir, high);
}

TEST(Formats, ConstantsAndEnumerationPositions) {
  EXPECT_FALSE(assert_no_warn);
  EXPECT_EQ(default_round_mode, round_mode_t::none);
  EXPECT_EQ(default_saturate_mode, saturate_mode_t::none);
  EXPECT_EQ(describe(nauf), "0 downto 1: ");
  EXPECT_EQ(describe(nasf), "0 downto 1: ");
  EXPECT_EQ(describe(nslv), "0 downto 1: ");
  const char* names[] = {"none",          "round_to_zero",   "round_pos_infinity", "round_neg_infinity",
                         "round_half_up", "round_half_down", "round_nearest",      "round_convergent"};
  // The cast runs from position to name, so the declaration order of the modes is held as well as
  // their spelling.
  for (int pos = 0; pos < 8; ++pos) EXPECT_STREQ(image(static_cast<round_mode_t>(pos)), names[pos]);
  EXPECT_EQ(static_cast<int>(saturate_mode_t::saturate), 1);
  EXPECT_STREQ(image(saturate_mode_t::saturate), "saturate");
}

TEST(Formats, InitialisationHappensOnce) {
  // After the first call the four other packages have to be initialised as well; the second call
  // has to leave the state as it is.
  init();
  EXPECT_TRUE(initialised());
  EXPECT_TRUE(std_logic_1164::initialised());
  EXPECT_TRUE(numeric_std::initialised());
  EXPECT_TRUE(math_real::initialised());
  EXPECT_TRUE(textio::initialised());
  init();
  EXPECT_TRUE(initialised());
}

TEST(Formats, MinAndMax) {
  EXPECT_EQ(fixed_pt::max(3, 3), 3);
  EXPECT_EQ(fixed_pt::min(-2, 5), -2);
  EXPECT_EQ(fixed_pt::max(-2, 5), 5);
  EXPECT_EQ(fixed_pt::min(7, -7), -7);
}

TEST(Formats, TwoArgumentPrototypes) {
  struct Case {
    bool is_signed;
    int nbits, nbits_int;
    const char* expected;
  } cases[] = {
      {false, 0, 0, "-1 downto 0: "},      {true, 0, 5, "5 downto 6: "},           {false, 1, 0, "-1 downto -1: 0"},
      {true, 1, 0, "0 downto 0: 0"},       {false, 8, 3, "2 downto -5: 00000000"}, {true, 3, 1, "1 downto -1: 000"},
      {false, 4, 0, "-1 downto -4: 0000"}, {true, -2, 0, "0 downto 3: "},
  };
  // Unsigned gives (nbits_int - 1 downto nbits_int - nbits); signed lies one higher at both ends,
  // with the sign on top. So 8 and 3 unsigned give 2 downto -5, and 3 and 1 signed give 1 downto
  // -1. A count of zero or less gives a null range: -2 and 0 signed give 0 downto 3.
  for (const auto& c : cases) {
    const std::string got = c.is_signed ? describe(sproto(c.nbits, c.nbits_int)) : describe(uproto(c.nbits, c.nbits_int));
    EXPECT_EQ(got, c.expected) << c.nbits << "," << c.nbits_int;
  }
  EXPECT_EQ(sproto(16, 0).high(), 0);
  EXPECT_EQ(sproto(16, 0).low(), -15);
  EXPECT_EQ(sproto(17, 1).low(), -15);
  EXPECT_EQ(uproto(16, 0).low(), -16);
}

// Operands (ah downto al) and (bh downto bl), with the expected result format (hi downto lo).
struct op_case {
  bool is_signed;
  int ah, al;
  char op;
  int bh, bl;
  int hi, lo;
};

TEST(Formats, ResultFormatsOfTheOperators) {
  // Sums take the larger high and the smaller low, with one element more on top when the highs are
  // equal: 3 and 3 give 4, 3 and 1 give 3. Differences keep the larger high. Products are as long
  // as both operands together: (3 downto 0) times (1 downto -2) gives 5 downto -2, 4 + 4 = 8
  // elements.
  const op_case cases[] = {
      {false, 3, 0, '+', 3, -2, 4, -2},    {false, 3, 0, '+', 1, -2, 3, -2},     {true, 1, -15, '+', 1, -15, 2, -15},
      {true, 1, -15, '+', 0, -15, 1, -15}, {false, -3, -8, '+', -3, -8, -2, -8}, {false, 3, 0, '-', 1, -2, 3, -2},
      {true, 1, -15, '-', 1, -15, 1, -15}, {false, 3, 0, '*', 1, -2, 5, -2},     {false, -1, -4, '*', -2, -4, -2, -8},
      {false, -1, -4, '*', 1, 0, 0, -5},   {true, 0, -15, '*', 0, -15, 0, -31},  {true, 1, -15, '*', 1, -15, 2, -31},
      {true, 0, -15, '*', 1, -15, 0, -32}, {true, 1, -2, '*', 0, -3, 0, -7},     {true, 3, 0, '%', 1, -2, 0, 0},
      {false, 3, 0, '/', 1, -2, 0, 0},
  };
  for (const auto& c : cases) {
    // One operand is also built ascending, the left one for signed and the right one for unsigned;
    // the result has to keep the same descending format.
    for (direction dir : {direction::downto, direction::to}) {
      std::string got;
      if (c.is_signed) {
        const sfixed_t r = sproto(sfmt(c.ah, c.al, dir), c.op, sfmt(c.bh, c.bl));
        got = describe(r);
        EXPECT_EQ(detail::sproto_format({c.ah, c.al}, c.op, {c.bh, c.bl}), (detail::format{c.hi, c.lo}));
      } else {
        const ufixed_t r = uproto(ufmt(c.ah, c.al), c.op, ufmt(c.bh, c.bl, dir));
        got = describe(r);
        EXPECT_EQ(detail::uproto_format({c.ah, c.al}, c.op, {c.bh, c.bl}), (detail::format{c.hi, c.lo}));
      }
      EXPECT_EQ(got, describe(logic_array(c.hi, direction::downto, c.lo, std_ulogic::zero)))
          << c.ah << ":" << c.al << " " << c.op << " " << c.bh << ":" << c.bl;
    }
  }
}

using FormatsDeathTest = ::testing::Test;

TEST(FormatsDeathTest, FormatsOutsideTheWorkingRangeStop) {
  // For '+' and '-' the tables here accept a smaller high of -3 and a larger low of 4, while -4
  // and 5 stop. EXPECT_EXIT runs each statement in a child process, so the stop does not end the
  // test run.
  EXPECT_EXIT(uproto(ufmt(-4, -8), '+', ufmt(-4, -8)), testing::ExitedWithCode(1), body_stop_regex(384));
  EXPECT_EXIT(uproto(ufmt(7, 5), '-', ufmt(6, 5)), testing::ExitedWithCode(1), body_stop_regex(384));
  EXPECT_EXIT(uproto(ufmt(8, 5), '/', ufmt(3, 0)), testing::ExitedWithCode(1), body_stop_regex(384));
  EXPECT_EXIT(uproto(ufmt(2, -8), '+', ufmt(-5, -8)), testing::ExitedWithCode(1), body_stop_regex(384));
  EXPECT_EXIT(sproto(sfmt(-4, -8), '+', sfmt(-4, -8)), testing::ExitedWithCode(1), body_stop_regex(419));
  EXPECT_EXIT(sproto(sfmt(3, -2), '-', sfmt(-5, -9)), testing::ExitedWithCode(1), body_stop_regex(419));
}

// Null operands are held to the same limit: a '+' or '-' format outside the working range stops
// even when it is null itself; inside it the (possibly null) format is returned.
TEST(FormatsDeathTest, NullOperandsAreHeldToTheWorkingRange) {
  const struct {
    bool is_signed;
    int ah, al;
    char op;
    int bh, bl;
    int stop_line;  // 0: no stop, the format (hi downto lo)
    int hi, lo;
  } cases[] = {
      {false, 5, 6, '+', 4, 8, 384, 0, 0},      // larger low 8
      {true, -5, -4, '-', -6, -2, 419, 0, 0},   // smaller high -6
      {false, -4, -3, '+', -4, -2, 384, 0, 0},  // equal highs -4
      {true, 4, 6, '-', 3, 5, 419, 0, 0},       // larger low 6
      {false, 2, 4, '+', 1, 3, 0, 2, 3},       {true, 0, 2, '-', 0, 1, 0, 0, 1}, {true, -3, -2, '+', -3, -1, 0, -2, -2},
  };
  // Accepted null operands follow the usual sum rule: highs 2 and 1 with lows 4 and 3 give 2
  // downto 3, null again. Equal highs of -3 are raised to -2, and with the smaller low -2 two null
  // operands give one element.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ah << ":" << c.al << " " << c.op << " " << c.bh << ":" << c.bl);
    // Wrapped so that the call happens inside the child process of EXPECT_EXIT; made earlier, a
    // stop would end the whole test program.
    const auto run = [&c] {
      return c.is_signed ? describe(sproto(sfmt(c.ah, c.al), c.op, sfmt(c.bh, c.bl)))
                         : describe(uproto(ufmt(c.ah, c.al), c.op, ufmt(c.bh, c.bl)));
    };
    if (c.stop_line != 0) {
      EXPECT_EXIT(run(), testing::ExitedWithCode(1), body_stop_regex(c.stop_line));
    } else {
      EXPECT_EQ(run(), describe(logic_array(c.hi, direction::downto, c.lo, std_ulogic::zero)));
    }
  }
}

}  // namespace
