// End-to-end runs of the testbench binary: each test writes "wav_in.dat" into a fresh folder,
// runs the binary there and compares "wav_out.dat" record for record, and stderr report for
// report, with an expectation computed here in plain integer arithmetic (fir_reference.hpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "fir_reference.hpp"
#include "run_harness.hpp"

namespace {

using records = std::vector<std::int32_t>;

constexpr std::int64_t ns = 1000000;  // femtoseconds
constexpr int ntaps = 33;
const std::string metavalue = "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0";
const std::string truncated = "NUMERIC_STD.TO_SIGNED: vector truncated";

// The time as the platform prints it: an integer and the largest unit dividing it exactly.
std::string time_image(std::int64_t fs) {
  const std::pair<std::int64_t, const char*> units[] = {
      {1000000000000, "ms"}, {1000000000, "us"}, {1000000, "ns"}, {1000, "ps"}, {1, "fs"}};
  for (const auto& [unit, name] : units)
    if (fs % unit == 0) return std::to_string(fs / unit) + name;
  return std::to_string(fs) + "fs";
}

std::int64_t parse_time(const std::string& number, const std::string& unit) {
  const std::int64_t n = std::stoll(number);
  if (unit == "ms") return n * 1000000000000;
  if (unit == "us") return n * 1000000000;
  if (unit == "ns") return n * 1000000;
  if (unit == "ps") return n * 1000;
  return n;
}

struct report_line {
  std::int64_t time;
  std::string severity;
  std::string message;
  bool operator<(const report_line& o) const {
    return std::tie(time, severity, message) < std::tie(o.time, o.severity, o.message);
  }
  bool operator==(const report_line& o) const = default;
};

void PrintTo(const report_line& r, std::ostream* os) {
  *os << "@" << time_image(r.time) << " (" << r.severity << ") " << r.message;
}

bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One assertion report line, "<unit>:<line>:<column>:@<time>:(assertion <severity>): <message>".
std::optional<report_line> parse_report(const std::string& line) {
  const std::size_t at = line.find(":@");
  const std::size_t tag = line.find(":(assertion ", at == std::string::npos ? 0 : at);
  const std::size_t close = line.find("): ", tag == std::string::npos ? 0 : tag);
  if (at == std::string::npos || tag == std::string::npos || close == std::string::npos) return std::nullopt;
  // The location: unit, line and column.
  const std::size_t col_colon = line.rfind(':', at - 1);
  const std::size_t line_colon =
      col_colon == std::string::npos || col_colon == 0 ? std::string::npos : line.rfind(':', col_colon - 1);
  if (line_colon == std::string::npos || !all_digits(line.substr(line_colon + 1, col_colon - line_colon - 1)) ||
      !all_digits(line.substr(col_colon + 1, at - col_colon - 1)))
    return std::nullopt;
  // The time: digits and a unit.
  const std::string time = line.substr(at + 2, tag - at - 2);
  const std::size_t unit = time.find_first_not_of("0123456789");
  if (unit == 0 || unit == std::string::npos) return std::nullopt;
  const std::string unit_name = time.substr(unit);
  if (unit_name != "ms" && unit_name != "us" && unit_name != "ns" && unit_name != "ps" && unit_name != "fs")
    return std::nullopt;
  const std::size_t sev = tag + std::string(":(assertion ").size();
  return report_line{parse_time(time.substr(0, unit), unit_name), line.substr(sev, close - sev), line.substr(close + 3)};
}

// The assertion reports on stderr, in order; other lines are returned in `others`.
std::vector<report_line> parse_reports(const std::string& err, std::vector<std::string>& others) {
  std::vector<report_line> reports;
  for (const std::string& line : e2e::split_lines(err)) {
    if (const std::optional<report_line> r = parse_report(line)) reports.push_back(*r);
    else others.push_back(line);
  }
  return reports;
}

// The reports a complete run over these input records gives: the TO_SIGNED warning when a
// record is read that does not fit 16 bits, the metavalue warning at each of the first
// ntaps-1 output edges, and "Test finished".
std::vector<report_line> expected_reports(const records& input) {
  std::vector<report_line> r;
  const auto count = static_cast<std::int64_t>(input.size());
  for (std::int64_t k = 0; k < count; ++k) {
    if (input[static_cast<std::size_t>(k)] < -32768 || input[static_cast<std::size_t>(k)] > 32767)
      r.push_back({(60 + 10 * k) * ns, "warning", truncated});
    if (k < ntaps - 1) r.push_back({(80 + 10 * k) * ns, "warning", metavalue});
  }
  r.push_back({(260 + 10 * count) * ns, "error", "Test finished"});
  return r;
}

std::string finished_line(std::int64_t fs) {
  return test_support::assertion_line("tb_fir_parallel", 173, 16, time_image(fs), "error", "Test finished");
}

class TbFirParallelRun : public testing::Test {
protected:
  e2e::run_result run_with_input(const std::string& bytes, const std::vector<std::string>& args) {
    e2e::write_file(dir_.path() / "wav_in.dat", bytes);
    return e2e::run_in(dir_.path(), TB_FIR_PARALLEL_BINARY, args);
  }
  static std::string stop_at_end(std::size_t count) { return "--stop-time=" + std::to_string(260 + 10 * count) + "ns"; }

