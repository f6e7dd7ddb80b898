// The statistics display: the counters of known small runs of the kernel's test design and
// of the testbench, the wall-clock lines, and the display options on the command line.
#include <cctype>

#include "kernel/options.hpp"
#include "kernel/run_stats.hpp"
#include "observe_support.hpp"

namespace {


// The "  <name>: <value>" lines of the display, by name.
std::map<std::string, std::string> statistics_lines(const std::string& err) {
  std::map<std::string, std::string> found;
  // Lines before the heading are skipped, so other messages on stderr that happen to have the same
  // shape are not taken for counters.
  bool inside = false;
  for (const std::string& l : e2e::split_lines(err)) {
    if (l == "statistics:") {
      inside = true;
      continue;
    }
    const std::size_t colon = l.find(": ");
    // For "  time steps: 5" the colon is at index 12, which gives the name "time steps" from index
    // 2 with length 10, and the value "5" from index 14. The two leading spaces put the colon at
    // index 2 or later, so colon - 2 cannot wrap.
    if (inside && l.rfind("  ", 0) == 0 && colon != std::string::npos)
      found[l.substr(2, colon - 2)] = l.substr(colon + 2);
  }
  return found;
}

// "<digits>.<six digits> s".
bool is_seconds(const std::string& text) {
  // In "0.001234 s" the point is at 1 and the size is 10: the point, six digits and " s" make the
  // 9 characters after the whole part. The size is tested before substr, which would throw if it
  // started past the end. A point at 0 is refused separately because digits accepts an empty
  // range.
  const std::size_t point = text.find('.');
  if (point == 0 || point == std::string::npos || text.size() != point + 9 || text.substr(point + 7) != " s")
    return false;
  const auto digits = [&](std::size_t from, std::size_t to) {
    // The range excludes to. The cast is needed because isdigit is undefined for a negative char.
    for (std::size_t k = from; k < to; ++k)
      if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    return true;
  };
  return digits(0, point) && digits(point + 1, point + 7);
}

// Runs the kernel's test design binary with the design named in the environment. The variable is
// set before the child starts and removed afterwards, so that it does not reach programs started
// by later tests.
e2e::run_result run_kernel_design(const std::string& design, const std::vector<std::string>& args) {
  test_support::scratch_dir dir;
  ::setenv("KERNEL_TEST_DESIGN", design.c_str(), 1);
  e2e::run_result r = e2e::run_in(dir.path(), observe_test::kernel_design_binary, args);
  ::unsetenv("KERNEL_TEST_DESIGN");
  return r;
}

struct counts_case {
  // Also becomes the last part of the test name, so it must be unique and made of letters, digits
  // and underscores.
  const char* name;
  const char* design;
  std::vector<std::string> args;
  // Display lines that must appear with exactly these values. Lines not listed are not checked.
  std::map<std::string, std::string> expected;
};

void PrintTo(const counts_case& c, std::ostream* os) { *os << c.name; }

class StatisticsCounts : public ::testing::TestWithParam<counts_case> {};

// The clock design toggles clk every 5 ns from time 0: one delta cycle per toggle, and a
// time-out cycle at each later 5 ns step.
INSTANTIATE_TEST_SUITE_P(
    KernelDesign, StatisticsCounts,
    ::testing::Values(counts_case{"clock_to_20ns",
                                  "clock",
                                  {"--stats", "--stop-time=20ns"},
                                  {{"simulated up to", "20ns"},
                                   {"time steps", "5"},
                                   {"delta cycles", "5"},
                                   {"simulation cycles", "9"},
                                   {"process runs", "5"},
                                   {"signal updates", "5"},
                                   {"events", "5"}}},
                      counts_case{"quiet_after_initialisation",
                                  "quiet",
                                  {"--stats"},
                                  {{"simulated up to", "0ms"},
                                   {"time steps", "1"},
                                   {"delta cycles", "0"},
                                   {"simulation cycles", "0"},
                                   {"process runs", "1"},
                                   {"signal updates", "0"},
                                   {"events", "0"}}},
                      counts_case{"elaboration_only",
                                  "clock",
                                  {"--stats", "--elab-only"},
                                  {{"time steps", "0"}, {"delta cycles", "0"}, {"process runs", "0"}, {"events", "0"}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// In clock_to_20ns the clock toggles at 0, 5, 10, 15 and 20 ns, which makes 5 delta cycles. The 4
// later steps each add a time-out cycle, so there are 9 simulation cycles. The 5 process runs are
// the initialisation and the 4 resumptions.
TEST_P(StatisticsCounts, MatchTheRun) {
  const counts_case& c = GetParam();
  const e2e::run_result r = run_kernel_design(c.design, c.args);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const auto lines = statistics_lines(r.err);
  for (const auto& [name, value] : c.expected) {
    // This has to be an ASSERT: at() below throws for a name that is not in the map.
    ASSERT_TRUE(lines.count(name)) << name << "\n" << r.err;
    EXPECT_EQ(lines.at(name), value) << name;
  }
}

TEST(Statistics, WallClockTimesAndTheFiltersTimeSteps) {
  // An empty input up to 100 ns: the clock makes a step every 5 ns; the testbench's own
  // time-outs (40 and 60 ns) fall on clock steps.
  const observe_test::tb_run run({}, {"--stats", "--stop-time=100ns"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.err;
  const auto lines = statistics_lines(run.result.err);
  // Steps at 0, 5, ..., 100 ns make 100 / 5 + 1 = 21, with both time 0 and the stop time counted.
  EXPECT_EQ(lines.at("time steps"), "21");
  EXPECT_EQ(lines.at("simulated up to"), "100ns");
  // Wall-clock times differ from run to run, so only their format is checked.
  EXPECT_TRUE(is_seconds(lines.at("elaboration time"))) << lines.at("elaboration time");
  EXPECT_TRUE(is_seconds(lines.at("simulation time"))) << lines.at("simulation time");
  EXPECT_EQ(run.result.out, "");  // the display goes to stderr
}

TEST(Statistics, AlsoAtAFatalEnd) {
  // "Test finished" at 260 ns ends the run under --stop-level=error; the display follows the
  // fatal lines.
  const observe_test::tb_run run({}, {"--stats", "--stop-level=error"});
  EXPECT_EQ(run.result.exit_status, 1);
  const auto lines = statistics_lines(run.result.err);
  EXPECT_EQ(lines.at("simulated up to"), "260ns");
  // If the error line were missing, find would give npos, the largest value, and the comparison
  // would fail. The lookup above has already shown that the statistics heading is there.
  EXPECT_LT(run.result.err.find("tb_fir_parallel:error: simulation failed"), run.result.err.find("statistics:"));
}

TEST(Statistics, NothingWithoutTheOption) {
  const observe_test::tb_run run({}, {"--stop-time=100ns"});
  ASSERT_EQ(run.result.exit_status, 0);
  // The stop at 100 ns comes before the testbench's "Test finished" report at 260 ns, so stderr
  // stays empty too.
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.out, "");
}

TEST(TimeSteps, CountTheInitialisationAsTheFirst) {
  kernel::statistics s;
  // The flag tells whether the initialisation has run. Without it there is no step at all, as in a
  // run that only elaborates.
  EXPECT_EQ(kernel::time_steps(s, false), 0u);
  EXPECT_EQ(kernel::time_steps(s, true), 1u);
  s.cycles = 9;
  s.delta_cycles = 5;
  // Of the 9 cycles 5 are deltas, so 4 advanced the time; with the initialisation that makes 5,
  // the figures of clock_to_20ns.
  EXPECT_EQ(kernel::time_steps(s, true), 5u);
}

TEST(DisplayOptions, AreDecoded) {
  const char* argv[] = {"p", "--vcd=out/w.vcd", "--hierarchy", "--trace-signals", "--trace-processes", "--stats"};
  kernel::options o;
  std::string error;
  // The count includes the program name and must follow the length of argv.
  ASSERT_TRUE(kernel::parse_options(6, argv, o, error)) << error;
  EXPECT_EQ(o.vcd_file, "out/w.vcd");
  EXPECT_TRUE(o.hierarchy && o.trace_signals && o.trace_processes && o.stats);

  kernel::options none;
  const char* plain[] = {"p"};
  ASSERT_TRUE(kernel::parse_options(1, plain, none, error));
  // vcd_file is tested for presence, not for its text.
  EXPECT_FALSE(none.vcd_file || none.hierarchy || none.trace_signals || none.trace_processes || none.stats);
}

TEST(DisplayOptions, MalformedOnesAreRejectedWithTheirName) {
  // --trace begins two options and so names neither. --trace-processes= is refused although
  // nothing follows the sign: an empty value still counts as a value for a flag.
  const struct {
    const char* arg;
    const char* error;
  } cases[] = {
      {"--vcd", "option '--vcd' needs a value"},
      {"--vcd=", "invalid value '' for option '--vcd'"},
      {"--hierarchy=1", "option '--hierarchy' takes no value"},
      {"--trace-signals=yes", "option '--trace-signals' takes no value"},
      {"--trace-processes=", "option '--trace-processes' takes no value"},
      {"--stats=on", "option '--stats' takes no value"},
      {"--trace", "unknown option '--trace'"},
  };
  for (const auto& c : cases) {
    const char* argv[] = {"p", c.arg};
    kernel::options o;
    std::string error;
    EXPECT_FALSE(kernel::parse_options(2, argv, o, error)) << c.arg;
    EXPECT_EQ(error, c.error) << c.arg;
  }
}

TEST(DisplayOptions, HelpListsThem) {
  const observe_test::tb_run run({}, {"--help"});
  EXPECT_EQ(run.result.exit_status, 0);
  // Each option is searched for with two spaces before it and one after, so it must stand as an
  // entry of its own; a longer name that merely contains it does not match. The help text is
  // expected on stdout, unlike the statistics.
  for (const char* option : {"--vcd=FILE", "--hierarchy", "--trace-signals", "--trace-processes", "--stats"})
    EXPECT_NE(run.result.out.find("  " + std::string(option) + " "), std::string::npos) << option;
}

}  // namespace
