// The packed fast paths against the general per-element paths, over random formats of up to
// 40 elements and random elements (binary, with 'L'/'H', with a metavalue).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <type_traits>

#include "fixed_pt_test_support.hpp"

namespace {

using namespace fixed_pt;
using fixed_pt_test::describe;
using std_logic_1164::direction;
using std_logic_1164::std_ulogic;

constexpr int max_length = 40;
constexpr int rounds = 4000;

enum class mix { binary, weak, metavalue };

class random_values {
public:
  explicit random_values(std::uint64_t seed) : rng_(seed) {}

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  mix pick_mix() {
    const int k = uniform(0, 9);
    return k < 6 ? mix::binary : k < 8 ? mix::weak : mix::metavalue;
  }

  // A descending value (high downto high - length + 1).
  template <class T>
  T value(int high, int length, mix m) {
    T v(high, direction::downto, high - length + 1);
    for (int p = 0; p < length; ++p) {
      const bool one = uniform(0, 1) == 1;
      const bool weak = m != mix::binary && uniform(0, 3) == 0;
      v.set_at(p, weak ? (one ? std_ulogic::H : std_ulogic::L) : (one ? std_ulogic::one : std_ulogic::zero));
    }
    if (m == mix::metavalue) {
      static constexpr std_ulogic metavalues[] = {std_ulogic::U, std_ulogic::X, std_ulogic::Z, std_ulogic::W,
                                                  std_ulogic::dont_care};
      v.set_at(uniform(0, length - 1), metavalues[uniform(0, 4)]);
    }
    return v;
  }

