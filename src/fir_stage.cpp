#include "fir_stage.hpp"

#include "report/report.hpp"
#include "std/math_real.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"
#include "unit_support.hpp"

using fixed_pt::sfixed_t;
using std_logic_1164::operator""_sl;
using std_logic_1164::std_ulogic;
using unit_support::all_u;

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

}  // namespace

fir_stage::fir_stage(kernel::instance& inst, const fir_stage_generics& generics, const fir_stage_ports& ports)
    : port_(ports), generics_(generics), inst_(inst) {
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

  // The operations' formats: the ports' formats are fixed at elaboration.
  x_to_in_ = fixed_pt::sfixed_reshaper(port_.x_in.read(), in_proto_);
  h_to_in_ = fixed_pt::sfixed_reshaper(port_.h_in.read(), in_proto_);
  y_to_in_ = fixed_pt::sfixed_reshaper(port_.y_in.read(), in_proto_);
  x_to_out_ = fixed_pt::sfixed_reshaper(port_.x_in.read(), out_proto_);
  product_ = fixed_pt::sfixed_multiplier(in_proto_, in_proto_, out_proto_);
  sum_ = fixed_pt::sfixed_adder(in_proto_, out_proto_, out_proto_, generics_.round_mode, generics_.saturate_mode);
  check_formats();

  register_processes();
  declare_held_wakes();
}

// Every requantised value has its target's length by the formats chosen above; the check
// the assignments carry is decided here once.
void fir_stage::check_formats() const {
  const auto fits = [](const kernel::signal<sfixed_t>& target, const sfixed_t& value, int line) {
    if (value.length() != target.read().length()) report::bound_check_failure(source_unit, line);
  };
  fits(yin_, in_zero_, line_yin_reset);
  fits(yin_, y_to_in_.proto(), line_yin_load);
  if (generics_.has_in_reg) {
    fits(xin_, in_zero_, line_xin_reg_reset);
    fits(hin_, in_zero_, line_hin_reg_reset);
    fits(xin_, x_to_in_.proto(), line_xin_reg_load);
    fits(hin_, h_to_in_.proto(), line_hin_reg_load);
  } else {
    fits(xin_, x_to_in_.proto(), line_xin_follow);
    fits(hin_, h_to_in_.proto(), line_hin_follow);
  }
  fits(prod_, product_.proto(), line_prod_load);
  fits(prod_, product_.proto(), line_p_product);
  if (generics_.has_pipe_reg) fits(prod_, out_zero_, line_prod_reset);
  fits(prod_, sum_.proto(), line_yout_sum);
}

