/*
 * Drives the filter with integer samples read from a file and writes its valid outputs to another.
 * The constructor sets up the signals, the coefficients and the processes, which then work
 * together only through signals: tb_clk toggles the clock, tb feeds x_in and in_valid, and tb_fo
 * records y_out at rising edges. The filter under test is described by uut_generics_ and connected
 * through uut_ports_.
 */
#include "tb_fir_parallel.hpp"

#include "filter_pkg.hpp"
#include "pck_fmt/pck_fmt.hpp"
#include "report/report.hpp"
#include "std/math_real.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"
#include "std/textio.hpp"
#include "unit_support.hpp"

using fixed_pt::sfixed_array_t;
using fixed_pt::sfixed_t;
using std_logic_1164::direction;
using std_logic_1164::operator""_sl;
using std_logic_1164::std_ulogic;
using unit_support::all_u;

namespace {

constexpr const char* unit_name = "tb_fir_parallel";
constexpr const char* source_unit = "../../../src/tb_fir_parallel";
constexpr int line_coeff_in_shape = 95;
constexpr int line_test_finished = 173;
constexpr int column_test_finished = 16;

constexpr const char* input_file = "wav_in.dat";
constexpr const char* output_file = "wav_out.dat";

// The low-pass design of the testbench: cutoff and gain.
constexpr double lowpass_cutoff = 0.125;
constexpr double lowpass_gain = 0.125;

// Compares lengths only; index bounds and direction may differ.
bool same_shape(const sfixed_array_t& a, const sfixed_array_t& b) {
  return a.row_length() == b.row_length() && a.col_length() == b.col_length();
}

}  // namespace

tb_fir_parallel::tb_fir_parallel(kernel::instance& inst, const tb_fir_parallel_generics& generics)
    : inst_(inst), generics_(generics), uut_ports_{srst, clk, coeff_in, in_valid, x_in, out_valid, y_out} {
  elaborate_unit();
  // The period is set before the two threads are created, since both compute their waits from it.
  period = 10 * kernel::ns;
  create_signals();

  xi.declare_driver(kernel::add_method<&tb_fir_parallel::xi_monitor>(this, inst_, "xi_monitor", x_in));
  yo.declare_driver(kernel::add_method<&tb_fir_parallel::yo_monitor>(this, inst_, "yo_monitor", y_out));

  record_uut_map();

  clk.declare_driver(kernel::add_thread(inst_, "tb_clk", tb_clk()));

  kernel::thread_process& stimulus = kernel::add_thread(inst_, "tb", tb());
  // The stimulus first touches this file after its six periods of initial waiting, so it is open
  // by then.
  fi_.open(input_file, kernel::file_mode::read);
  si_ = sample_low;
  srst.declare_driver(stimulus);
  x_in.declare_driver(stimulus);
  in_valid.declare_driver(stimulus);

  kernel::method_process& output =
      kernel::add_method<&tb_fir_parallel::tb_fo>(this, inst_, "tb_fo", clk, fileout_enable, out_valid);
  // tb_fo acts only at a rising clock edge: the kernel need not call it otherwise.
  output.wake_on(clk, kernel::wake::rising).wake_on(fileout_enable, kernel::wake::held);
  output.wake_on(out_valid, kernel::wake::held);
  fo_.open(output_file, kernel::file_mode::write);
  so_ = sample_low;
}

// The packages the testbench uses, in its order; fir_parallel_pkg initialises filter_pkg
// itself, so the later request finds it done.
void tb_fir_parallel::elaborate_unit() {
  std_logic_1164::init();
  math_real::init();
  numeric_std::init();
  textio::init();
  fixed_pt::init();
  fir_parallel_pkg::init();
  filter_pkg::init();
  pck_fmt::init();
}

