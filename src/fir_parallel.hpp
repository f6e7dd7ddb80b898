// fir_parallel: the transposed-form FIR filter, a chain of ntaps fir_stage taps.
//
// The sample passes combinationally along the chain (one delta cycle per tap); tap p
// multiplies it by coefficient h(ntaps-1-p) and adds the partial sum registered from tap p-1;
// the last tap's sum is d_out. Coefficients are copied from the array port h_in into one
// signal per row.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "fir_parallel_pkg.hpp"
#include "fir_stage.hpp"
#include "fixed_pt/fixed_pt.hpp"
#include "kernel/kernel.hpp"

struct fir_parallel_generics {
  int ntaps = 0;
  int nbits_in = 0;
  int nbits_in_int = 0;
  int nbits_stages = 0;
  int nbits_stages_int = 0;
  int nbits_out = 0;
  int nbits_out_int = 0;
  bool has_in_reg = false;
  bool has_pipe_reg = false;
  bool has_out_reg = false;
  fir_parallel_pkg::fir_parallel_mode_t fir_mode = fir_parallel_pkg::fir_parallel_mode_t::transposed;  // not read
  fixed_pt::round_mode_t round_mode = fixed_pt::round_mode_t::none;                                    // last tap only
  fixed_pt::saturate_mode_t saturate_mode = fixed_pt::saturate_mode_t::none;                           // last tap only
};

// Ports bound by reference: each is its actual's signal object.
struct fir_parallel_ports {
  kernel::signal<std_logic_1164::std_ulogic>& srst;
  kernel::signal<std_logic_1164::std_ulogic>& clk;
  kernel::signal<fixed_pt::sfixed_array_t>& h_in;
  kernel::signal<std_logic_1164::std_ulogic>& in_valid;
  kernel::signal<fixed_pt::sfixed_t>& d_in;
  kernel::signal<std_logic_1164::std_ulogic>& out_valid;
  kernel::signal<fixed_pt::sfixed_t>& d_out;
};

class fir_parallel {
public:
  // Elaborates the unit and its body `behavioral` in inst: packages, out ports to 'U', the
  // chain signals, one coefficient-copy process per tap and the maps of the taps.
  fir_parallel(kernel::instance& inst, const fir_parallel_generics& generics, const fir_parallel_ports& ports);
  fir_parallel(const fir_parallel&) = delete;
  fir_parallel& operator=(const fir_parallel&) = delete;

  // The default binding of the body: creates and elaborates the taps in chain order.
  // Binding twice is the program error "block already configured".
  void bind();

  const fir_parallel_generics& generics() const { return generics_; }
  int ntaps() const { return generics_.ntaps; }
  // The taps in chain order (position 0 first); empty before bind().
  const std::vector<fir_stage*>& stages() const { return stages_; }
  kernel::signal<fixed_pt::sfixed_t>& x(int i) { return *x_[static_cast<std::size_t>(i)]; }
  kernel::signal<fixed_pt::sfixed_t>& y(int i) { return *y_[static_cast<std::size_t>(i)]; }
  kernel::signal<fixed_pt::sfixed_t>& h(int i) { return *h_[static_cast<std::size_t>(i)]; }

private:
  // One iteration of the generate loop assign_coeffs: copies row i of h_in into h(i).
  struct assign_coeffs_block {
    fir_parallel* filter;
    int i;
    bool configured = false;
    void proc_assign_coeff();
  };

  // The map of one tap instance: its generics and the actuals of its ports. The constant-tied
  // y_in and an open out_valid get signals of their own when the tap is bound.
  struct stage_map {
    const char* label;
    int iteration;  // gen_stages(i) for a middle tap, else -1
    fir_stage_generics generics;
    kernel::signal<fixed_pt::sfixed_t>* x_in;
    kernel::signal<fixed_pt::sfixed_t>* y_in;  // nullptr: tied to zero_in
    kernel::signal<fixed_pt::sfixed_t>* h_in;
    kernel::signal<std_logic_1164::std_ulogic>* out_valid;  // nullptr: open
    kernel::signal<fixed_pt::sfixed_t>* x_out;
    kernel::signal<fixed_pt::sfixed_t>* y_out;
    bool configured = false;
  };

  static void elaborate_unit(const fir_parallel_ports& ports);
  void create_signals();
  void register_coefficient_copies();
  void record_stage_maps();
  fir_stage_generics stage_generics(int in_bits, int in_int, int out_bits, int out_int, bool last) const;
  void bind_stage(stage_map& map, kernel::instance& parent);

  kernel::instance& inst_;
  fir_parallel_generics generics_;
  fir_parallel_ports port_;

  fixed_pt::sfixed_t stage_proto_;  // element format of coeff_array_t and stages_array_t
  fixed_pt::sfixed_t zero_in_;

  kernel::signal<fixed_pt::sfixed_t> x_out_;
  std::vector<std::unique_ptr<kernel::signal<fixed_pt::sfixed_t>>> x_;  // 0 to ntaps-2
  std::vector<std::unique_ptr<kernel::signal<fixed_pt::sfixed_t>>> y_;  // 0 to ntaps-2
  std::vector<std::unique_ptr<kernel::signal<fixed_pt::sfixed_t>>> h_;  // 0 to ntaps-1

  std::vector<std::unique_ptr<assign_coeffs_block>> assign_coeffs_;
  std::vector<stage_map> stage_maps_;  // first, gen_stages(1 .. ntaps-2), last

  // Signals that ports of the taps get of their own: the first tap's y_in and the open
  // out_valid of every other tap.
  std::vector<std::unique_ptr<kernel::signal<fixed_pt::sfixed_t>>> constant_ports_;
  std::vector<std::unique_ptr<kernel::signal<std_logic_1164::std_ulogic>>> open_ports_;

  std::vector<fir_stage*> stages_;
};
