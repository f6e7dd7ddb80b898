// The command line: times, levels, counts and flags, and the errors for everything else.
#include "kernel/options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kernel::time_fs;

// One text for the time parser and the femtosecond count it must give. An empty value means that
// the text must be refused.
struct time_case {
  const char* text;
  std::optional<time_fs> value;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of time_case. Without it a failing case would be shown as raw bytes.
void PrintTo(const time_case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseTimeTest : public ::testing::TestWithParam<time_case> {};

TEST_P(ParseTimeTest, IntegerAndUnit) {
  const time_case c = GetParam();
  // Two empty optionals compare equal, so this one expectation serves the accepted and the refused
  // texts alike.
  EXPECT_EQ(kernel::parse_time(c.text), c.value) << c.text;
}

// The 9223sec and 9224sec rows sit on either side of the signed 64-bit limit of about 9.2234e18:
// 9223 s is 9.223e18 fs and fits, 9224 s is 9.224e18 fs and does not. The other rows fix that a
// unit is required, that one space may precede it, and that its case matters.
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

// Parses arguments that must be accepted and hands back the options. It uses EXPECT_TRUE because
// the ASSERT macros return without a value and so need a void function; after a failure the caller
// goes on with whatever the parser left in o.
kernel::options parse_ok(std::vector<const char*> args) {
  // The parser expects the layout of main's argv, with the program name at index 0. The vector is
  // taken by value, so inserting here does not touch the caller's list.
  args.insert(args.begin(), "prog");
  kernel::options o;
  std::string error;
  // Unlike main's argv, this array has no null pointer after the last argument, so the count alone
  // marks its end.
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
  // 1 us is 1000000000 fs. An empty optional compares unequal to any number, so a stop time that
  // was not stored fails here without being dereferenced.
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
  // Each level is parsed into a new options object, so no row sees the level of the one before.
  // The failure row equals the default and shows only that the word is accepted.
  for (const auto& [arg, level] : levels) EXPECT_EQ(parse_ok({arg}).stop_level, level) << arg;
}

// One argument that must be refused, with the complete error text; the test compares the whole
// message, not a part of it.
struct bad_case {
  const char* arg;
  const char* error;
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.arg; }

class BadOptionTest : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadOptionTest, IsRejectedWithAMessageNamingIt) {
  const bad_case c = GetParam();
  // A valid flag comes first, so the parser has to get past it and name the later argument in its
  // message.
  const char* argv[] = {"prog", "--elab-only", c.arg};
  kernel::options o;
  std::string error;
  EXPECT_FALSE(kernel::parse_options(3, argv, o, error));
  EXPECT_EQ(error, c.error);
}

// The rows keep apart errors that look alike. A bare --stop-time at the end lacks a value, while
// --stop-time= has an empty one that is invalid. An argument that continues past a full option
// name, as --stop-time-100ns does, is unknown: names may be cut short, not extended.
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

// The forms every long option takes: the value after '=' or as the next argument, and the
// name shortened to any prefix that begins no other option.
struct form_case {
  std::vector<const char*> args;
  // A plain function pointer, so the lambdas in the table must not capture. The test applies it to
  // default options, which means that a field it leaves alone is expected to keep its default.
  void (*expected)(kernel::options&);  // sets the fields that differ from the defaults
};

// The arguments as typed on a command line, an empty one as ''.
std::string command_line(const std::vector<const char*>& args) {
  std::string text;
  // The separator is chosen while text still holds only the earlier arguments, so the first one
  // gets no leading space. The arguments --vcd and an empty string come out as --vcd ''.
  for (const char* a : args) text.append(text.empty() ? "" : " ").append(*a ? a : "''");
  return text;
}

void PrintTo(const form_case& c, std::ostream* os) { *os << command_line(c.args); }

// A constant at namespace scope can be used inside the captureless lambdas below; 300 * ns is
// 300000000 fs.
constexpr time_fs ns = kernel::ns;

class OptionFormTest : public ::testing::TestWithParam<form_case> {};

TEST_P(OptionFormTest, GivesTheSameOptionsAsTheFullForm) {
  const form_case& c = GetParam();
  const kernel::options o = parse_ok(c.args);
  // The expected options start from the same defaults as the parsed ones, and the case then
  // changes its own fields.
  kernel::options e;
  c.expected(e);
  // All these fields are compared for each case, so an argument that also sets a field it should
  // not touch is caught. A new option needs its field added here to be covered.
  EXPECT_EQ(o.stop_time, e.stop_time);
  EXPECT_EQ(o.stop_level, e.stop_level);
  EXPECT_EQ(o.max_deltas, e.max_deltas);
  EXPECT_EQ(o.vcd_file, e.vcd_file);
  EXPECT_EQ(o.expect_failure, e.expect_failure);
  EXPECT_EQ(o.elab_only, e.elab_only);
  EXPECT_EQ(o.help, e.help);
  EXPECT_EQ(o.hierarchy, e.hierarchy);
  EXPECT_EQ(o.trace_signals, e.trace_signals);
  EXPECT_EQ(o.trace_processes, e.trace_processes);
  EXPECT_EQ(o.stats, e.stats);
}

// The short forms depend on the whole set of option names. --m works because one option begins
// that way; a second one would make it ambiguous and turn this row into an error. In --v=a=b the
// first equals sign ends the name, and the value a=b keeps the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionFormTest,
    ::testing::Values(form_case{{"--stop-time", "300ns"}, [](kernel::options& o) { o.stop_time = 300 * ns; }},
                      form_case{{"--stop-t=300ns"}, [](kernel::options& o) { o.stop_time = 300 * ns; }},
                      form_case{{"--stop-t", "300ns"}, [](kernel::options& o) { o.stop_time = 300 * ns; }},
                      form_case{{"--stop-time", "5 us"}, [](kernel::options& o) { o.stop_time = 5000 * ns; }},
                      form_case{{"--stop-level", "error"},
                                [](kernel::options& o) { o.stop_level = report::stop_level::error; }},
                      form_case{{"--stop-l=none"}, [](kernel::options& o) { o.stop_level = report::stop_level::none; }},
                      form_case{{"--max-deltas", "12"}, [](kernel::options& o) { o.max_deltas = 12; }},
                      form_case{{"--m=7"}, [](kernel::options& o) { o.max_deltas = 7; }},
                      form_case{{"--vcd", "out.vcd"}, [](kernel::options& o) { o.vcd_file = "out.vcd"; }},
                      form_case{{"--v=a=b"}, [](kernel::options& o) { o.vcd_file = "a=b"; }},
                      form_case{{"--ex", "--el", "--he"},
                                [](kernel::options& o) {
                                  o.expect_failure = true;
                                  o.elab_only = true;
                                  o.help = true;
                                }},
                      form_case{{"--hi", "--trace-s", "--trace-p", "--sta"},
                                [](kernel::options& o) {
                                  // Each of these is cut just after the point where it differs
                                  // from its neighbour: --hi from --he, --trace-s from --trace-p,
                                  // and --sta from --sto.
                                  o.hierarchy = true;
                                  o.trace_signals = true;
                                  o.trace_processes = true;
                                  o.stats = true;
                                }},
                      // A value taken as the next argument even when it looks like an option.
                      form_case{{"--vcd", "--stats"}, [](kernel::options& o) { o.vcd_file = "--stats"; }},
                      // The last of a repeated option counts, whatever its form.
                      form_case{{"--stop-time=1ns", "--stop-t", "2ns"}, [](kernel::options& o) { o.stop_time = 2 * ns; }}));

