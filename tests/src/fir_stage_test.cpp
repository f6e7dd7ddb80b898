// The FIR stage on its own: each register configuration's latency in edges and delta cycles,
// reset, weak values on srst and in_valid, the formats of the first and last taps, undefined
// inputs.
#include "fir_stage.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>

#include "design_harness.hpp"

namespace {

using fixed_pt::sfixed_t;
using harness::event;
using harness::value;
using std_logic_1164::operator""_sl;
using std_logic_1164::std_ulogic;

struct format {
  int high;
  int low;
};

// A stage with signals of its own on every port; the test drives the inputs and steps.
class stage_bench : public harness::clocked_bench {
public:
  // The out ports get the stage's output format unless out_fmt says otherwise.
  stage_bench(kernel::instance& inst, const fir_stage_generics& g, format x_fmt, format y_fmt, format h_fmt,
              std::optional<format> out_fmt = std::nullopt)
      : clocked_bench(inst),
        in_valid(inst, "in_valid", '0'_sl),
        x_in(inst, "x_in", value(x_fmt.high, x_fmt.low, 0)),
        y_in(inst, "y_in", value(y_fmt.high, y_fmt.low, 0)),
        h_in(inst, "h_in", value(h_fmt.high, h_fmt.low, 0)),
        out_valid(inst, "out_valid", '0'_sl),
        x_out(inst, "x_out", out_value(g, out_fmt)),
        y_out(inst, "y_out", out_value(g, out_fmt)),
        stage(kernel::make_unit<fir_stage>(
            inst.add_child("uut", "fir_stage"), g,
            fir_stage_ports{srst, clk, in_valid, x_in, y_in, h_in, out_valid, x_out, y_out})) {
    step.watch(x_in);
    step.watch(x_out);
    step.watch(y_out);
    step.watch(out_valid);
    step.watch(clk);
  }

  static sfixed_t out_value(const fir_stage_generics& g, std::optional<format> f) {
    if (f) return value(f->high, f->low, 0);
    return value(g.nbits_out_int, g.nbits_out_int - g.nbits_out + 1, 0);
  }

