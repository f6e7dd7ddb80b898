// The command line: times, levels, counts and flags, and the errors for everything else.
#include "kernel/options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kernel::time_fs;

struct time_case {
  const char* text;
  std::optional<time_fs> value;
};

void PrintTo(const time_case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseTimeTest : public ::testing::TestWithParam<time_case> {};

TEST_P(ParseTimeTest, IntegerAndUnit) {
  const time_case c = GetParam();
  EXPECT_EQ(kernel::parse_time(c.text), c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseTimeTest,
                         ::testing::Values(time_case{"0fs", 0}, time_case{"17fs", 17}, time_case{"3ps", 3000},
                                           time_case{"100ns", 100000000}, time_case{"100 ns", 100000000},
                                           time_case{"2us", 2000000000}, time_case{"5ms", 5000000000000},
                                           time_case{"1sec", 1000000000000000}, time_case{"9223sec", 9223000000000000000},
                                           time_case{"9224sec", std::nullopt},  // beyond 64-bit femtoseconds
                                           time_case{"10", std::nullopt}, time_case{"ns", std::nullopt},
                                           time_case{"-5ns", std::nullopt}, time_case{"5s", std::nullopt},
                                           time_case{"5 NS", std::nullopt}, time_case{"1.5ns", std::nullopt},
                                           time_case{"5nss", std::nullopt}, time_case{"", std::nullopt},
                                           time_case{"99999999999999999999999fs", std::nullopt}));

kernel::options parse_ok(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  kernel::options o;
  std::string error;
  EXPECT_TRUE(kernel::parse_options(static_cast<int>(args.size()), args.data(), o, error)) << error;
  return o;
}

TEST(ParseOptions, DefaultsWithoutArguments) {
  const kernel::options o = parse_ok({});
  EXPECT_FALSE(o.stop_time.has_value());
  EXPECT_EQ(o.stop_level, report::stop_level::failure);
  EXPECT_EQ(o.max_deltas, 5000u);
  EXPECT_FALSE(o.expect_failure || o.elab_only || o.help);
}

TEST(ParseOptions, EveryOptionTogether) {
  const kernel::options o = parse_ok(
      {"--stop-time=1us", "--stop-level=error", "--max-deltas=12", "--expect-failure", "--elab-only", "--help"});
  EXPECT_EQ(o.stop_time, 1000000000);
  EXPECT_EQ(o.stop_level, report::stop_level::error);
  EXPECT_EQ(o.max_deltas, 12u);
  EXPECT_TRUE(o.expect_failure && o.elab_only && o.help);
}

TEST(ParseOptions, StopLevels) {
  const std::pair<const char*, report::stop_level> levels[] = {{"--stop-level=note", report::stop_level::note},
                                                               {"--stop-level=warning", report::stop_level::warning},
                                                               {"--stop-level=error", report::stop_level::error},
                                                               {"--stop-level=failure", report::stop_level::failure},
                                                               {"--stop-level=none", report::stop_level::none}};
  for (const auto& [arg, level] : levels) EXPECT_EQ(parse_ok({arg}).stop_level, level) << arg;
}

struct bad_case {
  const char* arg;
  const char* error;
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.arg; }

class BadOptionTest : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadOptionTest, IsRejectedWithAMessageNamingIt) {
  const bad_case c = GetParam();
  const char* argv[] = {"prog", "--elab-only", c.arg};
  kernel::options o;
  std::string error;
  EXPECT_FALSE(kernel::parse_options(3, argv, o, error));
  EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptionTest,
    ::testing::Values(bad_case{"--frobnicate", "unknown option '--frobnicate'"}, bad_case{"-x", "unknown option '-x'"},
                      bad_case{"wav_in.dat", "unexpected argument 'wav_in.dat'"},
                      bad_case{"--stop-time", "option '--stop-time' needs a value"},
                      bad_case{"--stop-time=10", "invalid value '10' for option '--stop-time'"},
                      bad_case{"--stop-time=", "invalid value '' for option '--stop-time'"},
                      bad_case{"--stop-level=fatal", "invalid value 'fatal' for option '--stop-level'"},
                      bad_case{"--stop-level=ERROR", "invalid value 'ERROR' for option '--stop-level'"},
                      bad_case{"--max-deltas=0", "invalid value '0' for option '--max-deltas'"},
                      bad_case{"--max-deltas=-3", "invalid value '-3' for option '--max-deltas'"},
                      bad_case{"--max-deltas=12x", "invalid value '12x' for option '--max-deltas'"},
                      bad_case{"--help=yes", "option '--help' takes no value"},
                      bad_case{"--stop-time-100ns", "unknown option '--stop-time-100ns'"}));

TEST(ProgramBasename, DropsTheDirectory) {
  EXPECT_EQ(kernel::program_basename("/usr/local/bin/tb_fir_parallel"), "tb_fir_parallel");
  EXPECT_EQ(kernel::program_basename("./tb"), "tb");
  EXPECT_EQ(kernel::program_basename("tb"), "tb");
}

}  // namespace
