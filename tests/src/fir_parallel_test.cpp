// The filter with few taps: outputs after each valid edge against the integer model, the
// stage bindings, coefficient copies, and the elaboration stops.
#include "fir_parallel.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "design_harness.hpp"

namespace {

using fixed_pt::sfixed_array_t;
using fixed_pt::sfixed_t;
using harness::value;
using std_logic_1164::direction;
using std_logic_1164::operator""_sl;
using std_logic_1164::std_ulogic;

using codes = std::vector<std::int64_t>;

// Rows 0 to n-1 of (high downto low) codes.
sfixed_array_t coefficient_array(const codes& rows, int high = 1, int low = -15) {
  sfixed_array_t a(0, direction::to, static_cast<int>(rows.size()) - 1, high, direction::downto, low);
  for (std::size_t i = 0; i < rows.size(); ++i) a.rows[i] = value(high, low, rows[i]);
  return a;
}

fir_parallel_generics filter_generics(int ntaps) {
  fir_parallel_generics g;
  g.ntaps = ntaps;
  g.nbits_in = 16;
  g.nbits_in_int = 0;
  g.nbits_stages = 17;
  g.nbits_stages_int = 1;
  g.nbits_out = 16;
  g.nbits_out_int = 0;
  g.has_pipe_reg = true;
  return g;
}

// The filter with signals of its own on every port; the test drives the inputs and steps.
class filter_bench : public harness::clocked_bench {
public:
  filter_bench(kernel::instance& inst, const fir_parallel_generics& g, const sfixed_array_t& coefficients)
      : clocked_bench(inst),
        h_in(inst, "h_in", coefficients),
        in_valid(inst, "in_valid", '0'_sl),
        d_in(inst, "d_in", value(0, -15, 0)),
        out_valid(inst, "out_valid", '0'_sl),
        d_out(inst, "d_out", value(g.nbits_out_int, g.nbits_out_int - g.nbits_out + 1, 0)),
        filter(kernel::make_unit<fir_parallel>(inst.add_child("uut", "fir_parallel"), g,
                                               fir_parallel_ports{srst, clk, h_in, in_valid, d_in, out_valid, d_out})) {}

  // Presents one valid sample and clocks it in.
  void sample(std::int64_t code) {
    d_in.assign(value(0, -15, code));
    in_valid.assign('1'_sl);
    step.settle();
    edge();
  }

  std::int64_t output() const {
    EXPECT_TRUE(d_out.read().all_binary()) << d_out.read().image();
    return fir_reference::wrap(static_cast<std::int64_t>(d_out.read().code()), d_out.read().length());
  }