// Like bad_case but with a whole argument list, for errors that depend on what follows or precedes
// an argument.
struct bad_args_case {
  std::vector<const char*> args;
  const char* error;
};

void PrintTo(const bad_args_case& c, std::ostream* os) { *os << command_line(c.args); }

class BadArgumentsTest : public ::testing::TestWithParam<bad_args_case> {};

TEST_P(BadArgumentsTest, AreRejectedWithOurMessage) {
  const bad_args_case& c = GetParam();
  // The parameter is const and shared, so the program name goes into a copy.
  std::vector<const char*> argv = c.args;
  argv.insert(argv.begin(), "prog");
  kernel::options o;
  std::string error;
  EXPECT_FALSE(kernel::parse_options(static_cast<int>(argv.size()), argv.data(), o, error));
  EXPECT_EQ(error, c.error);
}

// An unknown option is quoted as typed, value included (--st=5ns), while a value error gives the
// full name even for a shortened option: --max-d 0 reports --max-deltas. In --stop-time
// --elab-only the second argument is consumed as the value, so the complaint is about a bad time.
// A lone -- is not an end-of-options marker here but an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgumentsTest,
    ::testing::Values(
        // A prefix of several options is no option.
        bad_args_case{{"--st"}, "unknown option '--st'"}, bad_args_case{{"--st=5ns"}, "unknown option '--st=5ns'"},
        bad_args_case{{"--stop-"}, "unknown option '--stop-'"}, bad_args_case{{"--e"}, "unknown option '--e'"},
        bad_args_case{{"--h", "--stats"}, "unknown option '--h'"},
        // The value missing at the end, named by the option's full name.
        bad_args_case{{"--stats", "--stop-level"}, "option '--stop-level' needs a value"},
        bad_args_case{{"--max-d"}, "option '--max-deltas' needs a value"},
        bad_args_case{{"--vcd"}, "option '--vcd' needs a value"},
        // Values as the next argument are checked as after '='.
        bad_args_case{{"--stop-time", "10"}, "invalid value '10' for option '--stop-time'"},
        bad_args_case{{"--stop-time", "--elab-only"}, "invalid value '--elab-only' for option '--stop-time'"},
        bad_args_case{{"--max-d", "0"}, "invalid value '0' for option '--max-deltas'"},
        bad_args_case{{"--vcd", ""}, "invalid value '' for option '--vcd'"},
        bad_args_case{{"--hier=1"}, "option '--hierarchy' takes no value"},
        // The first argument that is no option stops the parse: nothing is moved past it.
        bad_args_case{{"--elab-only", "wav_in.dat", "--stats"}, "unexpected argument 'wav_in.dat'"},
        bad_args_case{{"--stop-time", "5ns", "extra"}, "unexpected argument 'extra'"},
        bad_args_case{{"-"}, "unexpected argument '-'"}, bad_args_case{{""}, "unexpected argument ''"},
        bad_args_case{{"--"}, "unknown option '--'"}, bad_args_case{{"--", "--stats"}, "unknown option '--'"},
        bad_args_case{{"-xyz"}, "unknown option '-xyz'"}, bad_args_case{{"--=5"}, "unknown option '--=5'"}));