// Tells the kernel which wakes of each process cannot change anything, so that it counts
// them without calling the process:
//   proc_in_reg_y acts only at a rising clock edge;
//   with its register, proc_pipe_reg assigns only at a rising clock edge (its product in
//     between matters only for its reports);
//   the combinational processes, woken by clk or srst alone, recompute and re-schedule the
//     values they hold (their other inputs are unchanged: any change woke them).
// The last two hold only when the stage's requantisations never report: with targets whose
// top index is 0 or more, and none or one of the rounding modes that report nothing.
void fir_stage::declare_held_wakes() {
  using kernel::wake;
  in_reg_y_->wake_on(port_.srst, wake::held).wake_on(port_.clk, wake::rising);
  in_reg_y_->wake_on(port_.in_valid, wake::held).wake_on(port_.y_in, wake::held);
  const bool silent = generics_.nbits_in_int >= 0 && generics_.nbits_out_int >= 0 &&
                      generics_.round_mode != fixed_pt::round_mode_t::round_neg_infinity &&
                      generics_.round_mode != fixed_pt::round_mode_t::round_half_down;
  if (!silent) return;
  if (!generics_.has_in_reg) {
    in_reg_hx_->wake_on(port_.srst, wake::held).wake_on(port_.clk, wake::held);
    in_reg_hx_->reschedules(xin_).reschedules(hin_).reschedules(valid_).reschedules(port_.x_out);
  }
  if (generics_.has_pipe_reg) {
    pipe_reg_->wake_on(port_.srst, wake::held).wake_on(port_.clk, wake::rising);
    pipe_reg_->wake_on(valid_, wake::held).wake_on(xin_, wake::held).wake_on(hin_, wake::held);
  } else {
    pipe_reg_->wake_on(port_.srst, wake::held).wake_on(port_.clk, wake::held);
    pipe_reg_->reschedules(prod_).reschedules(p_valid_);
  }
  out_reg_->wake_on(port_.srst, wake::held).wake_on(port_.clk, wake::held);
  out_reg_->reschedules(port_.y_out).reschedules(port_.out_valid);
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
  in_reg_y_ = &kernel::add_method<&fir_stage::proc_in_reg_y>(this, inst_, "proc_in_reg_y", port_.srst, port_.clk,
                                                             port_.in_valid, port_.y_in);
  yin_.declare_driver(*in_reg_y_);

  in_reg_hx_ = &kernel::add_method<&fir_stage::proc_in_reg_hx>(this, inst_, "proc_in_reg_hx", port_.srst, port_.clk,
                                                               port_.in_valid, port_.x_in, port_.h_in);
  for (kernel::signal_base* s :
       {static_cast<kernel::signal_base*>(&xin_), static_cast<kernel::signal_base*>(&hin_),
        static_cast<kernel::signal_base*>(&valid_), static_cast<kernel::signal_base*>(&port_.x_out)})
    s->declare_driver(*in_reg_hx_);

  pipe_reg_ = &kernel::add_method<&fir_stage::proc_pipe_reg>(this, inst_, "proc_pipe_reg", port_.srst, port_.clk,
                                                             valid_, xin_, hin_);
  prod_.declare_driver(*pipe_reg_);
  p_valid_.declare_driver(*pipe_reg_);

  out_reg_ = &kernel::add_method<&fir_stage::proc_out_reg>(this, inst_, "proc_out_reg", port_.srst, port_.clk, p_valid_,
                                                           prod_, yin_);
  port_.y_out.declare_driver(*out_reg_);
  port_.out_valid.declare_driver(*out_reg_);
}

// The partial-sum register: always a register, loaded when in_valid is '1'.
void fir_stage::proc_in_reg_y() {
  if (!kernel::rising_edge(port_.clk)) return;
  if (port_.srst.read() == '1'_sl) {
    yin_.assign(in_zero_);
  } else if (port_.in_valid.read() == '1'_sl) {
    yin_.assign(y_to_in_, port_.y_in);
  }
}

// Sample, coefficient and valid flag into the input format (registered or not), and the
// sample passed on to the next tap, never registered.
void fir_stage::proc_in_reg_hx() {
  if (!generics_.has_in_reg) {
    load_inputs();
  } else if (kernel::rising_edge(port_.clk)) {
    if (port_.srst.read() == '1'_sl) {
      xin_.assign(in_zero_);
      hin_.assign(in_zero_);
      valid_.assign('0'_sl);
    } else {
      valid_.assign(port_.in_valid.read());
      if (port_.in_valid.read() == '1'_sl) {
        xin_.assign(x_to_in_, port_.x_in);
        hin_.assign(h_to_in_, port_.h_in);
      }
    }
  }
  port_.x_out.assign(x_to_out_, port_.x_in);
}

void fir_stage::load_inputs() {
  xin_.assign(x_to_in_, port_.x_in);
  hin_.assign(h_to_in_, port_.h_in);
  valid_.assign(port_.in_valid.read());
}

// The product in the output format, registered at every rising edge outside reset whatever
// the valid flag (only p_valid carries validity).
void fir_stage::proc_pipe_reg() {
  if (!generics_.has_pipe_reg) {
    prod_.assign(product_, xin_, hin_);
    p_valid_.assign(valid_.read());
  } else if (!kernel::rising_edge(port_.clk)) {
    note_product();
  } else if (port_.srst.read() == '1'_sl) {
    note_product();
    prod_.assign(out_zero_);
    p_valid_.assign('0'_sl);
  } else {
    prod_.assign(product_, xin_, hin_);
    p_valid_.assign(valid_.read());
  }
}

// The product is computed on every run; when it is not assigned, only for what it reports.
void fir_stage::note_product() const { (void)product_(xin_.read(), hin_.read()); }

// Register plus product, narrowed with the stage's own modes. Combinational despite its
// name: on a clock or reset event it recomputes the same value, which causes no event.
void fir_stage::proc_out_reg() {
  port_.y_out.assign(sum_, yin_, prod_);
  port_.out_valid.assign(p_valid_.read());
}
