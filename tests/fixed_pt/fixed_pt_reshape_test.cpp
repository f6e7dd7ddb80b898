// reshape and round_up: rounding, saturation, narrowing, undefined elements, reports and stops.
#include <regex>
#include <vector>

#include "fixed_pt_test_support.hpp"

namespace {

using namespace fixed_pt_test;
using rm = round_mode_t;
using sm = saturate_mode_t;

// The rounding tables are indexed by the numeric value of the mode, not by its position here, so
// reordering this list changes the order of the runs but no expectation. A mode left out would
// leave its table column unchecked.
constexpr rm all_modes[] = {rm::none,          rm::round_to_zero,   rm::round_pos_infinity, rm::round_neg_infinity,
                            rm::round_half_up, rm::round_half_down, rm::round_nearest,      rm::round_convergent};

// Both paths give the same elements and bounds, and print the same reports (returned in err).
template <class Fixed>
Fixed reshape_both(const Fixed& arg, const Fixed& proto, rm rnd, sm sat, std::string* err = nullptr) {
  // Both results start default-constructed and take their bounds from the assignment, so comparing
  // their descriptions also compares the bounds each path chose.
  Fixed fast, general;
  // Each path runs under its own stderr capture. GoogleTest allows one stderr capture at a time,
  // so this helper must not be called inside stderr_of; a caller that needs the report text takes
  // it through err.
  const std::string fast_err = stderr_of([&] { fast = reshape(arg, proto, rnd, sat); });
  const std::string general_err = stderr_of([&] { general = detail::reshape_general(arg, proto, rnd, sat); });
  EXPECT_EQ(describe(fast), describe(general)) << describe(arg) << " mode " << image(rnd) << " " << image(sat);
  EXPECT_EQ(fast_err, general_err);
  if (err) *err = fast_err;
  return fast;
}

// --- Rounding: (2 downto -2) to (2 downto 0) ---------------------------------------------------

struct rounding_row {
  double value;
  // The column is picked with static_cast<int>(mode), so the order must follow the enumerators.
  // For 1.5 with round_half_up, position 4 gives 2.
  double expected[8];  // by round_mode_t position
};

// The argument has steps of 0.25 and the result has three integer bits, so a result of 8 wraps to
// 0: 7.25 with round_pos_infinity gives 0. At the tie 2.5, round_half_up and round_nearest give 3,
// round_half_down gives 2, and round_convergent gives the even neighbour 2.
TEST(ReshapeRounding, UnsignedEveryModeFromTwoFractionBitsToNone) {
  // Columns: none, to_zero, pos_inf, neg_inf, half_up, half_down, nearest, convergent.
  const rounding_row rows[] = {
      {0.5, {0, 0, 1, 0, 1, 0, 1, 0}}, {1.0, {1, 1, 1, 1, 1, 1, 1, 1}}, {1.25, {1, 1, 2, 1, 1, 1, 1, 1}},
      {1.5, {1, 1, 2, 1, 2, 1, 2, 2}}, {2.5, {2, 2, 3, 2, 3, 2, 3, 2}}, {7.25, {7, 7, 0, 7, 7, 7, 7, 7}},
      {7.5, {7, 7, 0, 7, 0, 7, 0, 0}},
  };
  // The arguments are the element count and the number of integer bits, so (3, 3) means (2 downto
  // 0) and (7, 3) means (2 downto -4).
  const ufixed_t proto = uproto(3, 3);
  for (const auto& row : rows) {
    for (rm mode : all_modes) {
      ufixed_t r;
      r = reshape_both(uval(row.value, 2, -2), proto, mode, sm::none);
      EXPECT_EQ(r.high(), 2);
      EXPECT_EQ(r.low(), 0);
      EXPECT_EQ(value_of(r), row.expected[static_cast<int>(mode)]) << row.value << " " << image(mode);
    }
  }
}

// Negative ties tell the modes apart: -2.5 goes to -2 with round_half_up, to -3 with
// round_half_down and round_nearest, and to the even -2 with round_convergent. A result that would
// be -4 is expected as 0, although (2 downto 0) has a code for -4; the last row shows this for an
// argument that is already -4.0.
TEST(ReshapeRounding, SignedEveryModeFromTwoFractionBitsToNone) {
  const rounding_row rows[] = {
      {1.0, {1, 1, 1, 1, 1, 1, 1, 1}},           {1.25, {1, 1, 2, 1, 1, 1, 1, 1}},
      {1.5, {1, 1, 2, 1, 2, 1, 2, 2}},           {2.5, {2, 2, 3, 2, 3, 2, 3, 2}},
      {3.5, {3, 3, 0, 3, 0, 3, 0, 0}},           {-0.5, {0, 0, 0, -1, 0, -1, -1, 0}},
      {-1.25, {-1, -1, -1, -2, -1, -2, -1, -1}}, {-1.5, {-1, -1, -1, -2, -1, -2, -2, -2}},
      {-1.75, {-1, -1, -1, -2, -2, -2, -2, -2}}, {-2.5, {-2, -2, -2, -3, -2, -3, -3, -2}},
      {-3.5, {-3, -3, -3, 0, -3, 0, 0, 0}},      {-3.75, {-3, -3, -3, 0, 0, 0, 0, 0}},
      {-4.0, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Signed formats count the sign apart from the integer bits, so (3, 2) is (2 downto 0): one sign
  // and two integer bits. The unsigned equivalent needs (3, 3).
  const sfixed_t proto = sproto(3, 2);
  for (const auto& row : rows) {
    for (rm mode : all_modes) {
      sfixed_t r;
      r = reshape_both(sval(row.value, 2, -2), proto, mode, sm::none);
      // The nine characters cover the high bound and the direction. The low bound is not compared
      // here, though it enters value_of as the scale.
      EXPECT_EQ(describe(r).substr(0, 9), "2 downto ");
      EXPECT_EQ(value_of(r), row.expected[static_cast<int>(mode)]) << row.value << " " << image(mode);
    }
  }
}

// Without saturation both values would round to 8 and wrap to 0, as the unsigned table expects.
// With it, the carry out of rounding is held at the largest value, 7.
TEST(ReshapeRounding, RoundingOverflowSaturatesUnsigned) {
  EXPECT_EQ(value_of(reshape_both(uval(7.5, 2, -2), uproto(3, 3), rm::round_half_up, sm::saturate)), 7);
  EXPECT_EQ(value_of(reshape_both(uval(7.25, 2, -2), uproto(3, 3), rm::round_pos_infinity, sm::saturate)), 7);
}

TEST(ReshapeRounding, RoundingOverflowSaturatesSigned) {
  // 3.5 rounds up past the largest value 3: saturation gives 3 back.
  for (rm mode : {rm::round_pos_infinity, rm::round_half_up, rm::round_nearest, rm::round_convergent})
    EXPECT_EQ(value_of(reshape_both(sval(3.5, 2, -2), sproto(3, 2), mode, sm::saturate)), 3) << image(mode);
}

TEST(ReshapeRounding, UnimplementedModesReportOnlyWhenBitsAreDropped) {
  struct Case {
    rm mode;
    bool is_signed;
    // The report carries the line of the package body that raised it, 149 for unsigned and 282 for
    // signed, so these numbers are part of the expected output.
    int line;
    const char* message;
  } cases[] = {
      {rm::round_neg_infinity, false, 149, "Reshape(U): Rounding mode (round_neg_infinity) not implemented!"},
      {rm::round_half_down, false, 149, "Reshape(U): Rounding mode (round_half_down) not implemented!"},
      {rm::round_neg_infinity, true, 282, "Reshape(S): Rounding mode (round_neg_infinity) not implemented!"},
      {rm::round_half_down, true, 282, "Reshape(S): Rounding mode (round_half_down) not implemented!"},
  };
  for (const auto& c : cases) {
    // reshape is called directly because reshape_both makes its own captures, which cannot be
    // nested in this one.
    const std::string dropped = stderr_of([&] {
      if (c.is_signed) reshape(sval(1.5, 2, -2), sproto(3, 2), c.mode);
      else reshape(uval(1.5, 2, -2), uproto(3, 3), c.mode);
    });
    // regex_match must cover the whole captured text, so a second report or any extra output fails
    // the test as well.
    EXPECT_TRUE(std::regex_match(dropped, std::regex(body_report_regex(c.line, 16, "error", c.message) + "\n"))) << dropped;
    // Here the target reaches down to -4, below the argument's lowest index -2. No fraction bit is
    // dropped, so the same modes must stay silent.
    const std::string kept = stderr_of([&] {
      if (c.is_signed) reshape(sval(1.5, 2, -2), sproto(7, 2), c.mode);
      else reshape(uval(1.5, 2, -2), uproto(7, 3), c.mode);
    });
    EXPECT_EQ(kept, "");
  }
}

// --- Narrowing and saturation ------------------------------------------------------------------

TEST(ReshapeNarrowing, SignedKeepsSignAndLowBitsOrSaturates) {
  // Wrapping keeps the sign element and the low elements, and drops those between. 3.0 in (2
  // downto -1) is 0110; sign 0 and low bits 10 give 010, which is 1.0. -3.0 is 1010 and becomes
  // 110, which is -1.0.
  struct Case {
    double value, wrapped, saturated;
  } cases[] = {{3.5, 1.5, 1.5},    {3.0, 1.0, 1.5},    {2.0, 0.0, 1.5},    {1.5, 1.5, 1.5},   {-1.5, -1.5, -1.5},
               {-2.0, -2.0, -1.5}, {-3.0, -1.0, -1.5}, {-3.5, -1.5, -1.5}, {-4.0, -2.0, -2.0}};
  const sfixed_t proto = sfixed_t(1, direction::downto, -1);
  for (const auto& c : cases) {
    // Both formats end at -1, so nothing is dropped at the bottom and round_half_up has no effect
    // on the wrapped value.
    EXPECT_EQ(value_of(reshape_both(sval(c.value, 2, -1), proto, rm::round_half_up, sm::none)), c.wrapped) << c.value;
    EXPECT_EQ(value_of(reshape_both(sval(c.value, 2, -1), proto, rm::none, sm::saturate)), c.saturated) << c.value;
  }
}

TEST(ReshapeNarrowing, SignedWiderSaturation) {
  // Negative rows do not all saturate to the lowest code. Those whose two low bits are 00, -4
  // (1100) and -8 (1000), give -2; the others give -1, including -2 (1110), whose value would fit
  // the target.
  struct Case {
    double value, expected;
  } cases[] = {{5, 1},   {3, 1},   {2, 1},   {1, 1},   {0, 0},   {-1, -1}, {-2, -1},
               {-3, -1}, {-5, -1}, {-6, -1}, {-7, -1}, {-4, -2}, {-8, -2}};
  for (const auto& c : cases)
    EXPECT_EQ(value_of(reshape_both(sval(c.value, 3, 0), sproto(2, 1), rm::none, sm::saturate)), c.expected) << c.value;
}

TEST(ReshapeNarrowing, UnsignedDropsTopBitsOrSaturates) {
  // Saturation fills the target with ones as soon as a dropped upper element is '1': 0110 keeps
  // its low bits 10 without saturation and becomes 11 with it. The last four rows have no index in
  // common with the target but touch it, which is still accepted.
  struct Case {
    const char* bits;
    int high;
    sm sat;
    rm rnd;
    const char* expected;  // in (1 downto 0)
  } cases[] = {
      {"1011", 3, sm::none, rm::none, "11"},         {"1011", 3, sm::saturate, rm::none, "11"},
      {"0011", 3, sm::saturate, rm::none, "11"},     {"0111", 3, sm::saturate, rm::none, "11"},
      {"0110", 3, sm::none, rm::none, "10"},         {"0110", 3, sm::saturate, rm::none, "11"},
      {"11", 3, sm::saturate, rm::none, "11"},       {"11", 3, sm::none, rm::none, "00"},   // adjacent above
      {"11", -1, sm::none, rm::round_half_up, "01"}, {"11", -1, sm::none, rm::none, "00"},  // adjacent below
  };
  for (const auto& c : cases) {
    const ufixed_t r = reshape_both(uf(c.bits, c.high), uproto(2, 2), c.rnd, c.sat);
    EXPECT_EQ(describe(r), std::string("1 downto 0: ") + c.expected) << c.bits;
  }
}

TEST(ReshapeNarrowing, FilterFormats) {
  // A partial sum in (1 downto -15) to the output format (0 downto -15) keeps sign and fraction.
  struct Case {
    // Dropping index 0 under the kept sign removes the integer part: 1.25 is 01.01 and becomes
    // 0.01, or 0.25, while -1.25 is 10.11 and becomes 1.11, or -0.25.
    double value, expected;
  } sums[] = {{1.25, 0.25}, {-1.25, -0.25}, {1.0, 0.0}, {-2.0, -1.0}, {0.5, 0.5}};
  for (const auto& c : sums)
    EXPECT_EQ(value_of(reshape_both(sval(c.value, 1, -15), sproto(16, 0), rm::none, sm::none)), c.expected);
  // A product in (0 downto -32) to the stage format (1 downto -15) truncates toward zero.
  EXPECT_EQ(to_integer(reshape(sval(0.1, 0, -32), sproto(17, 1))), 3276);
  // 0.1 scaled by 2^15 is 3276.8. The negative product must give -3276; plain dropping of the low
  // bits would round down to -3277 and bias the sum.
  EXPECT_EQ(to_integer(reshape(sval(-0.1, 0, -32), sproto(17, 1))), -3276);
  EXPECT_EQ(describe(reshape(sval(0.1, 0, -32), 17, 1)).substr(0, 12), "1 downto -15");
}

// --- Formats kept, widened, and the most negative code ----------------------------------------

TEST(ReshapeFormat, OwnFormatIsUnchangedForEveryModeWithoutReport) {
  // The lists hold the most negative code and undefined and weak elements, because a path that did
  // arithmetic on an unchanged format would alter them, for example turning 'H' into '1'.
  const std::vector<sfixed_t> signed_values = {sf("1000", 1), sf("0111", 1), sf("1011", 1), sf("UX0H", 1)};
  const std::vector<ufixed_t> unsigned_values = {uf("1111", 1), uf("0000", 1), uf("1LHZ", 1)};
  for (rm mode : all_modes) {
    for (sm sat : {sm::none, sm::saturate}) {
      for (const auto& v : signed_values) {
        std::string err;
        EXPECT_EQ(describe(reshape_both(v, v, mode, sat, &err)), describe(v));
        EXPECT_EQ(err, "");
      }
      for (const auto& v : unsigned_values) {
        std::string err;
        EXPECT_EQ(describe(reshape_both(v, v, mode, sat, &err)), describe(v));
        EXPECT_EQ(err, "");
      }
    }
  }
}

TEST(ReshapeFormat, WideningAddsZerosBelowAndSignCopiesAbove) {
  // The target is (2 downto -4) and the argument (0 downto -2), so two elements are added at each
  // end. The signed 101 gets two copies of its sign '1', the unsigned one gets zeros.
  EXPECT_EQ(reshape_both(sf("101", 0), sproto(7, 2), rm::none, sm::none).image(), "1110100");
  EXPECT_EQ(reshape_both(uf("101", 0), uproto(7, 3), rm::none, sm::none).image(), "0010100");
  EXPECT_EQ(reshape_both(sf("0HU", 0), sproto(7, 2), rm::none, sm::none).image(), "000HU00");
}

TEST(ReshapeFormat, SignedTruncationTowardZeroAndTheMostNegativeCode) {
  struct Case {
    const char* bits;
    int high;
    int nbits, nbits_int;
    const char* expected;
  } cases[] = {
      {"1001", 1, 2, 1, "11"},  // -1.75 to (1 downto 0): -1
      {"1000", 1, 2, 1, "00"},  // -2.0 becomes 0
      {"11", 0, 1, 0, "0"},     // -0.5 to one element: 0
      {"10", 0, 1, 0, "0"},     // -1.0: the one-element '1' becomes '0'
      {"10", 1, 1, 0, "1"},     // -2 to (0 downto 0), nothing dropped at the bottom: kept
  };
  for (const auto& c : cases) {
    // This overload takes the element count and integer bits directly. The check below it requires
    // the same result from the overload that takes a prototype.
    const sfixed_t r = reshape(sf(c.bits, c.high), c.nbits, c.nbits_int);
    EXPECT_EQ(r.image(), c.expected) << c.bits;
    EXPECT_EQ(describe(reshape_both(sf(c.bits, c.high), sproto(c.nbits, c.nbits_int), rm::none, sm::none)), describe(r));
  }
}

TEST(ReshapeFormat, ValuesWiderThanSixtyFourElementsRoundTrip) {
  // (40 downto -40) has 81 elements: only the general path handles it.
  for (double v : {-1.75, 1.5, -0.25, 0.0}) {
    const sfixed_t narrow = sval(v, 1, -2);
    const sfixed_t wide = reshape(narrow, sfixed_t(40, direction::downto, -40));
    EXPECT_EQ(wide.length(), 81);
    // The way back drops 39 copies of the sign above and 38 zeros below. Neither may trigger
    // saturation or rounding, or the value would not return unchanged.
    EXPECT_EQ(describe(reshape(wide, narrow, rm::round_convergent, sm::saturate)), describe(narrow)) << v;
  }
  // Saturation reads the dropped integer bits far above 64.
  const sfixed_t big = reshape(sval(1.0, 1, -2), sfixed_t(40, direction::downto, -40));
  sfixed_t shifted = big;
  // Index 39 lies just below the sign at 40, so the value stays positive but far exceeds (1 downto
  // -2). Saturation must give 0111, or 1.75; wrapping loses the bit and leaves 1.0 as 0100.
  shifted.set(39, std_ulogic::one);
  EXPECT_EQ(reshape_both(shifted, sproto(4, 1), rm::none, sm::saturate).image(), "0111");
  EXPECT_EQ(reshape_both(shifted, sproto(4, 1), rm::none, sm::none).image(), "0100");
}

TEST(ReshapeFormat, NegativeSaturationIntoOneElement) {
  // A single signed element holds -1 or 0, so -2 saturates to '1' and +1 to '0'.
  EXPECT_EQ(reshape_both(sf("10", 1), sproto(1, 0), rm::none, sm::saturate).image(), "1");
  EXPECT_EQ(reshape_both(sf("01", 1), sproto(1, 0), rm::none, sm::saturate).image(), "0");
}

TEST(ReshapeFormat, AscendingProtoActsAsItsDescendingBounds) {
  const sfixed_t up(-2, direction::to, 2);
  const sfixed_t down(2, direction::downto, -2);
  for (rm mode : {rm::none, rm::round_nearest, rm::round_convergent}) {
    // In steps of 0.25 the value is -5.5, a tie, so the rounding modes really have a decision to
    // make on both prototypes.
    const sfixed_t arg = sval(-1.375, 3, -4);
    EXPECT_EQ(describe(reshape_both(arg, up, mode, sm::saturate)), describe(reshape(arg, down, mode, sm::saturate)));
  }
  const ufixed_t uup(-2, direction::to, 2);
  EXPECT_EQ(describe(reshape(uval(3.375, 3, -4), uup)), "2 downto -2: 01101");
}

// --- Undefined and weak elements -------------------------------------------------------------

TEST(ReshapeElements, UndefinedAndWeakElements) {
  // Elements run down from high, and the half step is the first element below pl. In "UU1U" from 1
  // to (1 downto 0) that is the '1' at index -1, so the increment runs and spreads 'X'.
  struct Case {
    bool is_signed;
    const char* bits;
    int high;
    int ph, pl;
    rm rnd;
    const char* expected;
  } cases[] = {
      {false, "UUUU", 1, 1, 0, rm::none, "UU"},           // only moved
      {false, "UU1U", 1, 1, 0, rm::round_half_up, "XX"},  // rounded up through arithmetic
      {false, "UU0U", 1, 1, 0, rm::round_half_up, "UU"},  // no '1' at the half step: no rounding
      {false, "1UH0", 1, 1, 0, rm::round_half_up, "1U"},  // 'H' is not '1' for the element test
      {true, "UUUU", 1, 1, 0, rm::none, "XX"},            // the truncation step adds through arithmetic
      {true, "UUUU", 1, 0, -2, rm::none, "UUU"},          // nothing dropped at the bottom
      {true, "UUUU", 1, 1, -2, rm::round_half_up, "UUUU"},
      {true, "0HL1", 1, 1, 0, rm::none, "01"},
      {true, "H011", 1, 1, 0, rm::none, "11"},
      {true, "0HLL", 1, 1, 0, rm::none, "01"},           // the addition reads 'H' as '1'
      {true, "01U0", 1, 1, 0, rm::round_half_up, "01"},  // half-step '0', 'U' below is not looked at
      {true, "01LU", 1, 1, 0, rm::round_nearest, "01"},
      {true, "10HU", 1, 1, 0, rm::round_nearest, "00"},  // 'H' is not '1': no rounding; -2 becomes 0
  };
  for (const auto& c : cases) {
    std::string got;
    if (c.is_signed)
      got = reshape_both(sf(c.bits, c.high), sfixed_t(c.ph, direction::downto, c.pl), c.rnd, sm::none).image();
    else got = reshape_both(uf(c.bits, c.high), ufixed_t(c.ph, direction::downto, c.pl), c.rnd, sm::none).image();
    EXPECT_EQ(got, c.expected) << c.bits << " " << image(c.rnd);
  }
}

// --- Reports and stops --------------------------------------------------------------------------

TEST(ReshapeReports, BadDualPointIsReportedAndTheResultStillReturned) {
  ufixed_t u;
  // The severity is error, not a stop, so execution continues and u receives the value in its own
  // format. The accepted upper bound ends at -1 for unsigned and at 0 for signed; the two silent
  // calls at the end test exactly those limits.
  const std::string uerr = stderr_of([&] { u = reshape(uf("101", -2), uf("000", -2)); });
  EXPECT_TRUE(std::regex_match(
      uerr, std::regex(body_report_regex(93, 16, "error", "U: reshape: Bad dual point (Upper bound < (-1))") + "\n")))
      << uerr;
  EXPECT_EQ(describe(u), "-2 downto -4: 101");
  sfixed_t s;
  const std::string serr = stderr_of([&] { s = reshape(sf("101", -1), sf("000", -1)); });
  EXPECT_TRUE(std::regex_match(
      serr, std::regex(body_report_regex(205, 16, "error", "Reshape(S): Bad dual point (Upper bound < (0))") + "\n")))
      << serr;
  EXPECT_EQ(describe(s), "-1 downto -3: 101");
  EXPECT_EQ(stderr_of([] { reshape(uf("101", -1), uf("000", -1)); }), "");
  EXPECT_EQ(stderr_of([] { reshape(sf("101", 0), sf("000", 0)); }), "");
}

// Zero elements is a legal unsigned target and gives a null result even with rounding and
// saturation requested. A signed target without elements stops instead, as the sproto(0, 1) case
// in the stop test shows.
TEST(ReshapeReports, NullUnsignedTargetGivesANullResult) {
  ufixed_t r;
  r = reshape_both(uval(2.5, 2, -2), uproto(0, 0), rm::round_half_up, sm::saturate);
  EXPECT_TRUE(r.is_null());
}

using ReshapeDeathTest = ::testing::Test;

// EXPECT_EXIT runs each statement in a child process, so the exit with code 1 does not end the
// test program. Ascending arguments stop, although ascending prototypes are accepted elsewhere.
TEST(ReshapeDeathTest, StopsNameTheFailedLine) {
  EXPECT_EXIT(reshape(ufixed_t(-2, direction::to, 1), uproto(4, 2)), testing::ExitedWithCode(1), body_stop_regex(102));
  // A gap between the formats stops: the argument ends at 0 and the target starts at -3, leaving
  // -1 and -2 uncovered.
  EXPECT_EXIT(reshape(uf("11", 1), ufixed_t(-3, direction::downto, -4)), testing::ExitedWithCode(1), body_stop_regex(102));
  EXPECT_EXIT(reshape(uf("11", -4), ufixed_t(1, direction::downto, 0)), testing::ExitedWithCode(1), body_stop_regex(102));
  EXPECT_EXIT(reshape(sfixed_t(), sproto(4, 2)), testing::ExitedWithCode(1), body_stop_regex(213));
  EXPECT_EXIT(reshape(sfixed_t(-2, direction::to, 1), sproto(4, 2)), testing::ExitedWithCode(1), body_stop_regex(215));
  // One missing index is enough: the argument ends at 0 and the target starts at -2.
  EXPECT_EXIT(reshape(sf("11", 1), sfixed_t(-2, direction::downto, -3)), testing::ExitedWithCode(1), body_stop_regex(215));
  EXPECT_EXIT(reshape(sf("11", -3), sfixed_t(1, direction::downto, 0)), testing::ExitedWithCode(1), body_stop_regex(215));
  EXPECT_EXIT(reshape(sf("11", 1), sproto(0, 1)), testing::ExitedWithCode(1), body_stop_regex(215));
  EXPECT_EXIT(reshape(sf("11", 1), sproto(1, 0), rm::none, sm::saturate), testing::ExitedWithCode(1), body_stop_regex(309));
  // The general path is called separately because a stop in the first path would keep reshape_both
  // from ever reaching the second.
  EXPECT_EXIT(detail::reshape_general(sf("11", 1), sproto(1, 0), rm::none, sm::saturate), testing::ExitedWithCode(1),
              body_stop_regex(309));
}

TEST(ReshapeDeathTest, StopMessageIsTheProgramsFatalError) {
  // The matcher searches for the pattern anywhere in the output, so the anchors are what rule out
  // extra text around the message.
  EXPECT_EXIT(
      reshape(sf("11", 1), sproto(1, 0), rm::none, sm::saturate), testing::ExitedWithCode(1),
      "^tb_fir_parallel:error: bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:309\n$");
}

// --- round_up ----------------------------------------------------------------------------------

TEST(RoundUp, IncrementAndOverflow) {
  // The signed flag does not mean a carry out: 1111 is -1 and becomes 0 without overflow, while
  // 0111 becomes 1000 and overflows. For unsigned values it is the carry, so 1111 overflows.
  struct Case {
    bool is_signed;
    const char* bits;
    const char* expected;
    bool overflow;
  } cases[] = {
      {false, "0111", "1000", false}, {false, "1111", "0000", true}, {false, "0H1L", "0111", false},
      {false, "01U1", "XXXX", false}, {true, "0111", "1000", true},  {true, "1111", "0000", false},
      {true, "1000", "1001", false},  {true, "0110", "0111", false}, {true, "01U1", "XXXX", true},
      {true, "X1U1", "XXXX", false},  {true, "H000", "1001", true},  // the top element is compared as it is
      {true, "0", "1", true},         {true, "1", "0", false},
  };
  for (const auto& c : cases) {
    for (bool general : {false, true}) {
      // Starting from the opposite of the expected flag makes a call that never writes overflow
      // fail.
      bool overflow = !c.overflow;
      std::string got;
      if (c.is_signed) {
        const sfixed_t arg = sf(c.bits, 1);
        // The output must already have the argument's length, since round_up does not resize it.
        // Copying the argument gives it matching bounds.
        sfixed_t r = arg;
        general ? detail::round_up_general(arg, r, overflow) : round_up(arg, r, overflow);
        got = r.image();
      } else {
        const ufixed_t arg = uf(c.bits, 1);
        ufixed_t r = arg;
        general ? detail::round_up_general(arg, r, overflow) : round_up(arg, r, overflow);
        got = r.image();
      }
      EXPECT_EQ(got, c.expected) << c.bits << (general ? " general" : " fast");
      EXPECT_EQ(overflow, c.overflow) << c.bits << (general ? " general" : " fast");
    }
  }
}

// Three output elements face a four-element argument. The number in the message separates the
// unsigned check, #0, from the signed one, #1.
TEST(RoundUpDeathTest, OutputOfAnotherLengthStops) {
  ufixed_t ur = uproto(3, 0);
  bool overflow = false;
  EXPECT_EXIT(round_up(uproto(4, 0), ur, overflow), testing::ExitedWithCode(1), "bound check failed \\(#0\\)");
  sfixed_t sr = sproto(3, 0);
  EXPECT_EXIT(round_up(sproto(4, 0), sr, overflow), testing::ExitedWithCode(1), "bound check failed \\(#1\\)");
}

}  // namespace
