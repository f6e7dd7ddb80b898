#include "fir_stage.hpp"

#include "kernel/report.hpp"
#include "std/math_real.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"

using fixed_pt::sfixed_t;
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

sfixed_t all_u(const sfixed_t& proto) { return sfixed_t(proto.high(), std_logic_1164::direction::downto, proto.low(), std_ulogic::U); }

}  // namespace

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

  // With a target whose top index is 0 or more no requantisation here can report (the
  // sum's format covers both operands), and none and the other implemented rounding modes
  // report nothing: then the results depend on the arguments alone.
  const bool silent = generics_.nbits_in_int >= 0 && generics_.nbits_out_int >= 0 &&
                      generics_.round_mode != fixed_pt::round_mode_t::round_neg_infinity &&
                      generics_.round_mode != fixed_pt::round_mode_t::round_half_down;
  for (memo* m : {&y_in_memo_, &x_in_memo_, &h_in_memo_, &x_out_memo_, &product_memo_, &sum_memo_}) m->enabled = silent;

  register_processes();
}

const sfixed_t& fir_stage::memo::store(const sfixed_t& x, sfixed_t&& r) {
  a = x;
  result = std::move(r);
  valid = enabled;
  return result;
}

const sfixed_t& fir_stage::memo::store(const sfixed_t& x, const sfixed_t& y, sfixed_t&& r) {
  b = y;
  return store(x, std::move(r));
}

const sfixed_t& fir_stage::to_input_format(memo& m, const sfixed_t& arg) {
  if (m.holds(arg)) return m.result;
  return m.store(arg, fixed_pt::to_sfixed(arg, in_proto_));
}

const sfixed_t& fir_stage::to_output_format(memo& m, const sfixed_t& arg) {
  if (m.holds(arg)) return m.result;
  return m.store(arg, fixed_pt::to_sfixed(arg, out_proto_));
}

// xin * hin into the output format with the default modes.
const sfixed_t& fir_stage::product(const sfixed_t& x, const sfixed_t& h) {
  if (product_memo_.holds(x, h)) return product_memo_.result;
  return product_memo_.store(x, h, fixed_pt::to_sfixed(x * h, p_));
}

// yin + prod into the output format with the stage's own modes.
const sfixed_t& fir_stage::sum(const sfixed_t& y, const sfixed_t& prod) {
  if (sum_memo_.holds(y, prod)) return sum_memo_.result;
  return sum_memo_.store(y, prod, fixed_pt::to_sfixed(y + prod, yout_, generics_.round_mode, generics_.saturate_mode));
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
    assign_checked(yin_, to_input_format(y_in_memo_, port_.y_in.read()), line_yin_load);
  }
}

// Sample, coefficient and valid flag into the input format (registered or not), and the
// sample passed on to the next tap, never registered.
void fir_stage::proc_in_reg_hx() {
  if (!generics_.has_in_reg) {
    assign_checked(xin_, to_input_format(x_in_memo_, port_.x_in.read()), line_xin_follow);
    assign_checked(hin_, to_input_format(h_in_memo_, port_.h_in.read()), line_hin_follow);
    valid_.assign(port_.in_valid.read());
  } else if (kernel::rising_edge(port_.clk)) {
    if (port_.srst.read() == '1'_sl) {
      assign_checked(xin_, in_zero_, line_xin_reg_reset);
      assign_checked(hin_, in_zero_, line_hin_reg_reset);
      valid_.assign('0'_sl);
    } else {
      valid_.assign(port_.in_valid.read());
      if (port_.in_valid.read() == '1'_sl) {
        assign_checked(xin_, to_input_format(x_in_memo_, port_.x_in.read()), line_xin_reg_load);
        assign_checked(hin_, to_input_format(h_in_memo_, port_.h_in.read()), line_hin_reg_load);
      }
    }
  }
  port_.x_out.assign(to_output_format(x_out_memo_, port_.x_in.read()));
}

// The product in the output format, registered at every rising edge outside reset whatever
// the valid flag (only p_valid carries validity).
void fir_stage::proc_pipe_reg() {
  set_checked(p_, product(xin_.read(), hin_.read()), line_p_product);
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
  set_checked(yout_, sum(yin_.read(), prod_.read()), line_yout_sum);
  port_.y_out.assign(yout_);
  port_.out_valid.assign(p_valid_.read());
}