// The parser keeps no state from one call to the next, even from one that stopped inside an
// argument.
TEST(ParseOptions, EachCallStartsAfresh) {
  // The three ways to fail are a single-dash argument with a letter left over, an ambiguous
  // prefix, and a value missing at the end.
  for (const char* first : {"-xy", "--st", "--stop-time"}) {
    const char* bad[] = {"prog", "--stats", first};
    kernel::options o;
    std::string error;
    EXPECT_FALSE(kernel::parse_options(3, bad, o, error)) << first;
    // The second parse uses a shortened name with a separate value, forms that go wrong if a
    // position or a pending option survives from the failed call.
    const kernel::options again = parse_ok({"--stop-t", "4ns", "--elab-only"});
    EXPECT_EQ(again.stop_time, 4 * ns) << first;
    EXPECT_TRUE(again.elab_only) << first;
    // --stats stood before the bad argument in the failed call. The second call fills its own
    // options object, so a true here could come only from state kept by the parser.
    EXPECT_FALSE(again.stats) << first;
  }
}

// What follows the last slash is kept, and a name without a slash comes back unchanged.
TEST(ProgramBasename, DropsTheDirectory) {
  EXPECT_EQ(kernel::program_basename("/usr/local/bin/tb_fir_parallel"), "tb_fir_parallel");
  EXPECT_EQ(kernel::program_basename("./tb"), "tb");
  EXPECT_EQ(kernel::program_basename("tb"), "tb");
}

}  // namespace
