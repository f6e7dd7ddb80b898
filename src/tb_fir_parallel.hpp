// tb_fir_parallel: the testbench. It designs and quantises the low-pass coefficients, drives
// the clock and the reset, feeds the filter one sample of "wav_in.dat" per clock and writes
// every valid output to "wav_out.dat"; twenty clock periods after the input ends it reports
// "Test finished".
#pragma once

#include <cstdint>

#include "fir_parallel.hpp"
#include "fir_parallel_pkg.hpp"
#include "fixed_pt/fixed_pt.hpp"
#include "kernel/kernel.hpp"

struct tb_fir_parallel_generics {
  int ntaps = 33;
  int nbits_in = 16;
  int nbits_in_int = 0;
  int nbits_stages = 17;
  int nbits_stages_int = 1;
  int nbits_out = 16;
  int nbits_out_int = 0;
  bool has_in_reg = false;
  bool has_pipe_reg = true;
  bool has_out_reg = false;
  fir_parallel_pkg::fir_parallel_mode_t fir_mode = fir_parallel_pkg::fir_parallel_mode_t::transposed;
  fixed_pt::round_mode_t round_mode = fixed_pt::round_mode_t::round_nearest;      // not passed on
  fixed_pt::saturate_mode_t saturate_mode = fixed_pt::saturate_mode_t::saturate;  // not passed on
};

class tb_fir_parallel {
public:
  using sample_t = std::int32_t;  // -32768 to 32767
  static constexpr sample_t sample_low = -32768;
  static constexpr sample_t sample_high = 32767;

  // Elaborates the body `behavior` in inst: packages, signals, processes and both files.
  tb_fir_parallel(kernel::instance& inst, const tb_fir_parallel_generics& generics);
  tb_fir_parallel(const tb_fir_parallel&) = delete;
  tb_fir_parallel& operator=(const tb_fir_parallel&) = delete;

  // The processes, in registration order.
  void xi_monitor();
  void yo_monitor();
  kernel::task tb_clk();
  kernel::task tb();
  void tb_fo();

  // The generic and port map of the component instance uut_fir_parallel.
  const fir_parallel_generics& uut_generics() const { return uut_generics_; }
  const fir_parallel_ports& uut_ports() const { return uut_ports_; }
  // The instance bound to uut_fir_parallel (set by the default binding).
  fir_parallel* uut() const { return uut_; }
  void set_uut(fir_parallel& f) { uut_ = &f; }

  kernel::instance& instance() const { return inst_; }
  const tb_fir_parallel_generics& generics() const { return generics_; }

  kernel::time_fs period = 0;

  // Signals, in declaration order.
  kernel::signal<std_logic_1164::std_ulogic> clk;
  kernel::signal<std_logic_1164::std_ulogic> srst;
  kernel::signal<std_logic_1164::std_ulogic> in_valid;
  kernel::signal<fixed_pt::sfixed_t> x_in;
  kernel::signal<fixed_pt::sfixed_t> y_out;
  kernel::signal<std_logic_1164::std_ulogic> out_valid;
  kernel::signal<std_logic_1164::std_ulogic> fileout_enable;
  kernel::signal<fixed_pt::sfixed_array_t> coeff_in;
  kernel::signal<double> xi;
  kernel::signal<double> yo;

private:
  static void elaborate_unit();
  void create_signals();
  void record_uut_map();

  kernel::instance& inst_;
  tb_fir_parallel_generics generics_;

  fir_parallel_generics uut_generics_;
  fir_parallel_ports uut_ports_;
  fir_parallel* uut_ = nullptr;

  // Process variables and files.
  kernel::int_file fi_;  // of tb
  sample_t si_ = sample_low;
  kernel::int_file fo_;  // of tb_fo
  sample_t so_ = sample_low;
};
