/*
 * Builds the filter as kernel signals, processes and tap instances in two phases. The constructor
 * creates the chain signals, registers one copy process per coefficient row and records how each
 * tap will be connected, but creates no tap. bind() later turns those records into instances in
 * chain order. The records hold raw pointers to the signals, so the signals have to exist before
 * the records are written.
 */
#include "fir_parallel.hpp"

#include <string>

#include "report/report.hpp"
#include "std/math_real.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"
#include "unit_support.hpp"

using fixed_pt::sfixed_t;
using std_logic_1164::std_ulogic;
using unit_support::all_u;

namespace {

constexpr const char* source_unit = "../../../src/fir_parallel";
constexpr int line_assign_coeffs_configured = 110;
constexpr int line_coefficient_row_length = 112;
constexpr int line_first_stage_h_in = 139;
constexpr int line_first_stage_x_out = 141;
constexpr int line_gen_stages_configured = 146;

constexpr const char* generate_block = "generate";

[[noreturn]] void block_already_configured(int line) {
  report::fatal(std::string("block already configured at ") + source_unit + ":" + std::to_string(line));
}

std::string indexed(const char* name, int i) { return std::string(name) + "(" + std::to_string(i) + ")"; }

}  // namespace

fir_parallel::fir_parallel(kernel::instance& inst, const fir_parallel_generics& generics, const fir_parallel_ports& ports)
    : inst_(inst), generics_(generics), port_(ports) {
  elaborate_unit(port_);
  // The formats come first because create_signals() reads stage_proto_; the h signals must then
  // exist before the copy processes can be declared as their drivers.
  stage_proto_ = fixed_pt::sproto(generics_.nbits_stages, generics_.nbits_stages_int);
  zero_in_ = fixed_pt::to_sfixed(0, generics_.nbits_in, generics_.nbits_in_int);
  create_signals();
  register_coefficient_copies();
  record_stage_maps();
}

// The unit part: the packages, then the out ports, which start as 'U' (and so do the
// instantiating unit's signals bound to them).
void fir_parallel::elaborate_unit(const fir_parallel_ports& ports) {
  std_logic_1164::init();
  math_real::init();
  numeric_std::init();
  fixed_pt::init();
  fir_stage_pkg::init();
  fir_parallel_pkg::init();
  ports.out_valid.force(std_ulogic::U);
  ports.d_out.force_fill(std_ulogic::U);
}

// For ntaps = 4 this makes x(0) to x(2), y(0) to y(2) and h(0) to h(3): three links between four
// taps and one coefficient each. Every element is allocated on its own, so pointers to it stay
// valid while the vectors grow.
void fir_parallel::create_signals() {
  const int n = generics_.ntaps;
  x_out_.declare(inst_, "x_out", all_u(fixed_pt::sproto(generics_.nbits_out, generics_.nbits_out_int)));
  const sfixed_t stage_u = all_u(stage_proto_);
  for (int i = 0; i <= n - 2; ++i)
    x_.push_back(std::make_unique<kernel::signal<sfixed_t>>(inst_, indexed("x", i), stage_u));
  for (int i = 0; i <= n - 2; ++i)
    y_.push_back(std::make_unique<kernel::signal<sfixed_t>>(inst_, indexed("y", i), stage_u));
  for (int i = 0; i <= n - 1; ++i)
    h_.push_back(std::make_unique<kernel::signal<sfixed_t>>(inst_, indexed("h", i), stage_u));
}

void fir_parallel::register_coefficient_copies() {
  for (int i = 0; i <= generics_.ntaps - 1; ++i) {
    // The process keeps a pointer to its block, so the block lives on the heap, where growth of
    // assign_coeffs_ cannot move it.
    assign_coeffs_.push_back(std::make_unique<assign_coeffs_block>(assign_coeffs_block{this, i}));
    kernel::instance& block = inst_.add_child(indexed("assign_coeffs", i), generate_block);
    kernel::method_process& p = kernel::add_method<&assign_coeffs_block::proc_assign_coeff>(
        assign_coeffs_.back().get(), block, "proc_assign_coeff", port_.h_in);
    h(i).declare_driver(p);
  }
}

// Only the last tap gets the caller's rounding and saturation, so they apply once, where the sum
// leaves the stage format for the output format.
fir_stage_generics fir_parallel::stage_generics(int in_bits, int in_int, int out_bits, int out_int, bool last) const {
  fir_stage_generics g;
  g.nbits_in = in_bits;
  g.nbits_in_int = in_int;
  g.nbits_out = out_bits;
  g.nbits_out_int = out_int;
  g.has_in_reg = generics_.has_in_reg;
  g.has_pipe_reg = generics_.has_pipe_reg;
  g.has_out_reg = generics_.has_out_reg;
  g.fir_mode = fir_stage_pkg::fir_stage_mode_t::transposed;
  g.round_mode = last ? generics_.round_mode : fixed_pt::round_mode_t::none;
  g.saturate_mode = last ? generics_.saturate_mode : fixed_pt::saturate_mode_t::none;
  return g;
}

