// fir_stage: one tap of the transposed FIR filter.
//
// The tap requantises its sample, coefficient and incoming partial sum into its input format,
// multiplies sample and coefficient into its output format, keeps the partial sum in a
// register loaded at each rising clock edge with in_valid '1', and presents register plus
// product on y_out. Optional registers: the input registers (xin, hin, valid) and the
// pipeline register (prod, p_valid); every register has the synchronous reset srst.
#pragma once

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
  static void elaborate_unit(const fir_stage_ports& ports);
  void register_processes();
  void check_formats() const;
  void declare_held_wakes();
  void load_inputs();
  void note_product() const;

  // What the frequent runs read comes first.
  fir_stage_ports port_;
  fir_stage_generics generics_;

  // The stage's operations, with their formats fixed here once: the requantisations of the
  // sample, the coefficient and the partial sum into the input format and of the sample into
  // the output format; the product into the output format; the sum narrowed with the stage's
  // own modes.
  fixed_pt::sfixed_reshaper x_to_in_, h_to_in_, y_to_in_, x_to_out_;
  fixed_pt::sfixed_multiplier product_;
  fixed_pt::sfixed_adder sum_;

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
};
