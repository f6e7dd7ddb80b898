// The packed fast paths against the per-element general paths on random formats and values.
#include <random>

#include "fixed_pt_test_support.hpp"

namespace {

using namespace fixed_pt_test;
using numeric_std::signed_;
using numeric_std::unsigned_;

// Walked in full by compare_reshape and indexed with uniform(0, 7) in the reshaper test, so a
// change in its length has to reach that bound too.
constexpr round_mode_t all_modes[] = {round_mode_t::none,
                                      round_mode_t::round_to_zero,
                                      round_mode_t::round_pos_infinity,
                                      round_mode_t::round_neg_infinity,
                                      round_mode_t::round_half_up,
                                      round_mode_t::round_half_down,
                                      round_mode_t::round_nearest,
                                      round_mode_t::round_convergent};

// Each test below builds its own instance from a fixed seed, so a failing iteration comes back on
// the next run with the same standard library. The draws share one engine: adding, dropping or
// reordering one changes the values after it.
class random_values {
public:
  explicit random_values(std::uint64_t seed) : rng_(seed) {}
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::uint64_t word() { return rng_(); }
  std::mt19937_64& rng() { return rng_; }

  // Codes biased toward the patterns rounding and saturation care about.
  std::uint64_t code(int n) {
    // n has to be 1 to 64: the shifts by n - 1 have no meaning for n = 0. With n = 4 the fixed
    // cases give 0000, 1111, 1000 (-8), 0111 (7) and 1001 (-7); draws 5 to 7 take a random code.
    const std::uint64_t mask = word::low_mask(n);
    switch (uniform(0, 7)) {
      case 0: return 0;
      case 1: return mask;
      case 2: return std::uint64_t{1} << (n - 1);        // most negative
      case 3: return mask >> 1;                          // largest positive
      case 4: return (std::uint64_t{1} << (n - 1)) | 1;  // negative of the largest
      default: return word() & mask;
    }
  }
  // (high downto low) with random elements; binary with the given chance in percent.
  logic_array elements(int high, int low, int binary_percent) {
    logic_array a(high, direction::downto, low);
    if (uniform(0, 99) < binary_percent) {
      // Up to one word is filled in one go with the biased codes; longer vectors, such as the 65
      // to 70 elements some tests ask for, get independent random bits instead.
      if (a.length() > 0 && a.length() <= 64) a.set_code(code(a.length()));
      else
        for (int i = low; i <= high; ++i) a.set(i, uniform(0, 1) ? std_ulogic::one : std_ulogic::zero);
      return a;
    }
    // Covers the nine values of std_ulogic, so weak elements and metavalues mix with '0' and '1'.
    // A short vector can still come out binary by chance.
    for (int i = low; i <= high; ++i) a.set(i, static_cast<std_ulogic>(uniform(0, 8)));
    return a;
  }

private:
  std::mt19937_64 rng_;
};

// Every mode and saturation on one argument and target: same results, same reports.
template <class Fixed>
void compare_reshape(const Fixed& arg, const Fixed& proto, bool skip_negative_saturation) {
  // The whole sweep is gathered first and compared as two strings, so the order of the reports
  // counts too. A failed ASSERT leaves just this function; the caller's loop goes on to its next
  // draw.
  std::string fast_results, general_results;
  const std::string fast_err = stderr_of([&] {
    for (round_mode_t rnd : all_modes)
      for (saturate_mode_t sat : {saturate_mode_t::none, saturate_mode_t::saturate}) {
        if (skip_negative_saturation && sat == saturate_mode_t::saturate) continue;
        fast_results += describe(reshape(arg, proto, rnd, sat)) + "\n";
      }
  });
  const std::string general_err = stderr_of([&] {
    for (round_mode_t rnd : all_modes)
      for (saturate_mode_t sat : {saturate_mode_t::none, saturate_mode_t::saturate}) {
        // The skip has to match the one in the fast loop: both strings hold 16 results, or 8 with
        // saturation left out, and a different choice here would make them differ.
        if (skip_negative_saturation && sat == saturate_mode_t::saturate) continue;
        general_results += describe(detail::reshape_general(arg, proto, rnd, sat)) + "\n";
      }
  });
  ASSERT_EQ(fast_results, general_results) << describe(arg) << " -> " << proto.high() << " downto " << proto.low();
  ASSERT_EQ(fast_err, general_err);
}

TEST(RandomFastVersusGeneral, ReshapeOverFormatsUpToFortyElements) {
  random_values r(0x5eed1);
  for (int iter = 0; iter < 4000; ++iter) {
    const int n = r.uniform(1, 40);
    const int al = r.uniform(-30, 10);
    const int ah = al + n - 1;
    const int t = r.uniform(1, 40);
    // Targets that overlap the argument (or touch it, for unsigned).
    const int upl = r.uniform(al - t, ah + 1);
    // With the argument 1 downto -2 and t = 3, upl runs from -5 (target -3 downto -5, just below)
    // to 2 (target 4 downto 2, just above), while spl runs from -4 to 1, so the signed target
    // shares at least one element with the argument.
    const int spl = r.uniform(al - t + 1, ah);
    const ufixed_t uarg(r.elements(ah, al, 100));
    const sfixed_t sarg(r.elements(ah, al, 100));
    compare_reshape(uarg, ufixed_t(upl + t - 1, direction::downto, upl), false);
    // Negative saturation into one element stops the run; the death tests cover it.
    compare_reshape(sarg, sfixed_t(spl + t - 1, direction::downto, spl), t == 1);
  }
}

TEST(RandomFastVersusGeneral, ReshapeAtTheSixtyFourElementLimit) {
  random_values r(0x5eed2);
  for (int iter = 0; iter < 1500; ++iter) {
    const int n = r.uniform(56, 64);
    const int al = r.uniform(-40, 0);
    const int ah = al + n - 1;
    const int t = r.uniform(56, 64);
    const int upl = r.uniform(al - t, ah + 1);
    const int spl = r.uniform(al - t + 1, ah);
    compare_reshape(ufixed_t(r.elements(ah, al, 100)), ufixed_t(upl + t - 1, direction::downto, upl), false);
    compare_reshape(sfixed_t(r.elements(ah, al, 100)), sfixed_t(spl + t - 1, direction::downto, spl), false);
  }
}

TEST(RandomFastVersusGeneral, RoundUp) {
  random_values r(0x5eed3);
  for (int iter = 0; iter < 3000; ++iter) {
    const int n = r.uniform(1, 64);
    const ufixed_t u(r.elements(n - 5, -4, 90));
    const sfixed_t s(r.elements(n - 5, -4, 90));
    ufixed_t ufast = u, ugeneral = u;
    sfixed_t sfast = s, sgeneral = s;
    // The two flags of a pair start with opposite values, so the comparison also fails when
    // neither function writes its flag.
    bool of1 = false, of2 = true, of3 = false, of4 = true;
    round_up(u, ufast, of1);
    detail::round_up_general(u, ugeneral, of2);
    round_up(s, sfast, of3);
    detail::round_up_general(s, sgeneral, of4);
    ASSERT_EQ(describe(ufast), describe(ugeneral)) << describe(u);
    ASSERT_EQ(of1, of2) << describe(u);
    ASSERT_EQ(describe(sfast), describe(sgeneral)) << describe(s);
    ASSERT_EQ(of3, of4) << describe(s);
  }
}

TEST(RandomFastVersusGeneral, RawCodesOneBitFormsAndSignOperations) {
  random_values r(0x5eed4);
  const std_logic bits[] = {'0'_sl, '1'_sl, 'L'_sl, 'H'_sl, 'U'_sl, 'Z'_sl};
  for (int iter = 0; iter < 4000; ++iter) {
    const int n = r.uniform(1, 70);
    const int low = r.uniform(-40, 5);
    const int percent = r.uniform(0, 1) ? 100 : 20;
    const ufixed_t u(r.elements(low + n - 1, low, percent));
    const sfixed_t s(r.elements(low + n - 1, low, percent));
    const std_logic b = bits[r.uniform(0, 5)];
    ASSERT_EQ(describe(u + b), describe(detail::add_bit_general(u, b))) << describe(u);
    ASSERT_EQ(describe(s + b), describe(detail::add_bit_general(s, b))) << describe(s);
    ASSERT_EQ(describe(u - b), describe(detail::sub_bit_general(u, b))) << describe(u);
    ASSERT_EQ(describe(s - b), describe(detail::sub_bit_general(s, b))) << describe(s);
    ASSERT_EQ(describe(-s), describe(detail::negate_general(s))) << describe(s);
    ASSERT_EQ(describe(abs(s)), describe(detail::abs_general(s))) << describe(s);
    ASSERT_EQ(describe(to_ufixed(s)), describe(detail::to_ufixed_general(s))) << describe(s);
    ASSERT_EQ(describe(to_unsigned(u)), describe(detail::to_unsigned_general(u))) << describe(u);
    ASSERT_EQ(describe(to_signed(s)), describe(detail::to_signed_general(s))) << describe(s);
    ASSERT_EQ(and_red(u), detail::and_red_general(u)) << describe(u);
    ASSERT_EQ(or_red(s), detail::or_red_general(s)) << describe(s);
    ASSERT_EQ(xor_red(u), detail::xor_red_general(u)) << describe(u);
    // The integers are compared when they surely fit an int: 32 signed elements reach down to
    // -2^31, and 31 unsigned ones reach up to 2^31 - 1. Undefined elements have no integer value
    // to compare.
    if (n <= 32 && s.all_defined()) {
      ASSERT_EQ(to_integer(s), numeric_std::to_integer(detail::to_signed_general(s))) << describe(s);
    }
    if (n <= 31 && u.all_defined()) {
      ASSERT_EQ(to_integer(u), numeric_std::to_integer(detail::to_unsigned_general(u))) << describe(u);
    }
  }
}

TEST(RandomFastVersusGeneral, RawPlacements) {
  random_values r(0x5eed5);
  for (int iter = 0; iter < 4000; ++iter) {
    const int n = r.uniform(1, 70);
    // The lengths n and t are drawn apart, so targets narrower than, as long as and wider than the
    // integer come up. Results alone are compared here; the reports are not captured.
    const int t = r.uniform(1, 70);
    const int low = r.uniform(-40, 5);
    const int percent = r.uniform(0, 1) ? 100 : 20;
    const unsigned_ uv(r.elements(n - 1, 0, percent));
    const signed_ sv(r.elements(n - 1, 0, percent));
    const ufixed_t uproto(low + t - 1, direction::downto, low);
    const sfixed_t sproto(low + t - 1, direction::downto, low);
    ASSERT_EQ(describe(to_ufixed(uv, uproto)), describe(detail::to_ufixed_general(uv, uproto))) << describe(uv);
    ASSERT_EQ(describe(to_sfixed(sv, sproto)), describe(detail::to_sfixed_general(sv, sproto))) << describe(sv);
  }
}

TEST(RandomFastVersusGeneral, IntegersRoundTripThroughEveryFormatThatHoldsThem) {
  random_values r(0x5eed6);
  for (int iter = 0; iter < 4000; ++iter) {
    const int t = r.uniform(1, 32);
    const int low = r.uniform(-40, 10);
    // The bounds are 64-bit because t = 32 needs 2^31, which an int cannot hold; the value drawn
    // between them does fit. t = 1 leaves just -1 and 0.
    const std::int64_t lo = -(std::int64_t{1} << (t - 1));
    const std::int64_t hi = (std::int64_t{1} << (t - 1)) - 1;
    const int k = static_cast<int>(std::uniform_int_distribution<std::int64_t>(lo, hi)(r.rng()));
    const sfixed_t s = to_sfixed(k, sfixed_t(low + t - 1, direction::downto, low));
    // k is placed as a raw code, so low moves the weight of the elements but not the integer read
    // back.
    ASSERT_EQ(to_integer(s), k) << t;
    // sproto counts the elements above the point without the sign, so low + t - 1 gives the same
    // high as the prototype above.
    ASSERT_EQ(describe(s), describe(to_sfixed(numeric_std::to_signed(k, t), sproto(t, low + t - 1))));
    // k is at most 2^(t - 1) - 1 here, so t unsigned elements hold it with the top one '0'.
    if (t <= 31 && k >= 0) {
      const ufixed_t u = to_ufixed(k, t, low + t);
      ASSERT_EQ(to_integer(u), k);
    }
  }
}

}  // namespace