  // Short lengths and highs around 0 are drawn more often: the format rules and the shifts
  // change behaviour there.
  template <class T>
  T value(mix m) {
    const int length = uniform(0, 3) == 0 ? uniform(1, 3) : uniform(1, max_length);
    const int high = uniform(0, 4) == 0 ? uniform(-1, 1) : uniform(-12, 28);
    return value<T>(high, length, m);
  }

private:
  std::mt19937_64 rng_;
};


// Whether a op b has a result format inside the working range whose top draws no report, so
// that both paths run silently; top_limit is -1 (unsigned) or 0 (signed).
bool quiet_format(const logic_array& a, char op, const logic_array& b, int top_limit, int* length) {
  const int hi = (a.high() > b.high() ? a.high() : b.high()) + (op == '+' && a.high() == b.high() ? 1 : 0);
  const int lo = a.low() < b.low() ? a.low() : b.low();
  *length = hi - lo + 1;
  return hi <= a.high() + b.high() + 4 && lo >= a.low() + b.low() - 4 && hi >= top_limit;
}

// The operator against the general path; whether the operator takes its one-word path is
// checked too.
template <class T, class Operator, class General>
void compare_products(random_values& rv, Operator op, General general) {
  for (int k = 0; k < rounds; ++k) {
    const mix ml = rv.pick_mix();
    const mix mr = rv.pick_mix();
    const T l = rv.value<T>(ml);
    const T r = rv.value<T>(mr);
    const T expected = general(l, r);
    const bool qualifies = ml != mix::metavalue && mr != mix::metavalue && l.length() + r.length() <= 64;
    ASSERT_EQ(detail::product_takes_words(l, r), qualifies) << describe(l) << " * " << describe(r);
    EXPECT_EQ(describe(op(l, r)), describe(expected)) << describe(l) << " * " << describe(r);
  }
}

TEST(ArithPaths, ProductsAgree) {
  random_values rv(0x5eed0001);
  compare_products<sfixed_t>(
      rv, [](const sfixed_t& l, const sfixed_t& r) { return l * r; },
      [](const sfixed_t& l, const sfixed_t& r) { return detail::mul_general(l, r); });
  compare_products<ufixed_t>(
      rv, [](const ufixed_t& l, const ufixed_t& r) { return l * r; },
      [](const ufixed_t& l, const ufixed_t& r) { return detail::mul_general(l, r); });
}

template <class T, class Operator, class General>
void compare_additive(random_values& rv, char op_char, int top_limit, Operator op, General general) {
  constexpr bool is_signed = std::is_same_v<T, sfixed_t>;
  int compared = 0;
  while (compared < rounds) {
    const mix ma = rv.pick_mix();
    const mix mb = rv.pick_mix();
    const T a = rv.value<T>(ma);
    const T b = rv.value<T>(mb);
    // The magnitude's exact intermediate is one position higher, with the signed limit.
    const char format_op = op_char == '|' ? '-' : op_char;
    int length = 0;
    if (!quiet_format(a, format_op, b, top_limit, &length)) continue;
    ++compared;
    const std::string what = describe(a) + " " + op_char + " " + describe(b);
    const T expected = general(a, b);
    const detail::format f = detail::result_format(detail::format_of(a), format_op, detail::format_of(b), is_signed);
    const bool qualifies = ma != mix::metavalue && mb != mix::metavalue && length <= 64;
    ASSERT_EQ(detail::sum_takes_words(a, b, f, top_limit), qualifies) << what;
    EXPECT_EQ(describe(op(a, b)), describe(expected)) << what;
  }
}

TEST(ArithPaths, SumsAndDifferencesAgree) {
  random_values rv(0x5eed0002);
  compare_additive<sfixed_t>(
      rv, '+', 0, [](const sfixed_t& a, const sfixed_t& b) { return a + b; },
      [](const sfixed_t& a, const sfixed_t& b) { return detail::add_general(a, b); });
  compare_additive<sfixed_t>(
      rv, '-', 0, [](const sfixed_t& a, const sfixed_t& b) { return a - b; },
      [](const sfixed_t& a, const sfixed_t& b) { return detail::sub_general(a, b); });
  compare_additive<ufixed_t>(
      rv, '+', -1, [](const ufixed_t& a, const ufixed_t& b) { return a + b; },
      [](const ufixed_t& a, const ufixed_t& b) { return detail::add_general(a, b); });
  compare_additive<ufixed_t>(
      rv, '|', -1, [](const ufixed_t& a, const ufixed_t& b) { return a - b; },
      [](const ufixed_t& a, const ufixed_t& b) { return detail::sub_general(a, b); });
}

TEST(ArithPaths, ShiftsAgree) {
  random_values rv(0x5eed0003);
  for (int k = 0; k < rounds; ++k) {
    const ufixed_t u = rv.value<ufixed_t>(rv.pick_mix());
    const sfixed_t s = rv.value<sfixed_t>(rv.pick_mix());
    const int nu = rv.uniform(-u.length() - 1, u.length() + 1);
    const int ns = rv.uniform(-s.length() - 1, s.length() + 1);
    EXPECT_EQ(describe(sla(u, nu)), describe(detail::sla_general(u, nu))) << describe(u) << " sla " << nu;
    EXPECT_EQ(describe(sra(u, nu)), describe(detail::sra_general(u, nu))) << describe(u) << " sra " << nu;
    EXPECT_EQ(describe(sla(s, ns)), describe(detail::sla_general(s, ns))) << describe(s) << " sla " << ns;
    EXPECT_EQ(describe(sra(s, ns)), describe(detail::sra_general(s, ns))) << describe(s) << " sra " << ns;
  }
}

// The forms with fixed operand formats against the operators: operands of the planned formats
// and of others, results already in the format (written in place) or not.
TEST(ArithPaths, FixedFormatFormsAgreeWithTheOperators) {
  random_values rv(0x5eed0005);
  int compared = 0;
  while (compared < rounds) {
    const sfixed_t a_format = rv.value<sfixed_t>(mix::binary);
    const sfixed_t b_format = rv.value<sfixed_t>(mix::binary);
    int length = 0;
    if (!quiet_format(a_format, '+', b_format, 0, &length)) continue;
    ++compared;
    const sfixed_product product(a_format, b_format);
    const sfixed_sum sum(a_format, b_format);
    for (int k = 0; k < 4; ++k) {
      // Mostly operands of the planned formats; sometimes the other operand's format instead.
      const bool planned = k < 3;
      const sfixed_t a = rv.value<sfixed_t>(a_format.high(), a_format.length(), rv.pick_mix());
      const sfixed_t b = planned ? rv.value<sfixed_t>(b_format.high(), b_format.length(), rv.pick_mix())
                                 : rv.value<sfixed_t>(a_format.high(), a_format.length(), rv.pick_mix());
      const std::string what = describe(a) + ", " + describe(b);
      sfixed_t p = k == 0 ? sfixed_t() : product.proto();
      product.apply(a, b, p);
      EXPECT_EQ(describe(p), describe(a * b)) << what;
      // The raw-code form, for all-binary operands of the planned formats.
      const bool codes = planned && a.all_binary() && b.all_binary();
      if (codes && product.takes_codes()) {
        EXPECT_TRUE(p.all_binary()) << what;
        EXPECT_EQ(product.code_of(a.code(), b.code()), p.code()) << what;
      }
      if (!quiet_format(a, '+', b, 0, &length)) continue;
      sfixed_t s = k == 0 ? sfixed_t() : sum.proto();
      sum.apply(a, b, s);
      EXPECT_EQ(describe(s), describe(a + b)) << what;
      if (codes && sum.takes_codes()) {
        EXPECT_TRUE(s.all_binary()) << what;
        EXPECT_EQ(sum.code_of(a.code(), b.code()) & s.word_mask(0), s.code()) << what;
      }
    }
  }
}

TEST(ArithPaths, FixedFormatsOfTheFilterArePlanned) {
  const sfixed_t wide(1, direction::downto, -15);
  const sfixed_t narrow(0, direction::downto, -15);
  const auto zeros = [](int high, int low) { return describe(sfixed_t(high, direction::downto, low, std_ulogic::zero)); };
  EXPECT_EQ(describe(sfixed_product(wide, wide).proto()), zeros(2, -31));
  EXPECT_EQ(describe(sfixed_product(narrow, narrow).proto()), zeros(0, -31));
  EXPECT_EQ(describe(sfixed_sum(wide, wide).proto()), zeros(2, -15));
  EXPECT_EQ(describe(sfixed_sum(wide, narrow).proto()), zeros(1, -15));
  // A format that would stop is not planned; the stop comes with the first sum, as for `+`.
  EXPECT_TRUE(sfixed_sum(sfixed_t(-4, direction::downto, -8), sfixed_t(-4, direction::downto, -8)).proto().is_null());
}

// The requantised product and sum keep their last general-path result while the operands
// repeat: repeated, changed and alternating operands with metavalues give the operators'
// results, and where the target format reports, every call reports again.
TEST(ArithPaths, RequantisedFormsGiveTheOperatorsResultsForRepeatedOperands) {
  random_values rv(0x5eed0007);
  const sfixed_t in_format(0, direction::downto, -15);
  struct target {
    sfixed_t proto;
    round_mode_t rnd;
    saturate_mode_t sat;
  };
  const target targets[] = {{sfixed_t(1, direction::downto, -15), round_mode_t::none, saturate_mode_t::none},
                            {sfixed_t(2, direction::downto, -10), round_mode_t::round_half_up, saturate_mode_t::saturate},
                            {sfixed_t(-1, direction::downto, -15), round_mode_t::none, saturate_mode_t::none},
                            {sfixed_t(1, direction::downto, -9), round_mode_t::round_half_down, saturate_mode_t::none}};
  for (const target& t : targets) {
    const sfixed_multiplier product(in_format, in_format, t.proto, t.rnd, t.sat);
    const sfixed_adder sum(in_format, t.proto, t.proto, t.rnd, t.sat);
    const sfixed_reshaper reshaper(in_format, t.proto, t.rnd, t.sat);
    const sfixed_t a = rv.value<sfixed_t>(0, 16, mix::metavalue);
    const sfixed_t b = rv.value<sfixed_t>(0, 16, mix::metavalue);
    const sfixed_t y = rv.value<sfixed_t>(t.proto.high(), t.proto.length(), mix::metavalue);
    const sfixed_t u(0, direction::downto, -15, std_ulogic::U);
    const sfixed_t operands[][2] = {{a, b}, {a, b}, {u, b}, {u, b}, {a, b}, {b, a}, {a, u}};
    for (const auto& ops : operands) {
      const std::string what = describe(ops[0]) + ", " + describe(ops[1]) + " into " + describe(t.proto);
      std::string got, expected;
      const std::string got_reports = fixed_pt_test::stderr_of([&] {
        got = describe(product(ops[0], ops[1])) + " " + describe(sum(ops[0], y)) + " " + describe(reshaper(ops[1]));
      });
      const std::string expected_reports = fixed_pt_test::stderr_of([&] {
        expected = describe(to_sfixed(ops[0] * ops[1], t.proto, t.rnd, t.sat)) + " " +
                   describe(to_sfixed(ops[0] + y, t.proto, t.rnd, t.sat)) + " " +
                   describe(to_sfixed(ops[1], t.proto, t.rnd, t.sat));
      });
      EXPECT_EQ(got, expected) << what;
      EXPECT_EQ(fixed_pt_test::reports_without_time(got_reports), fixed_pt_test::reports_without_time(expected_reports))
          << what;
    }
  }
}

// An integer that fits in n bits, unsigned or two's complement.
int fitting_integer(random_values& rv, int n, bool is_signed) {
  const int bits = n > 31 ? 31 : n;
  if (!is_signed) return bits >= 31 ? rv.uniform(0, INT32_MAX) : rv.uniform(0, (1 << bits) - 1);
  if (n >= 32) return rv.uniform(INT32_MIN, INT32_MAX);
  return rv.uniform(-(1 << (n - 1)), (1 << (n - 1)) - 1);
}

TEST(ArithPaths, RawFormsAgree) {
  random_values rv(0x5eed0004);
  for (int k = 0; k < rounds; ++k) {
    const ufixed_t u = rv.value<ufixed_t>(rv.pick_mix());
    const sfixed_t s = rv.value<sfixed_t>(rv.pick_mix());
    const unsigned_ uv(rv.value<ufixed_t>(rv.uniform(0, 63), rv.uniform(1, max_length), rv.pick_mix()));
    const signed_ sv(rv.value<sfixed_t>(rv.uniform(0, 63), rv.uniform(1, max_length), rv.pick_mix()));
    const int ui = fitting_integer(rv, u.length(), false);
    const int si = fitting_integer(rv, s.length(), true);
    const std::string what = describe(u) + " " + describe(s) + " " + describe(uv) + " " + describe(sv) + " " +
                             std::to_string(ui) + " " + std::to_string(si);
    EXPECT_EQ(describe(u + uv), describe(detail::add_general(u, uv))) << what;
    EXPECT_EQ(describe(u - uv), describe(detail::sub_general(u, uv))) << what;
    EXPECT_EQ(describe(s + sv), describe(detail::add_general(s, sv))) << what;
    EXPECT_EQ(describe(s - sv), describe(detail::sub_general(s, sv))) << what;
    EXPECT_EQ(describe(u + ui), describe(detail::add_general(u, ui))) << what;
    EXPECT_EQ(describe(u - ui), describe(detail::sub_general(u, ui))) << what;
    EXPECT_EQ(describe(s + si), describe(detail::add_general(s, si))) << what;
    EXPECT_EQ(describe(s - si), describe(detail::sub_general(s, si))) << what;
    EXPECT_EQ(describe(-u), describe(detail::negate_general(u))) << what;
  }
}

}  // namespace