  // A complete run: exit status 0 at the stop time, the records and the reports expected.
  void expect_complete_run(const records& input) {
    const e2e::run_result r = run_with_input(e2e::records_to_bytes(input), {stop_at_end(input.size())});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    ASSERT_TRUE(r.wav_out.has_value());
    EXPECT_EQ(r.wav_out->size(), 4 * input.size());
    const records got = e2e::bytes_to_records(*r.wav_out);
    const records want = fir_reference::run(input, fir_reference::lowpass_33());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << "record " << k;

    std::vector<std::string> others;
    std::vector<report_line> reports = parse_reports(r.err, others);
    EXPECT_TRUE(others.empty()) << r.err;
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
                               [](const report_line& a, const report_line& b) { return a.time < b.time; }));
    // Reports of one time step may come in either order of the processes that give them.
    std::vector<report_line> want_reports = expected_reports(input);
    std::sort(reports.begin(), reports.end());
    std::sort(want_reports.begin(), want_reports.end());
    EXPECT_EQ(reports, want_reports);
    EXPECT_NE(r.err.find(finished_line((260 + 10 * static_cast<std::int64_t>(input.size())) * ns)), std::string::npos);
  }

  test_support::scratch_dir dir_;
};

// A deterministic spread of 16-bit values.
records pseudo_random(std::size_t n, std::uint32_t seed) {
  records v;
  for (std::size_t k = 0; k < n; ++k) {
    seed = seed * 1664525u + 1013904223u;
    v.push_back(static_cast<std::int32_t>(seed >> 16) - 32768);
  }
  return v;
}

