// The program as a whole, run through a small design binary: exit statuses, the exact
// report and fatal lines, the option errors and the files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the design binary through the shell in a scratch directory and compares exit status,
// standard output and standard error with exact texts. An environment variable picks the design,
// and the fixture's run method collects the results of each call in an outcome. A parameter table
// covers how simulations end; the single tests cover option errors, help, a full output device and
// the copying of files. This constant is the name that starts the program's own messages, so the
// expected texts are built from it.
const std::string program = "kernel_test_design";

struct outcome {
  // Stays outside the range 0 to 255 of real exit statuses, so a run that did not exit normally
  // cannot match an expected one.
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class CliTest : public ::testing::Test {
protected:
  // Runs the design binary in dir with the environment settings env ("A=1 B=2"), its
  // standard output going to the file stdout_to.
  outcome run(const std::string& design, const std::string& args, const std::string& env = "",
              const std::string& stdout_to = "stdout.txt") const {
    // env and args are left unquoted so that the shell splits them into several settings or
    // arguments, as "--stop-time 100ns" needs. The redirections take effect after the cd, so both
    // output files land in dir.
    const std::string cmd = "cd '" + dir.string() + "' && env KERNEL_TEST_DESIGN=" + design + " " + env + " '" +
                            TEST_DESIGN_PATH + "' " + args + " >" + stdout_to + " 2>stderr.txt";
    const int raw = std::system(cmd.c_str());
    outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // With another stdout_to this run does not write stdout.txt, so out then says nothing about
    // it.
    o.out = slurp(dir / "stdout.txt");
    o.err = slurp(dir / "stderr.txt");
    return o;
  }
  // The stream closes on return, so the bytes are in the file before a following run reads them.
  void write_input(const std::vector<unsigned char>& bytes) const {
    std::ofstream f(dir / "in.dat", std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  test_support::scratch_dir scratch{"kernel_cli"};
  // Refers into scratch and must stay declared after it, because members are initialised in the
  // order of their declaration.
  const fs::path& dir = scratch.path();
};

struct run_case {
  // Becomes part of the GoogleTest test name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  const char* design;
  const char* env;
  const char* args;
  int status;
  std::string err;
};

// Needs program to be initialised already, which holds because objects in one source file are
// initialised from top to bottom.
const std::string sim_failed = program + ":error: simulation failed\n";
const std::string boom = "test_unit:12:3:@40ns:(assertion error): boom\n";
const std::string stop_for_error = program + ":error: assertion of severity error at or above the stop level\n";

// GoogleTest finds this by its name and argument type; without it a failing case would be shown as
// raw bytes.
void PrintTo(const run_case& c, std::ostream* os) { *os << c.name; }

// CliTest already derives from ::testing::Test, so only the parameter interface is added here, not
// TestWithParam.
class RunCaseTest : public CliTest, public ::testing::WithParamInterface<run_case> {};

TEST_P(RunCaseTest, ExitStatusAndStandardError) {
  const run_case c = GetParam();
  const outcome o = run(c.design, c.args, c.env);
  EXPECT_EQ(o.status, c.status);
  EXPECT_EQ(o.err, c.err);
  // Every case gets through elaboration, even those that fail later, so the design's line must
  // appear exactly once.
  EXPECT_EQ(o.out, "elaborated\n");
}

// The report comes at 40ns, before the stop times of 50ns and 1us. By default an error is only
// printed and the status stays 0, while a failure ends the run with 1. Under --expect-failure the
// status is reversed but standard error is not: a clean run gives 1 with no message, a failed one
// 0 with all its lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunCaseTest,
    ::testing::Values(
        run_case{"StopTime", "clock", "", "--stop-time=100ns", 0, ""},
        run_case{"StopTimeAsNextArgument", "clock", "", "--stop-time 100ns", 0, ""},
        run_case{"StopTimeByPrefix", "clock", "", "--stop-t=100ns --stop-l error", 0, ""},
        run_case{"StopTimeExpectingFailure", "clock", "", "--stop-time=100ns --expect-failure", 1, ""},
        run_case{"NothingLeftToDo", "quiet", "", "", 0, ""},
        run_case{"ErrorBelowDefaultStopLevel", "report", "", "--stop-time=50ns", 0, boom},
        run_case{"ErrorAtStopLevelError", "report", "", "--stop-level=error --stop-time=50ns", 1,
                 boom + stop_for_error + sim_failed},
        run_case{"ErrorAtStopLevelExpectingFailure", "report", "", "--stop-level=error --expect-failure", 0,
                 boom + stop_for_error + sim_failed},
        run_case{"FailureAtDefaultStopLevel", "report", "REPORT_SEVERITY=failure", "", 1,
                 "test_unit:12:3:@40ns:(assertion failure): boom\n" + program +
                     ":error: assertion of severity failure at or above the stop level\n" + sim_failed},
        run_case{"FailureWithStopLevelNone", "report", "REPORT_SEVERITY=failure", "--stop-level=none --stop-time=50ns",
                 0, "test_unit:12:3:@40ns:(assertion failure): boom\n"},
        run_case{"NoteBelowStopLevelWarning", "report", "REPORT_SEVERITY=note", "--stop-level=warning --stop-time=1us",
                 0, "test_unit:12:3:@40ns:(assertion note): boom\n"},
        run_case{"WarningAtStopLevelWarning", "report", "REPORT_SEVERITY=warning", "--stop-level=warning", 1,
                 "test_unit:12:3:@40ns:(assertion warning): boom\n" + program +
                     ":error: assertion of severity warning at or above the stop level\n" + sim_failed},
        run_case{"DeltaLimit", "oscillate", "", "--max-deltas=50", 1,
                 program + ":error: delta cycle limit 50 exceeded at 60ns\n" + sim_failed},
        run_case{"BoundCheckFailure", "bound", "", "", 1,
                 program + ":error: bound check failure at ../../../src/test_unit:42\n" + sim_failed},
        run_case{"ElaborationOnly", "clock", "", "--elab-only", 0, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A valid option comes first each time, so one good option does not hide a later bad one. "--st"
// could mean --stop-time or --stop-level and is refused as unknown, whereas the table above
// accepts the unambiguous "--stop-t".
TEST_F(CliTest, BadOptionExitsWithTwoBeforeElaborating) {
  const std::pair<const char*, const char*> cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--stop-time=5", "invalid value '5' for option '--stop-time'"},
      {"--stop-level=fatal", "invalid value 'fatal' for option '--stop-level'"},
      {"--max-deltas=many", "invalid value 'many' for option '--max-deltas'"},
      {"--st=5ns", "unknown option '--st=5ns'"},
      {"--max-deltas", "option '--max-deltas' needs a value"},
      {"--stop-level error extra", "unexpected argument 'extra'"},
      {"-x", "unknown option '-x'"},
  };
  for (const auto& [arg, message] : cases) {
    const outcome o = run("clock", std::string("--stop-time=1ns ") + arg);
    EXPECT_EQ(o.status, 2) << arg;
    // Without the line "elaborated" the design was not built before the options were rejected.
    EXPECT_EQ(o.out, "") << arg;
    EXPECT_EQ(o.err, program + ": " + message + "\nTry '" + program + " --help' for more information.\n");
  }
}

TEST_F(CliTest, HelpGoesToStandardOutput) {
  const outcome o = run("clock", "--help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  // rfind with position 0 can match only at the very start, so nothing may be printed ahead of the
  // usage line.
  EXPECT_EQ(o.out.rfind("Usage: " + program + " [OPTION]...\n", 0), 0u) << o.out;
  for (const char* opt :
       {"--stop-time=TIME", "--stop-level=LEVEL", "--max-deltas=N", "--expect-failure", "--elab-only", "--help"})
    EXPECT_NE(o.out.find(opt), std::string::npos) << opt;
}

// Standard output on a full device: whether the help, the hierarchy, a trace or the design's
// own line meets the failure, at a write in the run or at the flush at the end, the program
// says so and exits with 1 (also under expect-failure: the failure it expects is the design's).
TEST_F(CliTest, FailedStandardOutputIsAnError) {
  // Writes to the Linux device /dev/full fail with the "no space left" error, whose system text
  // ends this message.
  const std::string cannot_write = program + ":error: write: cannot write standard output: No space left on device\n";
  const struct {
    const char* design;
    const char* args;
    std::string err;
  } cases[] = {
      {"clock", "--help", cannot_write},
      {"clock", "--help --expect-failure", cannot_write},
      {"clock", "--hierarchy --elab-only", cannot_write},
      {"clock", "--stop-time=100ns", cannot_write},                              // "elaborated", at the exit
      {"clock", "--trace-signals --stop-time=100ns", cannot_write},              // still buffered at the end
      {"clock", "--trace-signals --stop-time=10us", cannot_write + sim_failed},  // a write in the run
      {"clock", "--trace-processes --stop-time=10us --expect-failure", cannot_write + sim_failed},
      {"report", "--stop-time=100ns", boom + cannot_write + sim_failed},  // the flush before a report
  };
  for (const auto& [design, args, err] : cases) {
    const outcome o = run(design, args, "", "/dev/full");
    EXPECT_EQ(o.status, 1) << args;
    EXPECT_EQ(o.err, err) << args;
  }
}

// Twelve bytes make three records of four. The 0xff and 0x80 bytes would show a conversion on the
// way, since the files must be equal byte for byte.
TEST_F(CliTest, CopiesRecordsUntilTheInputEnds) {
  write_input({1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0x80, 0, 0});
  const outcome o = run("copy", "--stop-time=100ns");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(slurp(dir / "out.dat"), slurp(dir / "in.dat"));
}

// Ten bytes are two whole records and half a third. The first two must reach out.dat even though
// the run ends with an error.
TEST_F(CliTest, TrailingPartialRecordStopsTheRunAfterTheCompleteOnes) {
  write_input({1, 0, 0, 0, 2, 0, 0, 0, 3, 0});
  const outcome o = run("copy", "--stop-time=1us");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, program + ":error: read_scalar failed\n" + sim_failed);
  // The length 8 is needed: built from the literal alone, the string would end at the first zero
  // byte.
  EXPECT_EQ(slurp(dir / "out.dat"), std::string("\1\0\0\0\2\0\0\0", 8));
}

TEST_F(CliTest, MissingInputIsAnElaborationErrorAndCreatesNoOutput) {
  const outcome o = run("copy", "");
  EXPECT_EQ(o.status, 1);
  // The "simulation failed" line is absent because the run ends before simulation starts.
  EXPECT_EQ(o.err, program + ":error: open: cannot open file in.dat\n");
  EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

TEST_F(CliTest, ElaborationOnlyOpensAndTruncatesTheFiles) {
  write_input({1, 0, 0, 0});
  {
    // The inner block closes the stream, so the old text is on disk before the design opens the
    // file.
    std::ofstream f(dir / "out.dat");
    f << "old contents";
  }
  const outcome o = run("copy", "--elab-only");
  EXPECT_EQ(o.status, 0);
  // Zero bytes show two things: the old text is gone, and the complete record waiting in in.dat
  // was not copied.
  EXPECT_EQ(fs::file_size(dir / "out.dat"), 0u);
}

}  // namespace
