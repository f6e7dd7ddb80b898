// The testbench elaborated in-process: its structure and initial values, the instance map of
// the filter, small filters run end to end, and the elaboration stops.
#include "tb_fir_parallel.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "elaborate.hpp"
#include "fir_reference.hpp"
#include "run_harness.hpp"

namespace {

using std_logic_1164::operator""_sl;

// Each test runs in a folder of its own holding "wav_in.dat".
class TbFirParallelTest : public testing::Test {
protected:
  void SetUp() override { std::filesystem::current_path(dir_.path()); }
  void TearDown() override {
    kernel::reset();
    std::filesystem::current_path(previous_);
  }
  void write_input(const std::vector<std::int32_t>& records) {
    e2e::write_file("wav_in.dat", e2e::records_to_bytes(records));
  }
  static std::vector<std::int32_t> read_records(const std::string& name) {
    return e2e::bytes_to_records(e2e::read_file(name));
  }
  test_support::scratch_dir dir_{"fir_tb"};
  std::filesystem::path previous_ = std::filesystem::current_path();
};

TEST_F(TbFirParallelTest, ElaborationBuildsTheDesignInOrder) {
  write_input({1, 2, 3});
  tb_fir_parallel& tb = elaborate_tb_fir_parallel(tb_fir_parallel_generics{});

  // Processes: the testbench's five, one coefficient copy per tap, four per tap.
  const auto& processes = kernel::processes();
  ASSERT_EQ(processes.size(), 5u + 33u + 33u * 4u);
  const char* testbench[] = {"xi_monitor", "yo_monitor", "tb_clk", "tb", "tb_fo"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(processes[i]->name(), testbench[i]);
  EXPECT_EQ(processes[5]->path(), "/tb_fir_parallel/uut_fir_parallel/assign_coeffs(0):proc_assign_coeff");
  EXPECT_EQ(processes[37]->path(), "/tb_fir_parallel/uut_fir_parallel/assign_coeffs(32):proc_assign_coeff");
  const char* stage[] = {"proc_in_reg_y", "proc_in_reg_hx", "proc_pipe_reg", "proc_out_reg"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(processes[38 + i]->path(), std::string("/tb_fir_parallel/uut_fir_parallel/uut_first_stage:") + stage[i]);
    EXPECT_EQ(processes[42 + i]->path(),
              std::string("/tb_fir_parallel/uut_fir_parallel/gen_stages(1)/uut_stages:") + stage[i]);
    EXPECT_EQ(processes[166 + i]->path(), std::string("/tb_fir_parallel/uut_fir_parallel/uut_last_stage:") + stage[i]);
  }

  // Initial values: out_valid was declared '0' but is the filter's out port, set to 'U'.
  EXPECT_EQ(tb.clk.read(), '0'_sl);
  EXPECT_EQ(tb.srst.read(), '1'_sl);
  EXPECT_EQ(tb.in_valid.read(), '0'_sl);
  EXPECT_EQ(tb.out_valid.read(), 'U'_sl);
  EXPECT_EQ(tb.fileout_enable.read(), '1'_sl);
  EXPECT_EQ(tb.x_in.read().image(), std::string(16, 'U'));
  EXPECT_EQ(tb.y_out.read().image(), std::string(16, 'U'));
  EXPECT_EQ(tb.period, 10 * kernel::ns);

  // The quantised coefficients, and the filter's instance map: the testbench's own modes
  // are not passed on.
  const fixed_pt::sfixed_array_t& h = tb.coeff_in.read();
  ASSERT_EQ(h.row_length(), 33);
  for (int i = 0; i < 33; ++i)
    EXPECT_EQ(fir_reference::wrap(static_cast<std::int64_t>(h.row(i).code()), 17),
              fir_reference::lowpass_33()[static_cast<std::size_t>(i)]);
  EXPECT_EQ(tb.uut_generics().ntaps, 33);
  EXPECT_EQ(tb.uut_generics().round_mode, fixed_pt::round_mode_t::none);
  EXPECT_EQ(tb.uut_generics().saturate_mode, fixed_pt::saturate_mode_t::none);
  ASSERT_NE(tb.uut(), nullptr);
  EXPECT_EQ(&tb.uut_ports().d_out, &tb.y_out);  // bound by reference

  // "wav_out.dat" was created at elaboration.
  EXPECT_TRUE(std::filesystem::exists("wav_out.dat"));
}

struct small_filter {
  int ntaps;
  std::vector<std::int64_t> codes;  // the quantised filtercoef_lowpass(ntaps, 0.125, 0.125)
};

void PrintTo(const small_filter& c, std::ostream* os) { *os << c.ntaps << " taps"; }

class TbFirParallelSmall : public TbFirParallelTest, public testing::WithParamInterface<small_filter> {};

// Small filters through the whole testbench: ntaps-1 undefined zeros, then the filter's sums.
TEST_P(TbFirParallelSmall, RunsToTheEnd) {
  const small_filter& c = GetParam();
  const std::vector<std::int32_t> input = {1000, -2000, 32767, -32768, 9, -9, 17, 40000};
  write_input(input);
  tb_fir_parallel_generics g;
  g.ntaps = c.ntaps;
  tb_fir_parallel& tb = elaborate_tb_fir_parallel(g);
  kernel::run({(260 + 10 * static_cast<kernel::time_fs>(input.size())) * kernel::ns, 5000});
  EXPECT_EQ(read_records("wav_out.dat"), fir_reference::run(input, c.codes));
  // The monitors show the last words as reals.
  EXPECT_EQ(tb.xi.read(), fixed_pt::to_real(tb.x_in.read()));
  EXPECT_EQ(tb.xi.read(), -25536.0 / 32768.0);  // 40000 keeps its low 16 bits
  EXPECT_EQ(tb.yo.read(), fixed_pt::to_real(tb.y_out.read()));
}

INSTANTIATE_TEST_SUITE_P(Taps, TbFirParallelSmall, testing::Values(small_filter{2, {0, 0}}, small_filter{3, {0, 4096, 0}}),
                         [](const testing::TestParamInfo<small_filter>& param_info) {
                           return std::to_string(param_info.param.ntaps) + "_taps";
                         });

// The coefficient design stops first: no taps to compute.
TEST_F(TbFirParallelTest, TooFewTapsStopTheElaboration) {
  write_input({});
  for (const auto& [n, message] :
       {std::pair{0, "bound check failed \\(#1\\)"}, std::pair{1, "bound check failed \\(#2\\)"},
        std::pair{-1, "bound check failed \\(#2\\)"}}) {
    tb_fir_parallel_generics g;
    g.ntaps = n;
    EXPECT_EXIT(elaborate_tb_fir_parallel(g), testing::ExitedWithCode(1),
                std::string("^tb_fir_parallel:error: ") + message + "\n$");
  }
}

// With a wider output format a sum beyond -32768 to 32767 reaches the output process, which
// stops the run before writing it.
TEST_F(TbFirParallelTest, OutputOutsideTheSampleRangeStops) {
  write_input(std::vector<std::int32_t>(40, 32767));
  tb_fir_parallel_generics g;
  g.nbits_out = 17;
  g.nbits_out_int = 1;
  EXPECT_EXIT(
      {
        elaborate_tb_fir_parallel(g);
        kernel::run({700 * kernel::ns, 5000});
      },
      testing::ExitedWithCode(1),
      "tb_fir_parallel:error: bound check failed \\(#0\\)\ntb_fir_parallel:error: simulation failed\n$");
  // Records 0 to 31 (the undefined zeros) were written; record 32, the first full sum, was not.
  EXPECT_EQ(read_records("wav_out.dat"), std::vector<std::int32_t>(32, 0));
}

}  // namespace