TEST_F(TbFirParallelRun, EmptyInputWritesAnEmptyFile) {
  const e2e::run_result r = run_with_input("", {"--stop-time=260ns"});
  EXPECT_EQ(r.exit_status, 0);
  ASSERT_TRUE(r.wav_out.has_value());
  EXPECT_EQ(*r.wav_out, "");
  EXPECT_EQ(r.err, finished_line(260 * ns) + "\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(TbFirParallelRun, OneRecordGivesOneUndefinedZero) { expect_complete_run({12345}); }

// After "Test finished" the clock keeps running but nothing more is written or reported.
TEST_F(TbFirParallelRun, NothingFollowsTheEndOfTheTest) {
  const e2e::run_result r = run_with_input(e2e::records_to_bytes({-5, 7}), {"--stop-time=2us"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(e2e::bytes_to_records(r.wav_out.value_or("")), (records{0, 0}));
  std::vector<std::string> others;
  const std::vector<report_line> reports = parse_reports(r.err, others);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports.back(), (report_line{280 * ns, "error", "Test finished"}));
}

TEST_F(TbFirParallelRun, ThirtyThreeRecordsGiveOneFullSum) { expect_complete_run(pseudo_random(33, 7)); }

TEST_F(TbFirParallelRun, LongerRandomInput) { expect_complete_run(pseudo_random(300, 11)); }

// The impulse response: the coefficients scaled by 32767/32768, each product truncated toward
// zero in its tap.
TEST_F(TbFirParallelRun, ImpulseGivesTheCoefficients) {
  records input(80, 0);
  input[40] = 32767;
  expect_complete_run(input);
  const records got = e2e::bytes_to_records(e2e::read_file(dir_.path() / "wav_out.dat"));
  ASSERT_EQ(got.size(), 80u);
  const std::vector<std::int64_t>& h = fir_reference::lowpass_33();
  for (int t = 0; t < ntaps; ++t) {
    const std::int64_t magnitude = (std::abs(h[static_cast<std::size_t>(t)]) * 32767) / 32768;
    const std::int64_t want = h[static_cast<std::size_t>(t)] < 0 ? -magnitude : magnitude;
    EXPECT_EQ(got[static_cast<std::size_t>(40 + t)], want) << "tap " << t;
  }
  for (int k = 73; k < 80; ++k) EXPECT_EQ(got[static_cast<std::size_t>(k)], 0);
}

// The exact sum of the truncated products of a window, without any narrowing.
std::int64_t unbounded_sum(const records& input, std::size_t k) {
  const std::vector<std::int64_t>& h = fir_reference::lowpass_33();
  std::int64_t sum = 0;
  for (std::size_t t = 0; t < h.size(); ++t) {
    const std::int64_t p = h[t] * input[k - t];
    sum += (p < 0 ? -((-p) >> 15) : p >> 15);
  }
  return sum;
}

// Full-scale inputs: sums outside -1 to 1 keep their sign bit and their 15 fraction bits.
TEST_F(TbFirParallelRun, FullScaleSumsWrapIntoTheRange) {
  records input;
  for (int k = 0; k < 60; ++k) input.push_back(32767);
  for (int k = 0; k < 60; ++k) input.push_back(-32768);
  // A window matching the coefficients' signs: the largest sum of magnitudes.
  const std::vector<std::int64_t>& h = fir_reference::lowpass_33();
  for (int t = ntaps - 1; t >= 0; --t) input.push_back(h[static_cast<std::size_t>(t)] < 0 ? -32768 : 32767);
  for (int t = ntaps - 1; t >= 0; --t) input.push_back(h[static_cast<std::size_t>(t)] < 0 ? 32767 : -32768);
  bool above = false, below = false;
  for (std::size_t k = ntaps - 1; k < input.size(); ++k) {
    above = above || unbounded_sum(input, k) >= 32768;
    below = below || unbounded_sum(input, k) < -32768;
  }
  ASSERT_TRUE(above && below) << "the input must drive sums out of the range on both sides";
  expect_complete_run(input);
}

// Records outside -32768 to 32767 keep their low 16 bits, with the TO_SIGNED warning.
TEST_F(TbFirParallelRun, OutOfRangeRecordsKeepTheirLowBits) {
  records input = pseudo_random(40, 3);
  const records odd = {32768, 65535, 40000, -40000, 2147483647, -2147483647 - 1, 98304, -32769};
  for (std::size_t k = 0; k < odd.size(); ++k) input[30 + k] = odd[k];
  expect_complete_run(input);
}

TEST_F(TbFirParallelRun, SweepSample) {
  const records input = e2e::bytes_to_records(e2e::read_file(SWEEP_SAMPLE_FILE));
  ASSERT_GT(input.size(), 1000u);
  expect_complete_run(input);
}

// A trailing partial record: the read at edge 80 fails; the record due at that edge is
// written first (the output process runs before the stimulus in that delta cycle), and an
// existing output file was truncated at elaboration.
TEST_F(TbFirParallelRun, PartialRecordStopsTheRunAtTheRead) {
  e2e::write_file(dir_.path() / "wav_out.dat", std::string(400, 'x'));
  const e2e::run_result r =
      run_with_input(e2e::records_to_bytes({1, 2}) + std::string("\x03\x00", 2), {"--stop-time=1us"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(e2e::bytes_to_records(r.wav_out.value_or("missing")), (records{0}));
  std::vector<std::string> others;
  const std::vector<report_line> reports = parse_reports(r.err, others);
  EXPECT_EQ(reports, (std::vector<report_line>{{80 * ns, "warning", metavalue}}));
  EXPECT_EQ(others, (std::vector<std::string>{"tb_fir_parallel:error: read_scalar failed",
                                              "tb_fir_parallel:error: simulation failed"}));
}

// A missing input stops the elaboration before "wav_out.dat" is opened: an existing one is
// left as it was, and none is created.
TEST_F(TbFirParallelRun, MissingInputStopsBeforeTheOutputIsOpened) {
  const e2e::run_result r = e2e::run_in(dir_.path(), TB_FIR_PARALLEL_BINARY, {"--stop-time=1us"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "tb_fir_parallel:error: open: cannot open file wav_in.dat\n");
  EXPECT_FALSE(r.wav_out.has_value());

  e2e::write_file(dir_.path() / "wav_out.dat", "keep");
  const e2e::run_result again = e2e::run_in(dir_.path(), TB_FIR_PARALLEL_BINARY, {"--stop-time=1us"});
  EXPECT_EQ(again.exit_status, 1);
  EXPECT_EQ(again.wav_out.value_or(""), "keep");
}

// A directory as input is refused at the open, like a missing file.
TEST_F(TbFirParallelRun, DirectoryAsInputStopsAtTheOpen) {
  std::filesystem::create_directory(dir_.path() / "wav_in.dat");
  const e2e::run_result r = e2e::run_in(dir_.path(), TB_FIR_PARALLEL_BINARY, {"--stop-time=1us"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "tb_fir_parallel:error: open: cannot open file wav_in.dat\n");
  EXPECT_FALSE(r.wav_out.has_value());
}

// An input whose first read fails (the process's own memory at address 0 gives EIO) is a read
// error at the first end test, not an empty input.
TEST_F(TbFirParallelRun, FailedReadOfTheInputStopsTheRun) {
  const int probe = open("/proc/self/mem", O_RDONLY);
  char byte = 0;
  const bool gives_eio = probe >= 0 && read(probe, &byte, 1) < 0 && errno == EIO;
  if (probe >= 0) close(probe);
  if (!gives_eio) GTEST_SKIP() << "/proc/self/mem does not fail with EIO here";
  std::filesystem::create_symlink("/proc/self/mem", dir_.path() / "wav_in.dat");
  const e2e::run_result r = e2e::run_in(dir_.path(), TB_FIR_PARALLEL_BINARY, {"--stop-time=1us"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "tb_fir_parallel:error: read: cannot read file wav_in.dat: Input/output error\n"
            "tb_fir_parallel:error: simulation failed\n");
  EXPECT_EQ(r.wav_out, std::optional<std::string>(""));
}

// Started with standard streams closed, the program still writes its records, and only its
// records, to "wav_out.dat": a file must never take the descriptor of a standard stream.
TEST_F(TbFirParallelRun, ClosedStandardStreamsStayOutOfTheFiles) {
  const records input = pseudo_random(40, 9);
  const records want = fir_reference::run(input, fir_reference::lowpass_33());
  const std::vector<std::vector<int>> closed = {{0, 2}, {2}, {1}, {0, 1, 2}};
  for (const std::vector<int>& fds : closed) {
    test_support::scratch_dir dir;
    e2e::write_file(dir.path() / "wav_in.dat", e2e::records_to_bytes(input));
    const e2e::run_result r = e2e::run_in(dir.path(), TB_FIR_PARALLEL_BINARY, {stop_at_end(input.size())}, [&fds] {
      for (int fd : fds) close(fd);
    });
    std::string which;
    for (int fd : fds) which += std::to_string(fd) + " ";
    EXPECT_EQ(r.exit_status, 0) << "closed: " << which;
    EXPECT_EQ(r.wav_out, e2e::records_to_bytes(want)) << "closed: " << which;
    EXPECT_EQ(e2e::read_file(dir.path() / "wav_in.dat"), e2e::records_to_bytes(input)) << "closed: " << which;
  }
}

// An output file that cannot be created stops the elaboration with the same open error.
TEST_F(TbFirParallelRun, UnwritableOutputStopsTheElaboration) {
  std::filesystem::create_directory(dir_.path() / "wav_out.dat");
  const e2e::run_result r = run_with_input(e2e::records_to_bytes({1, 2, 3}), {"--stop-time=1us"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "tb_fir_parallel:error: open: cannot open file wav_out.dat\n");
}

// With the stop level at error, "Test finished" itself ends the run (exit status 1), after
// the last record was written.
TEST_F(TbFirParallelRun, StopLevelErrorEndsAtTestFinished) {
  const records input = pseudo_random(40, 5);
  const e2e::run_result r = run_with_input(e2e::records_to_bytes(input), {"--stop-level=error"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(e2e::bytes_to_records(r.wav_out.value_or("")), fir_reference::run(input, fir_reference::lowpass_33()));
  EXPECT_NE(r.err.find(finished_line(660 * ns) + "\n"), std::string::npos);
}

}  // namespace