  kernel::signal<sfixed_array_t> h_in;
  kernel::signal<std_ulogic> in_valid;
  kernel::signal<sfixed_t> d_in;
  kernel::signal<std_ulogic> out_valid;
  kernel::signal<sfixed_t> d_out;
  fir_parallel& filter;
};

class FirParallelTest : public testing::Test {
protected:
  void TearDown() override { kernel::reset(); }
  filter_bench& make(const fir_parallel_generics& g, const sfixed_array_t& coefficients, bool bind = true) {
    kernel::instance& top = kernel::create_root("filter_bench", "filter_bench");
    filter_bench& b = kernel::make_unit<filter_bench>(top, g, coefficients);
    if (bind) b.filter.bind();
    return b;
  }
};

codes samples(std::size_t n, std::uint32_t seed) {
  codes v;
  for (std::size_t k = 0; k < n; ++k) {
    seed = seed * 1664525u + 1013904223u;
    v.push_back(static_cast<std::int64_t>(seed >> 16) - 32768);
  }
  v[n / 2] = -32768;  // full scale both ways
  v[n / 2 + 1] = 32767;
  return v;
}

// The model's output after edge n: samples before the first valid edge count as 0 (the reset
// cleared every register).
std::int64_t model(const codes& s, std::size_t n, const codes& h) {
  std::vector<std::int64_t> window(h.size(), 0);
  for (std::size_t t = 0; t < h.size() && t <= n; ++t) window[t] = s[n - t];
  return fir_reference::output(window, h);
}

struct filter_case {
  const char* name;
  codes h;  // rows 0 to ntaps-1
  fir_parallel_pkg::fir_parallel_mode_t mode;
};

void PrintTo(const filter_case& c, std::ostream* os) { *os << c.name; }

// Coefficients near and beyond 1.0 make the middle tap's sums leave -2 to 2 and the output
// wrap; the first tap's coefficient is narrowed to (0 downto -15).
const filter_case filter_cases[] = {
    {"two_taps", {32767, -32768}, fir_parallel_pkg::fir_parallel_mode_t::transposed},
    {"two_taps_small", {-2, 4096}, fir_parallel_pkg::fir_parallel_mode_t::transposed},
    {"three_taps", {-30000, 65535, 20000}, fir_parallel_pkg::fir_parallel_mode_t::transposed},
    {"three_taps_wide_first", {12345, -40000, 50000}, fir_parallel_pkg::fir_parallel_mode_t::transposed},
    {"three_taps_systolic", {-30000, 65535, 20000}, fir_parallel_pkg::fir_parallel_mode_t::systolic},
    {"five_taps", {-20, 3000, 32000, -65536, 777}, fir_parallel_pkg::fir_parallel_mode_t::systolic_sym},
};

class FirParallelOutputs : public FirParallelTest, public testing::WithParamInterface<filter_case> {};

TEST_P(FirParallelOutputs, EveryValidEdgeMatchesTheIntegerModel) {
  const filter_case& c = GetParam();
  fir_parallel_generics g = filter_generics(static_cast<int>(c.h.size()));
  g.fir_mode = c.mode;
  filter_bench& b = make(g, coefficient_array(c.h));
  b.reset();
  EXPECT_EQ(b.output(), 0);
  EXPECT_EQ(b.out_valid.read(), '0'_sl);
  const codes s = samples(60, 99);
  for (std::size_t n = 0; n < s.size(); ++n) {
    b.sample(s[n]);
    ASSERT_EQ(b.output(), model(s, n, c.h)) << "after edge " << n;
    ASSERT_EQ(b.out_valid.read(), '1'_sl);
  }
}

INSTANTIATE_TEST_SUITE_P(Taps, FirParallelOutputs, testing::ValuesIn(filter_cases),
                         [](const testing::TestParamInfo<filter_case>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A gap in in_valid freezes the partial sums while the product registers go on loading.
TEST_F(FirParallelTest, ValidGapFreezesThePartialSums) {
  const codes h = {1000, 2000};
  filter_bench& b = make(filter_generics(2), coefficient_array(h));
  b.reset();
  b.sample(10000);
  b.d_in.assign(value(0, -15, 20000));
  b.in_valid.assign('0'_sl);
  b.step.settle();
  b.edge();
  EXPECT_EQ(b.out_valid.read(), '0'_sl);
  // The last tap's product now holds 20000*h(0); its partial-sum register still holds 0.
  const fir_reference::value prod =
      fir_reference::requantise(fir_reference::multiply({20000, 1, -15}, {h[0], 1, -15}), 0, -15);
  EXPECT_EQ(b.output(), prod.code);
}

// Only the last tap narrows with the filter's modes; the formats follow the chain.
TEST_F(FirParallelTest, StageBindings) {
  fir_parallel_generics g = filter_generics(4);
  g.round_mode = fixed_pt::round_mode_t::round_nearest;
  g.saturate_mode = fixed_pt::saturate_mode_t::saturate;
  g.has_in_reg = true;
  g.has_out_reg = true;
  filter_bench& b = make(g, coefficient_array({1, 2, 3, 4}));
  const std::vector<fir_stage*>& stages = b.filter.stages();
  ASSERT_EQ(stages.size(), 4u);
  struct expected {
    int in_bits, in_int, out_bits, out_int;
    bool last;
  };
  const expected e[] = {{16, 0, 17, 1, false}, {17, 1, 17, 1, false}, {17, 1, 17, 1, false}, {17, 1, 16, 0, true}};
  for (std::size_t p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    const fir_stage_generics& s = stages[p]->generics();
    EXPECT_EQ(s.nbits_in, e[p].in_bits);
    EXPECT_EQ(s.nbits_in_int, e[p].in_int);
    EXPECT_EQ(s.nbits_out, e[p].out_bits);
    EXPECT_EQ(s.nbits_out_int, e[p].out_int);
    EXPECT_TRUE(s.has_in_reg);
    EXPECT_TRUE(s.has_pipe_reg);
    EXPECT_TRUE(s.has_out_reg);
    EXPECT_EQ(s.fir_mode, fir_stage_pkg::fir_stage_mode_t::transposed);
    EXPECT_EQ(s.round_mode, e[p].last ? fixed_pt::round_mode_t::round_nearest : fixed_pt::round_mode_t::none);
    EXPECT_EQ(s.saturate_mode, e[p].last ? fixed_pt::saturate_mode_t::saturate : fixed_pt::saturate_mode_t::none);
  }
  // The instance tree: the coefficient copies, then the taps in chain order.
  const kernel::instance& uut = *kernel::root()->find_child("uut");
  std::vector<std::string> names;
  for (const auto& child : uut.children()) names.push_back(child->name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"assign_coeffs(0)", "assign_coeffs(1)", "assign_coeffs(2)", "assign_coeffs(3)",
                                      "uut_first_stage", "gen_stages(1)", "gen_stages(2)", "uut_last_stage"}));
  ASSERT_NE(uut.find_child("gen_stages(2)")->find_child("uut_stages"), nullptr);
  // The first tap's y_in tied to the constant zero, and the open out_valid of the others,
  // are signals of their own in the tap.
  EXPECT_EQ(uut.find_child("uut_first_stage")->signals().front()->name(), "y_in");
  EXPECT_EQ(uut.find_child("uut_last_stage")->signals().front()->name(), "out_valid");
}

// Extra rows of h_in are ignored; a change of h_in enters the products at the next edge.
TEST_F(FirParallelTest, CoefficientRows) {
  const codes h = {3000, -7000};
  filter_bench& b = make(filter_generics(2), coefficient_array({3000, -7000, 12345}));
  b.reset();
  const codes s = samples(10, 5);
  for (std::size_t n = 0; n < 5; ++n) {
    b.sample(s[n]);
    EXPECT_EQ(b.output(), model(s, n, h));
  }
  const codes h2 = {-9000, 15000};
  b.h_in.assign(coefficient_array(h2));
  b.step.settle();
  b.sample(s[5]);
  // The last tap's new product with h2(0); the first tap's sum still carries the old h(1).
  const fir_reference::value first = fir_reference::tap({0, 0, -15}, {s[4], 0, -15}, {h[1], 1, -15}, 0, -15, 1, -15);
  const fir_reference::value x5 = fir_reference::requantise({s[5], 0, -15}, 1, -15);
  EXPECT_EQ(b.output(), fir_reference::tap(first, x5, {h2[0], 1, -15}, 1, -15, 0, -15).code);
  for (std::size_t n = 6; n < 10; ++n) {
    b.sample(s[n]);
    EXPECT_EQ(b.output(), model(s, n, h2));
  }
}

// Elaboration set the out ports to 'U'; the reset edge defines them.
TEST_F(FirParallelTest, OutputsUndefinedUntilReset) {
  filter_bench& b = make(filter_generics(3), coefficient_array({1, 2, 3}));
  EXPECT_EQ(b.out_valid.read(), 'U'_sl);
  EXPECT_EQ(b.d_out.read().image(), std::string(16, 'U'));
  b.step.settle();
  EXPECT_FALSE(b.d_out.read().all_binary());
  b.reset();
  EXPECT_EQ(b.out_valid.read(), '0'_sl);
  EXPECT_EQ(b.output(), 0);
}

class FirParallelDeathTest : public FirParallelTest {};

TEST_F(FirParallelDeathTest, TooFewTapsStopTheElaboration) {
  const std::string prefix = "^tb_fir_parallel:error: bound check failure at ../../../src/fir_parallel:";
  EXPECT_EXIT(make(filter_generics(0), coefficient_array({1, 2})), testing::ExitedWithCode(1), prefix + "139\n$");
  EXPECT_EXIT(make(filter_generics(-3), coefficient_array({1, 2})), testing::ExitedWithCode(1), prefix + "139\n$");
  EXPECT_EXIT(make(filter_generics(1), coefficient_array({1, 2})), testing::ExitedWithCode(1), prefix + "141\n$");
}

TEST_F(FirParallelDeathTest, CoefficientRowOfTheWrongLengthStopsAtTimeZero) {
  EXPECT_EXIT(
      {
        filter_bench& b = make(filter_generics(2), coefficient_array({1, 2}, 0, -15));
        b.step.settle();
      },
      testing::ExitedWithCode(1),
      "^tb_fir_parallel:error: bound check failure at ../../../src/fir_parallel:112\n"
      "tb_fir_parallel:error: simulation failed\n$");
}

// A coefficient array with fewer rows than taps stops in the row conversion at time 0.
TEST_F(FirParallelDeathTest, MissingCoefficientRowStopsAtTimeZero) {
  EXPECT_EXIT(
      {
        filter_bench& b = make(filter_generics(3), coefficient_array({1, 2}));
        b.step.settle();
      },
      testing::ExitedWithCode(1),
      "^tb_fir_parallel:error: bound check failure at ../../../lib/src/fixed_pt/fixed_pt_body:739\n"
      "tb_fir_parallel:error: simulation failed\n$");
}

TEST_F(FirParallelDeathTest, BindingTwiceIsAProgramError) {
  EXPECT_EXIT(
      {
        filter_bench& b = make(filter_generics(3), coefficient_array({1, 2, 3}));
        b.filter.bind();
      },
      testing::ExitedWithCode(1),
      "^tb_fir_parallel:error: block already configured at ../../../src/fir_parallel:110\n$");
}

}  // namespace