void tb_fir_parallel::create_signals() {
  const tb_fir_parallel_generics& g = generics_;
  clk.declare(inst_, "clk", '0'_sl);
  // Reset is active from time zero, until tb releases it after four periods.
  srst.declare(inst_, "srst", '1'_sl);
  in_valid.declare(inst_, "in_valid", '0'_sl);
  x_in.declare(inst_, "x_in", all_u(fixed_pt::sproto(g.nbits_in, g.nbits_in_int)));
  y_out.declare(inst_, "y_out", all_u(fixed_pt::sproto(g.nbits_out, g.nbits_out_int)));
  out_valid.declare(inst_, "out_valid", '0'_sl);
  fileout_enable.declare(inst_, "fileout_enable", '1'_sl);

  const sfixed_t column_proto = fixed_pt::sproto(g.nbits_stages, g.nbits_stages_int);
  const sfixed_array_t declared(0, direction::to, g.ntaps - 1, column_proto.left(), column_proto.dir(),
                                column_proto.right());
  const sfixed_array_t coefficients = fir_parallel_pkg::to_sfixed_array(
      filter_pkg::filtercoef_lowpass(g.ntaps, lowpass_cutoff, lowpass_gain), g.nbits_stages, g.nbits_stages_int);
  if (!same_shape(coefficients, declared)) report::bound_check_failure(source_unit, line_coeff_in_shape);
  // The coefficients are the signal's initial value and no process of the testbench drives it, so
  // they stay constant for the whole run.
  coeff_in.declare(inst_, "coeff_in", coefficients);

  xi.declare(inst_, "xi", 0.0);
  yo.declare(inst_, "yo", 0.0);
}

// The filter gets the testbench's generics of the same names, but narrows its output with
// the modes none and none whatever round_mode and saturate_mode say.
void tb_fir_parallel::record_uut_map() {
  const tb_fir_parallel_generics& g = generics_;
  // The list is positional: the seven integers and then the three flags must keep the order of the
  // struct's fields, as a swap among equal types would still compile.
  uut_generics_ = {g.ntaps,
                   g.nbits_in,
                   g.nbits_in_int,
                   g.nbits_stages,
                   g.nbits_stages_int,
                   g.nbits_out,
                   g.nbits_out_int,
                   g.has_in_reg,
                   g.has_pipe_reg,
                   g.has_out_reg,
                   g.fir_mode,
                   fixed_pt::round_mode_t::none,
                   fixed_pt::saturate_mode_t::none};
}

void tb_fir_parallel::xi_monitor() { xi.assign(fixed_pt::to_real(x_in.read())); }

void tb_fir_parallel::yo_monitor() { yo.assign(fixed_pt::to_real(y_out.read())); }

// The clock starts at '0' and is inverted on the first run, so with a 10 ns period it rises at 0,
// 10, 20 ns and falls at 5, 15, 25 ns. The loop has no end, so the simulation never runs out of
// events by itself.
kernel::task tb_fir_parallel::tb_clk() {
  for (;;) {
    clk.assign(~clk.read());
    co_await kernel::wait_for(period / 2);
  }
}

// Reset lasts 4 periods and 2 more pass before the first sample, which is therefore applied at 60
// ns.
kernel::task tb_fir_parallel::tb() {
  co_await kernel::wait_for(4 * period);
  srst.assign('0'_sl);
  co_await kernel::wait_for(2 * period);
  while (!fi_.end_of_file()) {
    si_ = fi_.read();
    // The current value of x_in serves only to give the format of the conversion.
    x_in.assign(fixed_pt::to_sfixed(si_, x_in.read()));
    in_valid.assign('1'_sl);
    co_await kernel::wait_for(period);
    // Later samples are assigned in response to a rising edge and reach x_in a delta cycle after
    // it, so registers clocked by that edge still take the previous sample.
    co_await kernel::wait_until([this] { return kernel::rising_edge(clk); }, clk);
  }
  in_valid.assign('0'_sl);
  // The partial-sum registers hold while in_valid is '0', so this wait only lets valid flags
  // already in the optional registers reach tb_fo; it does not flush the chain with zeros.
  co_await kernel::wait_for(20 * period);
  report::assertion(unit_name, line_test_finished, column_test_finished, report::severity::error, "Test finished");
  // The thread is parked after its report, so the stimulus is played once.
  co_await kernel::wait_forever();
}

// One record per rising edge at which the output is valid and file output enabled.
void tb_fir_parallel::tb_fo() {
  if (!kernel::rising_edge(clk)) return;
  if (fileout_enable.read() != '1'_sl) return;
  if (out_valid.read() != '1'_sl) return;
  // At the edge y_out still shows the value from before it, because registers clocked by the same
  // edge update a delta cycle later. The range check comes before the write, so it sees the value
  // first.
  so_ = fixed_pt::to_integer(y_out.read());
  if (so_ < sample_low || so_ > sample_high) report::bound_check_failed(0);
  fo_.write(so_);
}
