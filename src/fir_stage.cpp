#include "fir_stage.hpp"

#include "kernel/report.hpp"
#include "std/math_real.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"

using fixed_pt::sfixed_t;
using std_logic_1164::logic_array;
using std_logic_1164::operator""_sl;
using std_logic_1164::std_ulogic;

namespace {

constexpr const char* source_unit = "../../../src/fir_stage";

// Source lines of the length checks, one per assignment of a requantised value.
constexpr int line_yin_reset = 75;
constexpr int line_yin_load = 77;
constexpr int line_xin_reg_reset = 89;
constexpr int line_hin_reg_reset = 90;
constexpr int line_xin_reg_load = 95;
constexpr int line_hin_reg_load = 96;
constexpr int line_xin_follow = 101;
constexpr int line_hin_follow = 102;
constexpr int line_prod_load = 111;
constexpr int line_p_product = 113;
constexpr int line_prod_reset = 117;
constexpr int line_yout_sum = 134;

sfixed_t all_u(const sfixed_t& proto) {
  return sfixed_t(proto.high(), std_logic_1164::direction::downto, proto.low(), std_ulogic::U);
}

// The same elements in the same positions; for up to 64 elements a compare of four words.
bool same_elements(const logic_array& a, const logic_array& b) {
  if (a.length() != b.length()) return false;
  if (!a.fits_inline()) return a.same_elements(b);
  for (int p = 0; p < logic_array::n_planes; ++p)
    if (a.plane(p)[0] != b.plane(p)[0]) return false;
  return true;
}

// dst := src, bounds included; for up to 64 elements of the same shape a copy of four words.
void copy_value(logic_array& dst, const logic_array& src) {
  if (dst.fits_inline() && dst.same_bounds(src)) {
    for (int p = 0; p < logic_array::n_planes; ++p) dst.plane(p)[0] = src.plane(p)[0];
  } else {
    dst = src;
  }
}

}  // namespace

bool fir_stage::memo::holds(const sfixed_t& x) const { return valid && same_elements(a, x); }

bool fir_stage::memo::holds(const sfixed_t& x, const sfixed_t& y) const {
  return valid && same_elements(a, x) && same_elements(b, y);
}

void fir_stage::memo::remember(const sfixed_t& x) {
  copy_value(a, x);
  valid = enabled;
}

void fir_stage::memo::remember(const sfixed_t& x, const sfixed_t& y) {
  copy_value(b, y);
  remember(x);
}

fir_stage::fir_stage(kernel::instance& inst, const fir_stage_generics& generics, const fir_stage_ports& ports)
    : inst_(inst), generics_(generics), port_(ports) {
  elaborate_unit(port_);

  in_proto_ = fixed_pt::sproto(generics_.nbits_in, generics_.nbits_in_int);
  out_proto_ = fixed_pt::sproto(generics_.nbits_out, generics_.nbits_out_int);
  in_zero_ = fixed_pt::to_sfixed(0, in_proto_);
  out_zero_ = fixed_pt::to_sfixed(0, out_proto_);

  xin_.declare(inst_, "xin", all_u(in_proto_));
  yin_.declare(inst_, "yin", all_u(in_proto_));
  hin_.declare(inst_, "hin", all_u(in_proto_));
  prod_.declare(inst_, "prod", all_u(out_proto_));
  valid_.declare(inst_, "valid", std_ulogic::U);
  p_valid_.declare(inst_, "p_valid", std_ulogic::U);

  // With targets whose top index is 0 or more no requantisation here can report (the sum's
  // format covers both operands), and none and the other implemented rounding modes report
  // nothing: then every result depends on its arguments alone.
  const bool silent = generics_.nbits_in_int >= 0 && generics_.nbits_out_int >= 0 &&
                      generics_.round_mode != fixed_pt::round_mode_t::round_neg_infinity &&
                      generics_.round_mode != fixed_pt::round_mode_t::round_half_down;
  for (memo* m : {&y_in_memo_, &x_in_memo_, &h_in_memo_, &x_out_memo_, &product_memo_, &sum_memo_})
    m->enabled = silent;

  register_processes();
}

// The unit part: the packages, then the out ports, which start as 'U' (and, being their
// actuals' signals, so do the signals they are bound to).
void fir_stage::elaborate_unit(const fir_stage_ports& ports) {
  std_logic_1164::init();
  math_real::init();
  numeric_std::init();
  fixed_pt::init();
  fir_stage_pkg::init();
  ports.out_valid.force(std_ulogic::U);
  ports.x_out.force_fill(std_ulogic::U);
  ports.y_out.force_fill(std_ulogic::U);
}

