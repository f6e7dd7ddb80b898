// The inline one-word paths of the core (signed requantisation with the modes none and none,
// the precomputed reshaper, the integer conversions and the product format) against the
// general paths, on the filter's formats and at the limits of one word.
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fixed_pt_test_support.hpp"

namespace {

using namespace fixed_pt_test;

struct format_pair {
  int arg_high, arg_low, high, low;
};

// The filter's requantisations, then widening, dropped integer bits, one-element targets,
// the 64-element limit on either side, and targets that only touch the argument.
constexpr format_pair truncations[] = {{2, -31, 1, -15},
                                       {1, -15, 0, -15},
                                       {0, -15, 1, -15},
                                       {2, -15, 0, -15},
                                       {1, -15, 1, -15},
                                       {0, -3, 5, -9},
                                       {7, 0, 2, 0},
                                       {7, -4, 0, 0},
                                       {3, -3, 0, -3},
                                       {40, -23, 3, -60},
                                       {63, 0, 63, 0},
                                       {31, -32, 0, -63},
                                       {0, -63, 0, -10},
                                       {5, -5, 5, 5},
                                       {-3, -9, 0, -3},
                                       // A target top below 0 reports: the general path from the inline test as well.
                                       {3, -3, -1, -6}};

// Codes that rounding and wrapping care about, then random ones.
std::vector<std::uint64_t> codes_of(int n, std::mt19937_64& rng) {
  const std::uint64_t mask = word::low_mask(n);
  const std::uint64_t most_negative = std::uint64_t{1} << (n - 1);
  std::vector<std::uint64_t> codes = {0, 1, mask, most_negative, most_negative - 1, most_negative + 1, mask - 1};
  for (int k = 0; k < 24; ++k) codes.push_back(rng() & mask);
  for (std::uint64_t& c : codes) c &= mask;
  return codes;
}

TEST(InlinePaths, TruncatingRequantisationAgreesWithTheGeneralPath) {
  std::mt19937_64 rng(0x1a11e);
  for (const format_pair& f : truncations) {
    const sfixed_t arg_format(f.arg_high, direction::downto, f.arg_low);
    const sfixed_t proto(f.high, direction::downto, f.low, '0'_sl);
    const sfixed_reshaper reshaper(arg_format, proto);
    const int nbits = f.high - f.low + 1;
    for (const std::uint64_t code : codes_of(arg_format.length(), rng)) {
      const sfixed_t arg(logic_array::from_code(f.arg_high, f.arg_low, code));
      const std::string what = describe(arg) + " -> " + std::to_string(f.high) + " downto " + std::to_string(f.low);
      std::string expected;
      const std::string expected_err = stderr_of(
          [&] { expected = describe(detail::reshape_general(arg, proto, round_mode_t::none, saturate_mode_t::none)); });
      std::string by_proto, by_pair, converted, applied, elsewhere, returned;
      const std::string err = stderr_of([&] {
        by_proto = describe(reshape(arg, proto));
        by_pair = describe(reshape(arg, nbits, f.high));
        converted = describe(to_sfixed(arg, proto));
        sfixed_t in_place = reshaper.proto();
        reshaper.apply(arg, in_place);
        applied = describe(in_place);
        sfixed_t other(70, direction::downto, 0);  // a heap value, replaced
        reshaper.apply(arg, other);
        elsewhere = describe(other);
        returned = describe(reshaper(arg));
      });
      ASSERT_EQ(by_proto, expected) << what;
      ASSERT_EQ(by_pair, expected) << what;
      ASSERT_EQ(converted, expected) << what;
      ASSERT_EQ(applied, expected) << what;
      ASSERT_EQ(elsewhere, expected) << what;
      ASSERT_EQ(returned, expected) << what;
      std::string six_times;
      for (int k = 0; k < 6; ++k) six_times += expected_err;
      ASSERT_EQ(err, six_times) << what;
    }
  }
}

// Weak elements and metavalues leave the inline path: the general path decides.
TEST(InlinePaths, NonBinaryArgumentsTakeTheGeneralPath) {
  const sfixed_t proto(1, direction::downto, -15, '0'_sl);
  const sfixed_reshaper reshaper(sfixed_t(2, direction::downto, -31), proto);
  for (const char* bits : {"HLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL1", "0000000000000000000000000000000001",
                           "X000000000000000000000000000000000", "1111111111111111111111111111111U11"}) {
    const sfixed_t arg = sf(bits, 2);
    const std::string expected = describe(detail::reshape_general(arg, proto, round_mode_t::none, saturate_mode_t::none));
    EXPECT_EQ(describe(reshape(arg, proto)), expected) << bits;
    EXPECT_EQ(describe(reshaper(arg)), expected) << bits;
  }
}

// Integers at the edges of every width up to one word, through the inline conversion and the
// platform's to_signed with the raw placement (which warns when the integer does not fit).
TEST(InlinePaths, IntegerConversionsAgreeWithThePlatformPath) {
  for (const int k : {0, 1, -1, 127, -128, 32767, -32768, 65535, INT_MAX, INT_MIN}) {
    for (const int t : {1, 8, 16, 17, 31, 32, 33, 63, 64}) {
      const sfixed_t proto(t - 16, direction::downto, -15, '0'_sl);
      std::string inline_result, general_result;
      const std::string inline_err = stderr_of([&] { inline_result = describe(to_sfixed(k, proto)); });
      const std::string general_err =
          stderr_of([&] { general_result = describe(detail::to_sfixed_general(numeric_std::to_signed(k, t), proto)); });
      ASSERT_EQ(inline_result, general_result) << k << " in " << t << " bits";
      ASSERT_EQ(inline_err, general_err) << k << " in " << t << " bits";
      ASSERT_EQ(describe(to_sfixed(k, t, t - 16)), general_result) << k << " in " << t << " bits";
      const sfixed_t s = to_sfixed(k, proto);
      if (t <= 32 && inline_err.empty()) {
        ASSERT_EQ(to_integer(s), numeric_std::to_integer(detail::to_signed_general(s))) << k << " in " << t << " bits";
      }
    }
  }
}

TEST(InlinePaths, ProductFormatIsTheGeneralRule) {
  for (int ah = -6; ah <= 6; ++ah)
    for (int an = 1; an <= 33; an += 4)
      for (int bh = -6; bh <= 6; ++bh)
        for (int bn = 1; bn <= 33; bn += 4) {
          const detail::format a{ah, ah - an + 1};
          const detail::format b{bh, bh - bn + 1};
          ASSERT_EQ(detail::result_format(a, '*', b, true), detail::sproto_format(a, '*', b))
              << ah << " " << an << " " << bh << " " << bn;
        }
}

}  // namespace
