// Conversions between reals and fixed point, and the helpers on reals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixed_pt/fixed_pt.hpp"
#include "fixed_pt_test_support.hpp"

using namespace fixed_pt;
using rm = round_mode_t;
using sm = saturate_mode_t;

namespace {

ufixed_t U(const std::string& bits, int high) {
  return ufixed_t(logic_array::from_string(bits, high, direction::downto));
}
sfixed_t S(const std::string& bits, int high) {
  return sfixed_t(logic_array::from_string(bits, high, direction::downto));
}
ufixed_t uformat(int high, int low) { return ufixed_t(high, direction::downto, low, std_ulogic::zero); }
sfixed_t sformat(int high, int low) { return sfixed_t(high, direction::downto, low, std_ulogic::zero); }

using fixed_pt_test::reports_without_time;

const std::string bad_dual_point_report =
    "fixed_pt_body:647:16:(assertion error): to_ufixed: Bad dual point (N integer bits < 0)";
const std::string reshape_u_dual_point_report =
    "fixed_pt_body:93:16:(assertion error): U: reshape: Bad dual point (Upper bound < (-1))";

bool same_real(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

// ---- reals into ufixed_t ---------------------------------------------------------------------

struct ureal_case {
  double arg;
  int high, low;
  rm rnd;
  sm sat;
  const char* bits;
};

TEST(ExtRealToUfixed, GuardBitDecidesTheRounding) {
  const ureal_case cases[] = {
      // 0.35 expands to 0010|1: only the guard bit is seen.
      {0.35, 0, -3, rm::none, sm::none, "0010"},
      {0.35, 0, -3, rm::round_to_zero, sm::none, "0010"},
      {0.35, 0, -3, rm::round_nearest, sm::none, "0011"},
      {0.35, 0, -3, rm::round_half_up, sm::none, "0011"},
      {0.35, 0, -3, rm::round_pos_infinity, sm::none, "0011"},
      {0.35, 0, -3, rm::round_convergent, sm::none, "0010"},
      // 0.26: guard bit '0', so rounding toward plus infinity does not round up.
      {0.26, 0, -3, rm::round_pos_infinity, sm::none, "0010"},
      // 0.32 expands to 0010|1 and counts as an exact half: ties to even.
      {0.32, 0, -3, rm::round_convergent, sm::none, "0010"},
      // Codes with guard bit 1 in (2 downto 0): 1.5 is 1|1, 2.5 is 10|1.
      {1.5, 2, 0, rm::round_convergent, sm::none, "010"},
      {2.5, 2, 0, rm::round_convergent, sm::none, "010"},
      {2.5, 2, 0, rm::round_nearest, sm::none, "011"},
      // Too large: all ones, and a round-up wraps unless saturated.
      {1.97, 0, -3, rm::none, sm::none, "1111"},
      {2.0, 0, -3, rm::none, sm::none, "1111"},
      {5.0, 0, -3, rm::none, sm::saturate, "1111"},
      {1.97, 0, -3, rm::round_nearest, sm::none, "0000"},
      {2.0, 0, -3, rm::round_nearest, sm::none, "0000"},
      {5.0, 0, -3, rm::round_nearest, sm::none, "0000"},
      {1.97, 0, -3, rm::round_nearest, sm::saturate, "1111"},
      {5.0, 0, -3, rm::round_nearest, sm::saturate, "1111"},
      {0.97, -1, -3, rm::round_nearest, sm::none, "000"},
      {std::numeric_limits<double>::infinity(), 0, -3, rm::none, sm::none, "1111"},
      // The magnitude of a negative real; NaN gives zero.
      {-0.35, 0, -3, rm::none, sm::none, "0010"},
      {-1.97, 0, -3, rm::round_nearest, sm::saturate, "1111"},
      {std::numeric_limits<double>::quiet_NaN(), 0, -3, rm::round_nearest, sm::saturate, "0000"},
      // Formats that do not contain index 0.
      {40.0, 5, 2, rm::none, sm::none, "1010"},
      {0.09375, -1, -4, rm::none, sm::none, "0001"},
      {0.09375, -1, -4, rm::round_half_up, sm::none, "0010"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const ufixed_t r = to_ufixed(c.arg, uformat(c.high, c.low), c.rnd, c.sat);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.arg;
    EXPECT_EQ(r.high(), c.high) << c.arg;
    EXPECT_EQ(r.low(), c.low) << c.arg;
    EXPECT_TRUE(r.descending()) << c.arg;
    EXPECT_EQ(r.image(), c.bits) << c.arg << " rnd " << image(c.rnd) << " sat " << image(c.sat);
  }
}

TEST(ExtRealToUfixed, FormatPairAndAscendingProtoGiveTheSameResult) {
  const ufixed_t by_pair = to_ufixed(0.35, 4, 1, rm::round_nearest);
  EXPECT_EQ(by_pair.high(), 0);
  EXPECT_EQ(by_pair.low(), -3);
  EXPECT_EQ(by_pair.image(), "0011");
  const ufixed_t ascending_proto(-3, direction::to, 0, std_ulogic::zero);
  const ufixed_t by_proto = to_ufixed(0.35, ascending_proto, rm::round_nearest);
  EXPECT_TRUE(by_proto.descending());
  EXPECT_TRUE(by_proto.same_bounds(by_pair));
  EXPECT_EQ(by_proto.image(), "0011");
}

TEST(ExtRealToUfixed, UnimplementedModesReportAndTruncate) {
  for (rm mode : {rm::round_neg_infinity, rm::round_half_down}) {
    testing::internal::CaptureStderr();
    const ufixed_t r = to_ufixed(0.35, uformat(0, -3), mode);
    const auto reports = reports_without_time(testing::internal::GetCapturedStderr());
    EXPECT_EQ(r.image(), "0010");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::string("fixed_pt_body:149:16:(assertion error): Reshape(U): Rounding mode (") +
                              image(mode) + ") not implemented!");
  }
}

TEST(ExtRealToUfixed, NegativeIntegerBitsReportTwiceAndStillConvert) {
  testing::internal::CaptureStderr();
  // uproto(3, -1) is (-2 downto -4); 0.1 expands to 001|1.
  const ufixed_t r = to_ufixed(0.1, 3, -1, rm::none);
  const auto reports = reports_without_time(testing::internal::GetCapturedStderr());
  EXPECT_EQ(r.high(), -2);
  EXPECT_EQ(r.low(), -4);
  EXPECT_EQ(r.image(), "001");
  EXPECT_EQ(reports, (std::vector<std::string>{bad_dual_point_report, reshape_u_dual_point_report}));
}

// ---- reals into sfixed_t ---------------------------------------------------------------------

struct sreal_case {
  double arg;
  int high, low;
  rm rnd;
  sm sat;
  const char* bits;
};

TEST(ExtRealToSfixed, SignTimesRoundedMagnitude) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const sreal_case cases[] = {
      // Rounding acts on the magnitude: away from zero for a negative real.
      {-0.35, 0, -3, rm::none, sm::none, "1110"},
      {-0.35, 0, -3, rm::round_to_zero, sm::none, "1110"},
      {-0.35, 0, -3, rm::round_convergent, sm::none, "1110"},
      {-0.35, 0, -3, rm::round_nearest, sm::none, "1101"},
      {-0.35, 0, -3, rm::round_half_up, sm::none, "1101"},
      {-0.35, 0, -3, rm::round_pos_infinity, sm::none, "1101"},
      {0.35, 0, -3, rm::round_nearest, sm::none, "0011"},
      // The range is symmetric: the most negative code never comes out.
      {5.0, 0, -3, rm::none, sm::none, "0111"},
      {-5.0, 0, -3, rm::none, sm::none, "1001"},
      {5.0, 0, -3, rm::round_nearest, sm::none, "0000"},
      {-5.0, 0, -3, rm::round_nearest, sm::none, "0000"},
      {5.0, 0, -3, rm::round_nearest, sm::saturate, "0111"},
      {-5.0, 0, -3, rm::round_nearest, sm::saturate, "1001"},
      {-1.0, 0, -3, rm::none, sm::none, "1001"},
      // 2^H - 2^(L-1) already rounds past the largest code.
      {0.9375, 0, -3, rm::round_half_up, sm::none, "0000"},
      {0.9375, 0, -3, rm::round_convergent, sm::saturate, "0111"},
      {0.93, 0, -3, rm::round_half_up, sm::none, "0111"},
      // Negative zero and NaN take the positive path.
      {-0.0, 0, -3, rm::none, sm::none, "0000"},
      {nan, 0, -3, rm::round_nearest, sm::saturate, "0000"},
      // One element: only zero fits.
      {0.75, 0, 0, rm::none, sm::none, "0"},
      {-0.75, 0, 0, rm::round_nearest, sm::saturate, "0"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const sfixed_t r = to_sfixed(c.arg, sformat(c.high, c.low), c.rnd, c.sat);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.arg;
    EXPECT_EQ(r.high(), c.high) << c.arg;
    EXPECT_EQ(r.low(), c.low) << c.arg;
    EXPECT_EQ(r.image(), c.bits) << c.arg << " rnd " << image(c.rnd) << " sat " << image(c.sat);
  }
}

TEST(ExtRealToSfixed, FilterCoefficientsTruncateTheMagnitude) {
  // The coefficient format (1 downto -15) with both modes none.
  const struct {
    double h;
    const char* bits;
    double value;
  } cases[] = {
      {0.125, "00001000000000000", 0.125},
      {0.1, "00000110011001100", 0.0999755859375},
      {-0.1, "11111001100110100", -0.0999755859375},
      {0.0123456, "00000000110010100", 0.0123291015625},
      {-0.0123456, "11111111001101100", -0.0123291015625},
      {0.000001, "00000000000000000", 0.0},
      {-0.000001, "00000000000000000", 0.0},
      {2.5, "01111111111111111", 1.999969482421875},
      {-2.5, "10000000000000001", -1.999969482421875},
  };
  for (const auto& c : cases) {
    const sfixed_t by_proto = to_sfixed(c.h, sproto(17, 1));
    const sfixed_t by_pair = to_sfixed(c.h, 17, 1);
    EXPECT_EQ(by_proto.image(), c.bits) << c.h;
    EXPECT_EQ(by_pair.image(), c.bits) << c.h;
    EXPECT_EQ(by_pair.high(), 1);
    EXPECT_EQ(by_pair.low(), -15);
    EXPECT_EQ(to_real(by_proto), c.value) << c.h;
  }
}

TEST(ExtRealToSfixed, FormatBelowThePointReportsLikeTheUnsignedConversion) {
  testing::internal::CaptureStderr();
  // The magnitude goes through uproto(3, -1) = (-2 downto -4): 0.1 gives 001, negated 1111.
  const sfixed_t r = to_sfixed(-0.1, sformat(-1, -4));
  const auto reports = reports_without_time(testing::internal::GetCapturedStderr());
  EXPECT_EQ(r.high(), -1);
  EXPECT_EQ(r.low(), -4);
  EXPECT_EQ(r.image(), "1111");
  EXPECT_EQ(reports, (std::vector<std::string>{bad_dual_point_report, reshape_u_dual_point_report}));
}

TEST(ExtRealToSfixed, UnimplementedModesReportTheUnsignedReshape) {
  testing::internal::CaptureStderr();
  const sfixed_t r = to_sfixed(-0.35, sformat(0, -3), rm::round_neg_infinity);
  const auto reports = reports_without_time(testing::internal::GetCapturedStderr());
  EXPECT_EQ(r.image(), "1110");
  EXPECT_EQ(
      reports,
      (std::vector<std::string>{
          "fixed_pt_body:149:16:(assertion error): Reshape(U): Rounding mode (round_neg_infinity) not implemented!"}));
}

// The greedy expansion is exact, so a round trip through a format that holds the real returns
// it unchanged, and any real lands on the truncation of its magnitude.
TEST(ExtRealToSfixed, ExactRealsRoundTrip) {
  std::mt19937_64 rng(11);
  for (int k = 0; k < 2000; ++k) {
    const int length = 2 + static_cast<int>(rng() % 53);
    const int low = -static_cast<int>(rng() % 70) + 10;
    const std::int64_t code = static_cast<std::int64_t>(rng() >> (64 - (length - 1))) * ((rng() & 1) ? -1 : 1);
    const double x = std::ldexp(static_cast<double>(code), low);
    const sfixed_t f = to_sfixed(x, sformat(low + length - 1, low));
    ASSERT_EQ(to_real(f), x) << x << " in " << length << " bits from " << low;
  }
}

// ---- expansion: fast path against the steps -------------------------------------------------

TEST(ExtRealExpansion, FastPathMatchesTheStepByStepExpansion) {
  std::mt19937_64 rng(3);
  const double specials[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             1.0,
                             0.5,
                             0.1,
                             2.5,
                             1e300,
                             1e-300};
  for (int k = 0; k < 20000; ++k) {
    double x;
    if (k < 13 * 40) {
      x = specials[k % 13];
    } else if (k % 2) {
      x = std::bit_cast<double>(rng());
    } else {
      x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 60);
    }
    const int nbits = static_cast<int>(rng() % 66) - 1;
    int nbits_int = static_cast<int>(rng() % 40) - 15;
    if (k % 97 == 0) nbits_int += (k % 2 ? 1010 : -1010);  // around the ends of the binary64 range
    const ufixed_t fast = detail::expand_magnitude(x, nbits, nbits_int);
    const ufixed_t general = detail::expand_magnitude_general(x, nbits, nbits_int);
    ASSERT_TRUE(fast.same_bounds(general) && fast.same_elements(general))
        << x << " nbits " << nbits << " nbits_int " << nbits_int << ": " << fast.image() << " vs " << general.image();
  }
}

// ---- fixed point into reals ------------------------------------------------------------------

TEST(ExtToReal, UnsignedCountsOnlyOnes) {
  const struct {
    ufixed_t arg;
    double value;
  } cases[] = {
      {U("1011", 0), 1.375},
      {U("1H11", 0), 1.375},
      {U("1U1X", 0), 1.25},
      {U("101", 5), 40.0},
      {U("11", -3), 0.1875},
      {ufixed_t(), 0.0},
      {ufixed_t(-1, direction::downto, 0), 0.0},
      // Near the ends of the binary64 range: the low index alone lies outside it.
      {U("1" + std::string(60, '0'), -1020), std::ldexp(1.0, -1020)},
      {U("11" + std::string(62, '0'), 1023), std::ldexp(1.5, 1023)},
      {U("1", 1024), std::numeric_limits<double>::infinity()},
      {U("11", -1073), std::ldexp(3.0, -1074)},  // subnormal powers are exact
      {U("1", -1075), 0.0},                      // below the smallest subnormal
      // Ascending: each element still weighs 2^index.
      {ufixed_t(logic_array::from_string("1101", -3, direction::to)), 0.125 + 0.25 + 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_real(c.arg), c.value) << c.arg.image();
    EXPECT_EQ(detail::to_real_general(c.arg), c.value) << c.arg.image();
  }
}

TEST(ExtToReal, SignedGoesThroughMagnitudeAndSign) {
  const struct {
    sfixed_t arg;
    double value;
  } cases[] = {
      {S("1011", 0), -0.625},
      {S("1111", 0), -0.125},
      {S("0101", 0), 0.625},
      {S("1000", 0), -0.0},  // the most negative code has no magnitude
      {S("UUUU", 0), 0.0},   // an undefined word reads as zero, silently
      {S("1UUU", 0), -0.0},
      {S("0X11", 0), 0.0},
      {S("H011", 0), 0.625},  // 'H' counts in the magnitude, not as the sign
      {S("1L11", 0), -0.625},
      {S("L101", 0), 0.625},
      {S("1", 4), -0.0},
      {S("0", 4), 0.0},
      {S("0100000000000000", 0), 0.5},
      {S("1000000000000001", 0), -0.999969482421875},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_PRED2(same_real, to_real(c.arg), c.value) << c.arg.image();
    EXPECT_PRED2(same_real, detail::to_real_general(c.arg), c.value) << c.arg.image();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.arg.image();
  }
}

TEST(ExtToReal, FastPathMatchesTheElementSum) {
  std::mt19937_64 rng(5);
  const std_ulogic weighted[] = {std_ulogic::zero, std_ulogic::one, std_ulogic::one, std_ulogic::zero,
                                 std_ulogic::L,    std_ulogic::H,   std_ulogic::U,   std_ulogic::X};
  for (int k = 0; k < 20000; ++k) {
    const int length = 1 + static_cast<int>(rng() % 80);
    int low = static_cast<int>(rng() % 120) - 60;
    // Around the ends of the normal range, where the powers turn subnormal or infinite.
    if (k % 10 == 0) low = 1025 - length - static_cast<int>(rng() % 4);
    if (k % 10 == 5) low = -1020 - static_cast<int>(rng() % 80);
    logic_array v(low + length - 1, direction::downto, low);
    const bool binary = k % 3 == 0;
    for (int i = 0; i < length; ++i) v.set_at(i, binary ? weighted[rng() % 2] : weighted[rng() % 8]);
    const ufixed_t u(v);
    const sfixed_t s(v);
    ASSERT_PRED2(same_real, to_real(u), detail::to_real_general(u)) << u.image() << " low " << low;
    const ufixed_t ascending(v.with_bounds(low, direction::to));
    ASSERT_PRED2(same_real, to_real(ascending), detail::to_real_general(ascending)) << ascending.image();
    ASSERT_PRED2(same_real, to_real(s), detail::to_real_general(s)) << s.image() << " low " << low;
  }
}

TEST(ExtToRealDeathTest, NullAndAscendingSignedValuesStop) {
  EXPECT_EXIT(
      to_real(sfixed_t()), testing::ExitedWithCode(1),
      "tb_fir_parallel:error: bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:592\n");
  EXPECT_EXIT(
      to_real(sfixed_t(logic_array::from_string("101", -2, direction::to))), testing::ExitedWithCode(1),
      "tb_fir_parallel:error: bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:438\n");
}

// ---- helpers on reals -----------------------------------------------------------------------

TEST(ExtRealHelpers, ModTakesTheSignOfTheDivisor) {
  const struct {
    double x, y, result;
  } cases[] = {
      {5.5, 2.0, 1.5},  {-5.5, 2.0, 0.5}, {5.5, -2.0, -0.5}, {-5.5, -2.0, -1.5}, {-6.0, 2.0, 0.0},
      {6.0, -2.0, 0.0}, {0.0, 3.0, 0.0},  {7.0, 7.0, 0.0},   {1.0, 0.375, 0.25},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(mod(c.x, c.y), c.result) << c.x << " mod " << c.y;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// A zero dividend keeps its sign (x - |y| * 0); an exact zero from a non-zero dividend is +0.0.
TEST(ExtRealHelpers, ModKeepsTheSignOfAZeroDividend) {
  const struct {
    double x, y, result;
  } cases[] = {
      {-0.0, 0.5, -0.0}, {-0.0, -0.5, -0.0}, {0.0, 0.5, 0.0},   {0.0, -0.5, 0.0},
      {-6.0, 2.0, 0.0},  {6.0, -2.0, 0.0},   {-6.0, -2.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_PRED2(same_real, mod(c.x, c.y), c.result) << c.x << " mod " << c.y;
  }
}

TEST(ExtRealHelpers, ModByZeroReportsAndGivesZero) {
  for (double zero : {0.0, -0.0}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(mod(1.0, zero), 0.0);
    EXPECT_EQ(reports_without_time(testing::internal::GetCapturedStderr()),
              (std::vector<std::string>{"fixed_pt_body:1736:16:(assertion error): MOD(X, 0.0) is undefined"}));
  }
}

TEST(ExtRealHelpers, IntegerAndFractionParts) {
  EXPECT_EQ(ipart(-1.25), -2.0);
  EXPECT_EQ(fpart(-1.25), 0.75);
  EXPECT_EQ(ipart(2.7), 2.0);
  EXPECT_EQ(fpart(2.7), 0.7000000000000002);
  EXPECT_EQ(ipart(-3.0), -3.0);
  EXPECT_EQ(fpart(-3.0), 0.0);
}