namespace {

// The precomputed reshaper against reshape itself: the planned format, other formats,
// undefined elements, and results held in any format.
TEST(RandomFastVersusGeneral, PrecomputedReshaperMatchesReshape) {
  random_values r(0x5eed7);
  for (int iter = 0; iter < 3000; ++iter) {
    const int n = r.uniform(1, 64);
    const int al = r.uniform(-40, 10);
    const int t = r.uniform(1, 64);
    const int pl = r.uniform(al - t + 1, al + n - 1);
    const sfixed_t format(al + n - 1, direction::downto, al);
    // Now and then the argument's own format, which leaves every value as it is.
    const bool same = iter % 8 == 0;
    const sfixed_t proto =
        same ? sfixed_t(al + n - 1, direction::downto, al) : sfixed_t(pl + t - 1, direction::downto, pl);
    const round_mode_t rnd = all_modes[r.uniform(0, 7)];
    // A one-element target gets no saturation, since a negative overflow into it would end the
    // process; the second draw is then not made either.
    const saturate_mode_t sat = proto.length() > 1 && r.uniform(0, 1) ? saturate_mode_t::saturate : saturate_mode_t::none;
    const sfixed_reshaper reshaper(format, proto, rnd, sat);
    // Mostly arguments of the planned format; sometimes one element wider.
    const bool planned = r.uniform(0, 3) != 0;
    // The wider argument runs from al + n down to al, n + 1 elements, so with n = 64 it no longer
    // fits one word.
    const sfixed_t arg(r.elements(al + n - (planned ? 1 : 0), al, planned ? 90 : 100));
    std::string expected, in_place, other_bounds, returned;
    const std::string expected_err = stderr_of([&] { expected = describe(reshape(arg, proto, rnd, sat)); });
    const std::string err = stderr_of([&] {
      sfixed_t out = reshaper.proto();
      reshaper.apply(arg, out);
      in_place = describe(out);
      // An ascending three-element value: apply has to replace its bounds and direction, not just
      // the elements.
      sfixed_t elsewhere(3, direction::to, 5);
      reshaper.apply(arg, elsewhere);
      other_bounds = describe(elsewhere);
      returned = describe(reshaper(arg));
    });
    ASSERT_EQ(in_place, expected) << describe(arg);
    ASSERT_EQ(other_bounds, expected) << describe(arg);
    ASSERT_EQ(returned, expected) << describe(arg);
    ASSERT_EQ(err, expected_err + expected_err + expected_err);
    // The raw-code form: silent arguments of the planned format only.
    if (planned && arg.all_binary() && reshaper.takes_codes() && expected_err.empty()) {
      const sfixed_t result = reshape(arg, proto, rnd, sat);
      ASSERT_TRUE(result.all_binary()) << describe(arg);
      // code_of works on bare codes, which carry neither a metavalue nor a format, so the argument
      // has to be binary and of the planned format before this call.
      ASSERT_EQ(reshaper.code_of(arg.code()), result.code()) << describe(arg);
      if (same) {
        ASSERT_EQ(result.code(), arg.code());
      }
    }
  }
}

}  // namespace