// Tap position p multiplies by h(ntaps-1-p). Only two associations can name an element
// outside its signal: h(ntaps-1) when ntaps < 1 and x(0) when ntaps = 1; with ntaps >= 2
// every other index lies inside its range.
void fir_parallel::record_stage_maps() {
  const int n = generics_.ntaps;
  const int in_bits = generics_.nbits_in, in_int = generics_.nbits_in_int;
  const int st_bits = generics_.nbits_stages, st_int = generics_.nbits_stages_int;
  const int out_bits = generics_.nbits_out, out_int = generics_.nbits_out_int;

  // Both checks precede the first record because h() and x() index their vectors without a check
  // of their own.
  if (n - 1 < 0) report::bound_check_failure(source_unit, line_first_stage_h_in);
  if (n - 2 < 0) report::bound_check_failure(source_unit, line_first_stage_x_out);
  // All taps share in_valid and the register options, so their valid flags move in step and the
  // first tap's out_valid can stand for the whole chain.
  stage_maps_.push_back({"uut_first_stage", -1, stage_generics(in_bits, in_int, st_bits, st_int, false), &port_.d_in,
                         nullptr, &h(n - 1), &port_.out_valid, &x(0), &y(0)});
  // For ntaps = 4, i = 1 joins x(0), y(0) and h(2) to x(1) and y(1), and i = 2 joins x(1), y(1)
  // and h(1) to x(2) and y(2). For ntaps = 2 the loop is empty and the last tap directly follows
  // the first.
  for (int i = 1; i <= n - 2; ++i) {
    stage_maps_.push_back({"uut_stages", i, stage_generics(st_bits, st_int, st_bits, st_int, false), &x(i - 1),
                           &y(i - 1), &h(n - 1 - i), nullptr, &x(i), &y(i)});
  }
  stage_maps_.push_back({"uut_last_stage", -1, stage_generics(st_bits, st_int, out_bits, out_int, true), &x(n - 2),
                         &y(n - 2), &h(0), nullptr, &x_out_, &port_.d_out});
}

void fir_parallel::bind() {
  // The copy blocks are checked before any tap is made, so with at least one tap a repeated call
  // stops here and adds no instances.
  for (auto& block : assign_coeffs_) {
    if (block->configured) block_already_configured(line_assign_coeffs_configured);
    block->configured = true;
  }
  for (stage_map& map : stage_maps_) {
    if (map.iteration < 0) {
      bind_stage(map, inst_);
      continue;
    }
    if (map.configured) block_already_configured(line_gen_stages_configured);
    map.configured = true;
    bind_stage(map, inst_.add_child(indexed("gen_stages", map.iteration), generate_block));
  }
}

// Creates the tap's instance, gives its constant-tied and open ports signals of their own,
// and elaborates it. Ports are bound by reference: they add no signal and no delta cycle.
void fir_parallel::bind_stage(stage_map& map, kernel::instance& parent) {
  kernel::instance& tap = parent.add_child(map.label, "fir_stage");
  kernel::signal<sfixed_t>* y_in = map.y_in;
  if (y_in == nullptr) {
    constant_ports_.push_back(std::make_unique<kernel::signal<sfixed_t>>(tap, "y_in", zero_in_));
    y_in = constant_ports_.back().get();
  }
  kernel::signal<std_ulogic>* out_valid = map.out_valid;
  if (out_valid == nullptr) {
    open_ports_.push_back(std::make_unique<kernel::signal<std_ulogic>>(tap, "out_valid", std_ulogic::U));
    out_valid = open_ports_.back().get();
  }
  // The list is positional and must follow the field order of fir_stage_ports; many neighbours
  // share a type, so a swap would still compile.
  const fir_stage_ports ports{port_.srst, port_.clk,  port_.in_valid, *map.x_in, *y_in,
                              *map.h_in,  *out_valid, *map.x_out,     *map.y_out};
  stages_.push_back(&kernel::make_unit<fir_stage>(tap, map.generics, ports));
}

void fir_parallel::assign_coeffs_block::proc_assign_coeff() {
  const sfixed_t row = fixed_pt::to_sfixed(filter->port_.h_in.read(), i);
  // The width of h_in's rows is set by the caller, so each run compares it with the nbits_stages
  // bits of h(i) before assigning.
  if (row.length() != filter->generics_.nbits_stages)
    report::bound_check_failure(source_unit, line_coefficient_row_length);
  filter->h(i).assign(row);
}
