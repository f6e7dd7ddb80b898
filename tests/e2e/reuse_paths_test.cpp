// The kernel's optimisations must not be observable: the same inputs through the normal binary
// and through one with every optimisation switched off give the same exit status, stdout,
// stderr, "wav_out.dat" and value change dump, byte for byte (the dump's date aside).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "run_harness.hpp"

namespace {

using records = std::vector<std::int32_t>;

struct path_case {
  const char* name;
  records input;
  std::string extra_input;  // bytes appended after the records (a partial record)
  std::vector<std::string> args;
};

// stderr without the statistics' wall-clock lines ("  elaboration time: 0.001 s").
std::string without_times(const std::string& err) {
  std::string kept, line;
  for (char ch : err) {
    line += ch;
    if (ch != '\n') continue;
    if (line.find(" time: ") == std::string::npos) kept += line;
    line.clear();
  }
  return kept + line;
}

// A dump without its date, which is the only line that differs from run to run.
std::string without_date(const std::string& dump) {
  const std::string head = "$date\n";
  if (dump.rfind(head, 0) != 0) return dump;
  const std::size_t date_end = dump.find('\n', head.size());
  return date_end == std::string::npos ? dump : dump.substr(date_end + 1);
}

void PrintTo(const path_case& pc, std::ostream* os) { *os << pc.name; }

records random_records(std::size_t n, std::int32_t lo, std::int32_t hi, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::int32_t> d(lo, hi);
  records r(n);
  for (auto& v : r) v = d(rng);
  return r;
}

std::string stop_after(const records& r) { return "--stop-time=" + std::to_string(260 + 10 * r.size() + 40) + "ns"; }

std::vector<path_case> cases() {
  std::vector<path_case> c;
  const records sweep = e2e::bytes_to_records(e2e::read_file(SWEEP_SAMPLE_FILE));
  const records part(sweep.begin(), sweep.begin() + 4000);
  c.push_back({"sweep", part, "", {stop_after(part)}});
  const records loud = random_records(500, -32768, 32767, 11);
  c.push_back({"full_scale", loud, "", {stop_after(loud)}});
  records odd = random_records(120, -32768, 32767, 12);
  for (std::size_t k = 40; k < 60; ++k) odd[k] = (k % 2 ? 1 : -1) * (40000 + static_cast<std::int32_t>(k));
  c.push_back({"out_of_range", odd, "", {stop_after(odd)}});
  const records few = random_records(20, -32768, 32767, 13);
  c.push_back({"partial_record", few, std::string("\x01\x02", 2), {"--stop-time=2us"}});
  c.push_back({"stop_level_error", loud, "", {"--stop-level=error"}});
  // The counts of the statistics, and a trace (every wake then runs in both).
  c.push_back({"statistics", part, "", {stop_after(part), "--stats"}});
  const records short_part(sweep.begin(), sweep.begin() + 40);
  c.push_back({"trace", short_part, "", {stop_after(short_part), "--trace-signals", "--trace-processes"}});
  records impulse(60, 0);
  impulse[3] = 32767;
  c.push_back({"impulse", impulse, "", {stop_after(impulse), "--stats"}});
  c.push_back({"dump", odd, "", {stop_after(odd), "--vcd=dump.vcd"}});
  c.push_back({"dump_partial_record", few, std::string("\x01\x02\x03", 3), {"--stop-time=2us", "--vcd=dump.vcd"}});
  c.push_back({"hierarchy", few, "", {"--hierarchy", "--stop-time=400ns"}});
  return c;
}

class ReusePaths : public ::testing::TestWithParam<path_case> {};

struct outputs {
  e2e::run_result run;
  std::string dump;  // "dump.vcd" when the run wrote one
};

outputs run_binary(const std::filesystem::path& binary, const path_case& pc) {
  test_support::scratch_dir dir;
  e2e::write_file(dir.path() / "wav_in.dat", e2e::records_to_bytes(pc.input) + pc.extra_input);
  outputs o{e2e::run_in(dir.path(), binary.string(), pc.args), {}};
  if (std::filesystem::exists(dir.path() / "dump.vcd")) o.dump = e2e::read_file(dir.path() / "dump.vcd");
  return o;
}

TEST_P(ReusePaths, GiveTheSameOutputsAsRecomputingEverything) {
  const path_case& pc = GetParam();
  // Both binaries run under the same name, since fatal lines start with the program name.
  test_support::scratch_dir bin;
  const std::filesystem::path plain = bin.path() / "tb_fir_parallel";
  std::filesystem::create_symlink(TB_FIR_PARALLEL_PLAIN_BINARY, plain);

  const outputs fast_outputs = run_binary(TB_FIR_PARALLEL_BINARY, pc);
  const outputs slow_outputs = run_binary(plain, pc);
  const e2e::run_result& fast = fast_outputs.run;
  const e2e::run_result& slow = slow_outputs.run;
  EXPECT_EQ(fast.exit_status, slow.exit_status);
  EXPECT_EQ(fast.out, slow.out);
  EXPECT_EQ(without_times(fast.err), without_times(slow.err));
  ASSERT_TRUE(fast.wav_out.has_value());
  EXPECT_EQ(fast.wav_out, slow.wav_out);
  EXPECT_FALSE(fast.wav_out->empty());
  EXPECT_EQ(without_date(fast_outputs.dump), without_date(slow_outputs.dump));
  const bool dumped = std::find(pc.args.begin(), pc.args.end(), "--vcd=dump.vcd") != pc.args.end();
  EXPECT_EQ(!fast_outputs.dump.empty(), dumped);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReusePaths, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<path_case>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
