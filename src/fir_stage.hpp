// fir_stage: one tap of the transposed FIR filter.
//
// The tap requantises its sample, coefficient and incoming partial sum into its input format,
// multiplies sample and coefficient into its output format, keeps the partial sum in a
// register loaded at each rising clock edge with in_valid '1', and presents register plus
// product on y_out. Optional registers: the input registers (xin, hin, valid) and the
// pipeline register (prod, p_valid); every register has the synchronous reset srst.
#pragma once

#include <cstdint>

#include "fir_stage_pkg.hpp"
#include "fixed_pt/fixed_pt.hpp"
#include "kernel/kernel.hpp"

struct fir_stage_generics {
  int nbits_in = 0;
  int nbits_in_int = 0;
  int nbits_out = 0;
  int nbits_out_int = 0;
  bool has_in_reg = false;
  bool has_pipe_reg = false;
  bool has_out_reg = false;                                                                // no effect
  fir_stage_pkg::fir_stage_mode_t fir_mode = fir_stage_pkg::fir_stage_mode_t::transposed;  // no effect
  fixed_pt::round_mode_t round_mode = fixed_pt::round_mode_t::none;
  fixed_pt::saturate_mode_t saturate_mode = fixed_pt::saturate_mode_t::none;
};

// Ports bound by reference: each is its actual's signal object.
struct fir_stage_ports {
  kernel::signal<std_logic_1164::std_ulogic>& srst;
  kernel::signal<std_logic_1164::std_ulogic>& clk;
  kernel::signal<std_logic_1164::std_ulogic>& in_valid;
  kernel::signal<fixed_pt::sfixed_t>& x_in;
  kernel::signal<fixed_pt::sfixed_t>& y_in;
  kernel::signal<fixed_pt::sfixed_t>& h_in;
  kernel::signal<std_logic_1164::std_ulogic>& out_valid;
  kernel::signal<fixed_pt::sfixed_t>& x_out;
  kernel::signal<fixed_pt::sfixed_t>& y_out;
};

class fir_stage {
public:
  // Elaborates the unit and its body `behavioral` in inst: initialises its packages, sets the
  // out ports to 'U', creates the signals and registers the four processes.
  fir_stage(kernel::instance& inst, const fir_stage_generics& generics, const fir_stage_ports& ports);
  fir_stage(const fir_stage&) = delete;
  fir_stage& operator=(const fir_stage&) = delete;

  // The processes, in registration order.
  void proc_in_reg_y();
  void proc_in_reg_hx();
  void proc_pipe_reg();
  void proc_out_reg();

  const fir_stage_generics& generics() const { return generics_; }

private:
  // A result computed from signals, valid while none of them has changed since the cycle in
  // which it was computed. The formats are fixed at elaboration, so unchanged arguments give
  // the same result: a run whose inputs did not change re-schedules the value it holds
  // instead of recomputing it. Disabled where the computation could report (its reports
  // must repeat on every run).
  struct memo {
    static constexpr std::uint64_t never = ~std::uint64_t{0};
    std::uint64_t cycle = never;
    bool enabled = false;
    template <class... S>
    bool holds(const S&... inputs) const {
      return cycle != never && (!inputs.changed_since(cycle) && ...);
    }
    void computed() { cycle = enabled ? kernel::current_cycle() : never; }
    // The result was not kept (it went straight into a signal as a code).
    void forget() { cycle = never; }
  };

  static void elaborate_unit(const fir_stage_ports& ports);
  void register_processes();
  void declare_held_wakes(bool silent);
  // The general part of each process (values not all binary, reset, the first runs), apart
  // so that the common runs stay short.
  [[gnu::noinline]] void in_reg_y_edge();
  [[gnu::noinline]] void in_reg_hx_compute();
  [[gnu::noinline]] void pipe_reg_general();
  [[gnu::noinline]] void compute_product();
  [[gnu::always_inline]] inline bool pipe_codes();
  [[gnu::noinline]] void out_reg_compute();
  const fixed_pt::sfixed_t& x_in_requantised();
  const fixed_pt::sfixed_t& h_in_requantised();
  const fixed_pt::sfixed_t& x_out_requantised();

  // Assigns a requantised value to one of the stage's own registers, stopping the run when
  // its length differs from the target's.
  static void assign_checked(kernel::signal<fixed_pt::sfixed_t>& target, const fixed_pt::sfixed_t& value, int line);
  static void check_length(const fixed_pt::sfixed_t& target, const fixed_pt::sfixed_t& value, int line);

  // What the frequent runs read comes first, so that it shares few cache lines.
  fir_stage_ports port_;
  fir_stage_generics generics_;
  bool codes_ = false;     // values are computed as raw codes where they are all binary
  bool hx_codes_ = false;  // and proc_in_reg_hx has no registers
  // A bit per element of the full sum.
  std::uint64_t sum_mask_ = 0;
  // Whole runs of proc_in_reg_hx (without input registers) and of proc_out_reg.
  memo hx_memo_, out_memo_;
  // The last requantised inputs, the full-width product and sum: their memos.
  memo x_memo_, h_memo_, x_out_memo_, y_memo_, product_memo_, sum_memo_;

  // The stage's requantisations, product and sum, with their formats fixed.
  fixed_pt::sfixed_reshaper x_to_in_, x_to_out_, y_to_in_, product_to_out_, sum_to_out_, h_to_in_;
  fixed_pt::sfixed_product product_;
  fixed_pt::sfixed_sum sum_;

  // Signals of the body (declared in the order xin, yin, hin, prod, valid, p_valid).
  kernel::signal<fixed_pt::sfixed_t> xin_;
  kernel::signal<fixed_pt::sfixed_t> yin_;
  kernel::signal<fixed_pt::sfixed_t> hin_;
  kernel::signal<fixed_pt::sfixed_t> prod_;
  kernel::signal<std_logic_1164::std_ulogic> valid_;
  kernel::signal<std_logic_1164::std_ulogic> p_valid_;

  kernel::instance& inst_;
  kernel::method_process* in_reg_y_ = nullptr;
  kernel::method_process* in_reg_hx_ = nullptr;
  kernel::method_process* pipe_reg_ = nullptr;
  kernel::method_process* out_reg_ = nullptr;

  // Formats fixed at elaboration, and the reset values in them.
  fixed_pt::sfixed_t in_proto_;
  fixed_pt::sfixed_t out_proto_;
  fixed_pt::sfixed_t in_zero_;
  fixed_pt::sfixed_t out_zero_;

  // Process variables of proc_pipe_reg and proc_out_reg.
  fixed_pt::sfixed_t p_;
  fixed_pt::sfixed_t yout_;

  // The last requantised inputs, the full-width product and sum.
  fixed_pt::sfixed_t x_in_value_, h_in_value_, y_in_value_, x_out_value_;
  fixed_pt::sfixed_t full_product_, full_sum_;
};