void fir_stage::register_processes() {
  kernel::method_process& in_reg_y =
      kernel::add_method<&fir_stage::proc_in_reg_y>(this, inst_, "proc_in_reg_y", port_.srst, port_.clk,
                                                    port_.in_valid, port_.y_in);
  yin_.declare_driver(in_reg_y);

  kernel::method_process& in_reg_hx =
      kernel::add_method<&fir_stage::proc_in_reg_hx>(this, inst_, "proc_in_reg_hx", port_.srst, port_.clk,
                                                     port_.in_valid, port_.x_in, port_.h_in);
  xin_.declare_driver(in_reg_hx);
  hin_.declare_driver(in_reg_hx);
  valid_.declare_driver(in_reg_hx);
  port_.x_out.declare_driver(in_reg_hx);

  kernel::method_process& pipe_reg = kernel::add_method<&fir_stage::proc_pipe_reg>(
      this, inst_, "proc_pipe_reg", port_.srst, port_.clk, valid_, xin_, hin_);
  prod_.declare_driver(pipe_reg);
  p_valid_.declare_driver(pipe_reg);
  p_ = all_u(out_proto_);

  kernel::method_process& out_reg = kernel::add_method<&fir_stage::proc_out_reg>(
      this, inst_, "proc_out_reg", port_.srst, port_.clk, p_valid_, prod_, yin_);
  port_.y_out.declare_driver(out_reg);
  port_.out_valid.declare_driver(out_reg);
  yout_ = all_u(out_proto_);
}

const sfixed_t& fir_stage::requantised(memo& m, sfixed_t& last, const sfixed_t& arg, const sfixed_t& proto) {
  if (!m.holds(arg)) {
    last = fixed_pt::to_sfixed(arg, proto);
    m.remember(arg);
  }
  return last;
}

void fir_stage::assign_checked(kernel::signal<sfixed_t>& target, const sfixed_t& value, int line) {
  if (value.length() != target.read().length()) report::bound_check_failure(source_unit, line);
  target.assign(value);
}

void fir_stage::set_checked(sfixed_t& target, const sfixed_t& value, int line) {
  if (value.length() != target.length()) report::bound_check_failure(source_unit, line);
  target.assign_elements(value);
}

// The partial-sum register: always a register, loaded when in_valid is '1'.
void fir_stage::proc_in_reg_y() {
  if (!kernel::rising_edge(port_.clk)) return;
  if (port_.srst.read() == '1'_sl) {
    assign_checked(yin_, in_zero_, line_yin_reset);
  } else if (port_.in_valid.read() == '1'_sl) {
    assign_checked(yin_, requantised(y_in_memo_, y_in_value_, port_.y_in.read(), in_proto_), line_yin_load);
  }
}

// Sample, coefficient and valid flag into the input format (registered or not), and the
// sample passed on to the next tap, never registered.
void fir_stage::proc_in_reg_hx() {
  if (!generics_.has_in_reg) {
    assign_checked(xin_, requantised(x_in_memo_, x_in_value_, port_.x_in.read(), in_proto_), line_xin_follow);
    assign_checked(hin_, requantised(h_in_memo_, h_in_value_, port_.h_in.read(), in_proto_), line_hin_follow);
    valid_.assign(port_.in_valid.read());
  } else if (kernel::rising_edge(port_.clk)) {
    if (port_.srst.read() == '1'_sl) {
      assign_checked(xin_, in_zero_, line_xin_reg_reset);
      assign_checked(hin_, in_zero_, line_hin_reg_reset);
      valid_.assign('0'_sl);
    } else {
      valid_.assign(port_.in_valid.read());
      if (port_.in_valid.read() == '1'_sl) {
        assign_checked(xin_, requantised(x_in_memo_, x_in_value_, port_.x_in.read(), in_proto_), line_xin_reg_load);
        assign_checked(hin_, requantised(h_in_memo_, h_in_value_, port_.h_in.read(), in_proto_), line_hin_reg_load);
      }
    }
  }
  port_.x_out.assign(requantised(x_out_memo_, x_out_value_, port_.x_in.read(), out_proto_));
}

// The product in the output format, registered at every rising edge outside reset whatever
// the valid flag (only p_valid carries validity). p keeps the last product, so unchanged
// operands leave it as it is.
void fir_stage::proc_pipe_reg() {
  if (!product_memo_.holds(xin_.read(), hin_.read())) {
    set_checked(p_, fixed_pt::to_sfixed(xin_.read() * hin_.read(), p_), line_p_product);
    product_memo_.remember(xin_.read(), hin_.read());
  }
  if (!generics_.has_pipe_reg) {
    assign_checked(prod_, p_, line_prod_load);
    p_valid_.assign(valid_.read());
  } else if (kernel::rising_edge(port_.clk)) {
    if (port_.srst.read() == '1'_sl) {
      assign_checked(prod_, out_zero_, line_prod_reset);
      p_valid_.assign('0'_sl);
    } else {
      assign_checked(prod_, p_, line_prod_load);
      p_valid_.assign(valid_.read());
    }
  }
}

// Register plus product, narrowed with the stage's own modes. Combinational despite its
// name: on a clock or reset event it recomputes the same value, which causes no event.
void fir_stage::proc_out_reg() {
  if (!sum_memo_.holds(yin_.read(), prod_.read())) {
    set_checked(yout_,
                fixed_pt::to_sfixed(yin_.read() + prod_.read(), yout_, generics_.round_mode, generics_.saturate_mode),
                line_yout_sum);
    sum_memo_.remember(yin_.read(), prod_.read());
  }
  port_.y_out.assign(yout_);
  port_.out_valid.assign(p_valid_.read());
}