  kernel::signal<std_ulogic> in_valid;
  kernel::signal<sfixed_t> x_in, y_in, h_in;
  kernel::signal<std_ulogic> out_valid;
  kernel::signal<sfixed_t> x_out, y_out;
  fir_stage& stage;
};

fir_stage_generics middle_generics(bool in_reg, bool pipe_reg) {
  fir_stage_generics g;
  g.nbits_in = 17;
  g.nbits_in_int = 1;
  g.nbits_out = 17;
  g.nbits_out_int = 1;
  g.has_in_reg = in_reg;
  g.has_pipe_reg = pipe_reg;
  return g;
}

constexpr format stage_fmt{1, -15};
constexpr format io_fmt{0, -15};

class FirStageTest : public testing::Test {
protected:
  void TearDown() override { kernel::reset(); }
  stage_bench& make(const fir_stage_generics& g, format x = stage_fmt, format y = stage_fmt, format h = stage_fmt) {
    kernel::instance& top = kernel::create_root("stage_bench", "stage_bench");
    stage_bench& b = kernel::make_unit<stage_bench>(top, g, x, y, h);
    b.step.settle();  // the initialisation phase
    return b;
  }
};

std::vector<event> only(const std::vector<event>& events, const std::string& name) {
  std::vector<event> r;
  for (const event& e : events)
    if (e.signal == name) r.push_back(e);
  return r;
}

// Codes in the stage format (1 downto -15).
constexpr std::int64_t X = 8192;   // 0.25
constexpr std::int64_t H = 16384;  // 0.5
constexpr std::int64_t S = 1000;
constexpr std::int64_t XH = 4096;  // 0.125

struct latency_case {
  const char* name;
  bool in_reg, pipe_reg, out_reg;
  fir_stage_pkg::fir_stage_mode_t mode;
  // y_out and out_valid events of: the step that presents the sample, edge 1, edge 2.
  std::vector<event> present, edge1, edge2;
};

void PrintTo(const latency_case& c, std::ostream* os) { *os << c.name; }

const std::string sum_xh = std::to_string(XH);
const std::string sum_s = std::to_string(S);
const std::string sum_s_xh = std::to_string(S + XH);

const latency_case latency_cases[] = {
    // No registers: the product reaches y_out 3 deltas after x_in (at delta 1) changes.
    {"none",
     false,
     false,
     false,
     fir_stage_pkg::fir_stage_mode_t::transposed,
     {{"y_out", 4, sum_xh}, {"out_valid", 4, "1"}},
     {{"y_out", 3, sum_s_xh}},
     {}},
    // Pipeline register: one edge; prod and yin change together, y_out one delta later.
    {"pipe",
     false,
     true,
     false,
     fir_stage_pkg::fir_stage_mode_t::transposed,
     {},
     {{"y_out", 3, sum_s_xh}, {"out_valid", 3, "1"}},
     {}},
    // Input registers: one edge; for one delta y_out shows the new yin plus the old product.
    {"in",
     true,
     false,
     false,
     fir_stage_pkg::fir_stage_mode_t::transposed,
     {},
     {{"y_out", 3, sum_s}, {"y_out", 4, sum_s_xh}, {"out_valid", 4, "1"}},
     {}},
    // Both: two edges.
    {"in+pipe",
     true,
     true,
     false,
     fir_stage_pkg::fir_stage_mode_t::transposed,
     {},
     {{"y_out", 3, sum_s}},
     {{"y_out", 3, sum_s_xh}, {"out_valid", 3, "1"}}},
    // has_out_reg and fir_mode change nothing.
    {"pipe, out_reg, systolic",
     false,
     true,
     true,
     fir_stage_pkg::fir_stage_mode_t::systolic,
     {},
     {{"y_out", 3, sum_s_xh}, {"out_valid", 3, "1"}},
     {}},
    {"none, out_reg, systolic",
     false,
     false,
     true,
     fir_stage_pkg::fir_stage_mode_t::systolic,
     {{"y_out", 4, sum_xh}, {"out_valid", 4, "1"}},
     {{"y_out", 3, sum_s_xh}},
     {}},
};

class FirStageLatency : public FirStageTest, public testing::WithParamInterface<latency_case> {};

std::vector<event> outputs(const std::vector<event>& events) {
  std::vector<event> r;
  for (const event& e : events)
    if (e.signal == "y_out" || e.signal == "out_valid") r.push_back(e);
  return r;
}

TEST_P(FirStageLatency, SampleToSum) {
  const latency_case& c = GetParam();
  fir_stage_generics g = middle_generics(c.in_reg, c.pipe_reg);
  g.has_out_reg = c.out_reg;
  g.fir_mode = c.mode;
  stage_bench& b = make(g);
  b.h_in.assign(value(1, -15, H));
  b.reset();
  ASSERT_EQ(harness::show(b.y_out.read()), "0");
  ASSERT_EQ(b.out_valid.read(), '0'_sl);

  b.x_in.assign(value(1, -15, X));
  b.y_in.assign(value(1, -15, S));
  b.in_valid.assign('1'_sl);
  b.step.settle();
  // The sample is passed on one delta after it arrives, never registered.
  EXPECT_EQ(only(b.step.events(), "x_in"), (std::vector<event>{{"x_in", 1, std::to_string(X)}}));
  EXPECT_EQ(only(b.step.events(), "x_out"), (std::vector<event>{{"x_out", 2, std::to_string(X)}}));
  EXPECT_EQ(outputs(b.step.events()), c.present);
  EXPECT_EQ(outputs(b.edge()), c.edge1);
  EXPECT_EQ(outputs(b.edge()), c.edge2);
  EXPECT_EQ(outputs(b.edge()), std::vector<event>{});
}

INSTANTIATE_TEST_SUITE_P(Configurations, FirStageLatency, testing::ValuesIn(latency_cases),
                         [](const testing::TestParamInfo<latency_case>& param_info) {
                           std::string n;
                           for (const char* p = param_info.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
                           return n;
                         });

// Inputs changed while the clock is high wait for the next rising edge: the input registers
// and the partial-sum register take them only there, never while the clock stays high.
struct held_case {
  const char* name;
  bool pipe_reg;
  // y_out and out_valid events of the two rising edges after the sample arrived, and of the
  // two after in_valid fell.
  std::vector<event> load1, load2, unload1, unload2;
};

void PrintTo(const held_case& c, std::ostream* os) { *os << c.name; }

const held_case held_cases[] = {
    {"in", false, {{"y_out", 3, sum_s}, {"y_out", 4, sum_s_xh}, {"out_valid", 4, "1"}}, {}, {{"out_valid", 4, "0"}}, {}},
    {"in+pipe",
     true,
     {{"y_out", 3, sum_s}},
     {{"y_out", 3, sum_s_xh}, {"out_valid", 3, "1"}},
     {},
     {{"out_valid", 3, "0"}}},
};

class FirStageInputsWhileClockHigh : public FirStageTest, public testing::WithParamInterface<held_case> {};

TEST_P(FirStageInputsWhileClockHigh, WaitForTheNextRisingEdge) {
  const held_case& c = GetParam();
  stage_bench& b = make(middle_generics(true, c.pipe_reg));
  b.h_in.assign(value(1, -15, H));
  b.reset();
  // Changes the inputs after the rising edge, then lets the clock fall: nothing registered
  // may move, while x_out, never registered, follows the sample at once.
  const auto change_while_high = [&b](std::int64_t x, std::int64_t y, std_ulogic valid) {
    b.clk.assign('1'_sl);
    b.step.settle();
    b.x_in.assign(value(1, -15, x));
    b.y_in.assign(value(1, -15, y));
    b.in_valid.assign(valid);
    b.step.settle();
    EXPECT_EQ(outputs(b.step.events()), std::vector<event>{});
    EXPECT_EQ(only(b.step.events(), "x_out"), (std::vector<event>{{"x_out", 2, std::to_string(x)}}));
    b.clk.assign('0'_sl);
    b.step.settle();
    EXPECT_EQ(outputs(b.step.events()), std::vector<event>{});
  };

  change_while_high(X, S, '1'_sl);
  EXPECT_EQ(outputs(b.edge()), c.load1);
  EXPECT_EQ(outputs(b.edge()), c.load2);

  change_while_high(-X, 2 * S, '0'_sl);
  EXPECT_EQ(outputs(b.edge()), c.unload1);
  EXPECT_EQ(outputs(b.edge()), c.unload2);
  EXPECT_EQ(harness::show(b.y_out.read()), sum_s_xh);  // the sum held without a valid sample
}

INSTANTIATE_TEST_SUITE_P(InputRegisters, FirStageInputsWhileClockHigh, testing::ValuesIn(held_cases),
                         [](const testing::TestParamInfo<held_case>& param_info) {
                           std::string n;
                           for (const char* p = param_info.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
                           return n;
                         });

// Loads the pipeline-register stage with sum S + X*H and out_valid '1'.
stage_bench& loaded_pipe_stage(stage_bench& b) {
  b.h_in.assign(value(1, -15, H));
  b.reset();
  b.x_in.assign(value(1, -15, X));
  b.y_in.assign(value(1, -15, S));
  b.in_valid.assign('1'_sl);
  b.step.settle();
  b.edge();
  EXPECT_EQ(harness::show(b.y_out.read()), sum_s_xh);
  return b;
}

// Reset wins over in_valid; y_out and out_valid follow two deltas after the edge's registers.
TEST_F(FirStageTest, ResetClearsTheRegistersThatExist) {
  stage_bench& b = loaded_pipe_stage(make(middle_generics(false, true)));
  b.srst.assign('1'_sl);
  b.step.settle();
  EXPECT_EQ(outputs(b.edge()), (std::vector<event>{{"y_out", 3, "0"}, {"out_valid", 3, "0"}}));
  // Out of reset the product register loads the unchanged sample again at the next edge.
  b.srst.assign('0'_sl);
  b.step.settle();
  EXPECT_EQ(outputs(b.edge()), (std::vector<event>{{"y_out", 3, sum_s_xh}, {"out_valid", 3, "1"}}));
}

// 'H' is not '1': srst = 'H' does not reset, in_valid = 'H' does not load the partial sum but
// is passed on as the valid flag.
TEST_F(FirStageTest, WeakHighIsNotOne) {
  stage_bench& b = loaded_pipe_stage(make(middle_generics(false, true)));
  b.srst.assign('H'_sl);
  b.y_in.assign(value(1, -15, 2 * S));
  b.step.settle();
  EXPECT_EQ(outputs(b.edge()), (std::vector<event>{{"y_out", 3, std::to_string(2 * S + XH)}}));

  b.srst.assign('0'_sl);
  b.in_valid.assign('H'_sl);
  b.y_in.assign(value(1, -15, 3 * S));
  b.step.settle();
  EXPECT_EQ(outputs(b.edge()), (std::vector<event>{{"out_valid", 3, "H"}}));  // the sum holds
}

TEST_F(FirStageTest, WeakHighValidDoesNotLoadTheInputRegisters) {
  stage_bench& b = make(middle_generics(true, false));
  b.h_in.assign(value(1, -15, H));
  b.reset();
  b.x_in.assign(value(1, -15, X));
  b.in_valid.assign('H'_sl);
  b.step.settle();
  // valid takes 'H' and passes it on; xin, hin and yin keep their reset zeros.
  EXPECT_EQ(outputs(b.edge()), (std::vector<event>{{"out_valid", 4, "H"}}));
  EXPECT_EQ(harness::show(b.y_out.read()), "0");
}

// Without a valid input the product register still loads at every edge; the sum holds.
TEST_F(FirStageTest, ProductRegisterIgnoresValid) {
  stage_bench& b = loaded_pipe_stage(make(middle_generics(false, true)));
  b.in_valid.assign('0'_sl);
  b.x_in.assign(value(1, -15, -X));
  b.y_in.assign(value(1, -15, 5 * S));
  b.step.settle();
  EXPECT_EQ(outputs(b.edge()), (std::vector<event>{{"y_out", 3, std::to_string(S - XH)}, {"out_valid", 3, "0"}}));
}

// Without input registers a new coefficient enters the product without a clock; with the
// pipeline register it reaches y_out at the next edge.
TEST_F(FirStageTest, CoefficientChangeEntersAtTheNextEdge) {
  stage_bench& b = loaded_pipe_stage(make(middle_generics(false, true)));
  b.h_in.assign(value(1, -15, -H));
  b.step.settle();
  EXPECT_EQ(outputs(b.step.events()), std::vector<event>{});
  EXPECT_EQ(outputs(b.edge()), (std::vector<event>{{"y_out", 3, std::to_string(S - XH)}}));
}

struct format_case {
  const char* name;
  int in_bits, in_int, out_bits, out_int;
  format x, y, h;
  std::int64_t x_code, y_code, h_code;
  fixed_pt::round_mode_t rnd;
  fixed_pt::saturate_mode_t sat;
};

// The first, middle and last taps' formats; the reference model gives the expected codes.
const format_case format_cases[] = {
    // First tap: (16, 0) in, (17, 1) out; the sample is sign-extended, the coefficient
    // narrowed to (0 downto -15), the zero partial sum in the input format.
    {"first_negative_full_scale", 16, 0, 17, 1, io_fmt, io_fmt, stage_fmt, -32768, 0, 16384,
     fixed_pt::round_mode_t::none, fixed_pt::saturate_mode_t::none},
    {"first_truncates_toward_zero", 16, 0, 17, 1, io_fmt, io_fmt, stage_fmt, -3, 0, 3, fixed_pt::round_mode_t::none,
     fixed_pt::saturate_mode_t::none},
    // Middle tap: (17, 1) throughout; the sum (2 downto -15) keeps its sign and 16 bits.
    {"middle_sum_above_two", 17, 1, 17, 1, stage_fmt, stage_fmt, stage_fmt, 60000, 50000, 40000,
     fixed_pt::round_mode_t::none, fixed_pt::saturate_mode_t::none},
    {"middle_negative_product", 17, 1, 17, 1, stage_fmt, stage_fmt, stage_fmt, -12345, 777, 23456,
     fixed_pt::round_mode_t::none, fixed_pt::saturate_mode_t::none},
    // Last tap: (17, 1) in, (16, 0) out; 1.25 passes on as 0.25, the sum 1.5 + 0.75 wraps.
    {"last_narrows_sample_and_sum", 17, 1, 16, 0, stage_fmt, stage_fmt, stage_fmt, 40960, 49152, 24576,
     fixed_pt::round_mode_t::none, fixed_pt::saturate_mode_t::none},
    {"last_negative_sum", 17, 1, 16, 0, stage_fmt, stage_fmt, stage_fmt, -20000, -40000, 30000,
     fixed_pt::round_mode_t::none, fixed_pt::saturate_mode_t::none},
};

void PrintTo(const format_case& c, std::ostream* os) { *os << c.name; }

class FirStageFormats : public FirStageTest, public testing::WithParamInterface<format_case> {};

TEST_P(FirStageFormats, SampleAndSumMatchTheIntegerModel) {
  const format_case& c = GetParam();
  fir_stage_generics g;
  g.nbits_in = c.in_bits;
  g.nbits_in_int = c.in_int;
  g.nbits_out = c.out_bits;
  g.nbits_out_int = c.out_int;
  g.has_pipe_reg = true;
  g.round_mode = c.rnd;
  g.saturate_mode = c.sat;
  stage_bench& b = make(g, c.x, c.y, c.h);
  b.reset();
  b.x_in.assign(value(c.x.high, c.x.low, c.x_code));
  b.y_in.assign(value(c.y.high, c.y.low, c.y_code));
  b.h_in.assign(value(c.h.high, c.h.low, c.h_code));
  b.in_valid.assign('1'_sl);
  b.step.settle();
  b.edge();

  using fir_reference::requantise;
  const int in_low = c.in_int - c.in_bits + 1, out_low = c.out_int - c.out_bits + 1;
  const fir_reference::value x{c.x_code, c.x.high, c.x.low}, y{c.y_code, c.y.high, c.y.low},
      h{c.h_code, c.h.high, c.h.low};
  EXPECT_EQ(harness::show(b.x_out.read()), std::to_string(requantise(x, c.out_int, out_low).code));
  EXPECT_EQ(harness::show(b.y_out.read()),
            std::to_string(fir_reference::tap(y, x, h, c.in_int, in_low, c.out_int, out_low).code));
  EXPECT_EQ(b.y_out.read().left(), c.out_int);
  EXPECT_EQ(b.y_out.read().right(), out_low);
}

INSTANTIATE_TEST_SUITE_P(Taps, FirStageFormats, testing::ValuesIn(format_cases),
                         [](const testing::TestParamInfo<format_case>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The stage's own modes narrow only its output sum: 1.5 saturates to the largest (16, 0)
// value, while with none and none it keeps its sign and fraction bits (0.5).
TEST_F(FirStageTest, OutputModesActOnTheSumOnly) {
  for (const auto sat : {fixed_pt::saturate_mode_t::none, fixed_pt::saturate_mode_t::saturate}) {
    fir_stage_generics g = middle_generics(false, true);
    g.nbits_out = 16;
    g.nbits_out_int = 0;
    g.round_mode = fixed_pt::round_mode_t::round_nearest;
    g.saturate_mode = sat;
    stage_bench& b = make(g);
    b.reset();
    b.y_in.assign(value(1, -15, 49152));  // 1.5
    b.x_in.assign(value(1, -15, 40960));  // 1.25: passed on as 0.25 in both modes
    b.in_valid.assign('1'_sl);
    b.step.settle();
    b.edge();
    EXPECT_EQ(harness::show(b.x_out.read()), "8192");
    EXPECT_EQ(harness::show(b.y_out.read()), sat == fixed_pt::saturate_mode_t::saturate ? "32767" : "16384");
    kernel::reset();
  }
}

// Before the reset edge everything derived from the undefined registers is undefined; the
// reset edge defines the sum and the valid flag.
TEST_F(FirStageTest, UndefinedUntilTheResetEdge) {
  fir_stage_generics g = middle_generics(false, true);
  kernel::instance& top = kernel::create_root("stage_bench", "stage_bench");
  stage_bench& b = kernel::make_unit<stage_bench>(top, g, stage_fmt, stage_fmt, stage_fmt);
  // Elaboration set the out ports to 'U', whatever their declared values.
  EXPECT_EQ(b.out_valid.read(), 'U'_sl);
  EXPECT_EQ(b.y_out.read().image(), std::string(17, 'U'));
  b.x_in.assign(sfixed_t(1, std_logic_1164::direction::downto, -15, std_ulogic::U));
  b.step.settle();
  EXPECT_EQ(b.y_out.read().image(), std::string(17, 'X'));
  EXPECT_EQ(b.x_out.read().image(), std::string(17, 'U'));  // moved, not computed
  b.srst.assign('1'_sl);
  b.step.settle();
  b.edge();
  EXPECT_EQ(harness::show(b.y_out.read()), "0");
  EXPECT_EQ(b.out_valid.read(), '0'_sl);
  // Out of reset an undefined sample makes the registered product undefined again.
  b.srst.assign('0'_sl);
  b.step.settle();
  b.edge();
  EXPECT_EQ(b.y_out.read().image(), std::string(17, 'X'));
}

// x_out and y_out must have nbits_out elements; another length stops the run at the first
// assignment.
TEST_F(FirStageTest, OutputPortOfTheWrongLengthStops) {
  EXPECT_EXIT(
      {
        fir_stage_generics g = middle_generics(false, true);
        kernel::instance& top = kernel::create_root("stage_bench", "stage_bench");
        stage_bench& b = kernel::make_unit<stage_bench>(top, g, stage_fmt, stage_fmt, stage_fmt, format{0, -15});
        b.step.settle();
      },
      testing::ExitedWithCode(1), "length mismatch in assignment to signal /stage_bench:x_out");
}

}  // namespace
