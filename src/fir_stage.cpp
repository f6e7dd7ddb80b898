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

// A build with FIR_PLAIN_PATH recomputes everything on every run (the reference that the
// reuse of unchanged results is compared with).
#ifdef FIR_PLAIN_PATH
constexpr bool reuse_results = false;
#else
constexpr bool reuse_results = true;
#endif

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

std::uint64_t element_mask(const sfixed_t& v) { return v.fits_inline() ? v.word_mask(0) : 0; }

sfixed_t all_u(const sfixed_t& proto) {
  return sfixed_t(proto.high(), std_logic_1164::direction::downto, proto.low(), std_ulogic::U);
}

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
  // Nothing reads the last values of the stage's vectors.
  if (reuse_results) {
    for (kernel::signal<sfixed_t>* v : {&xin_, &yin_, &hin_, &prod_}) v->drop_last_value();
  }

  // The formats of the stage's operations, fixed here once.
  const sfixed_t& x_format = port_.x_in.read();
  x_to_in_ = fixed_pt::sfixed_reshaper(x_format, in_proto_);
  h_to_in_ = fixed_pt::sfixed_reshaper(port_.h_in.read(), in_proto_);
  y_to_in_ = fixed_pt::sfixed_reshaper(port_.y_in.read(), in_proto_);
  x_to_out_ = fixed_pt::sfixed_reshaper(x_format, out_proto_);
  product_ = fixed_pt::sfixed_product(in_proto_, in_proto_);
  full_product_ = fixed_pt::sproto(in_proto_, '*', in_proto_);
  product_to_out_ = fixed_pt::sfixed_reshaper(full_product_, out_proto_);
  sum_ = fixed_pt::sfixed_sum(in_proto_, out_proto_);
  full_sum_ = fixed_pt::sproto(in_proto_, '+', out_proto_);
  sum_to_out_ = fixed_pt::sfixed_reshaper(full_sum_, out_proto_, generics_.round_mode, generics_.saturate_mode);
  x_in_value_ = all_u(in_proto_);
  h_in_value_ = all_u(in_proto_);
  y_in_value_ = all_u(in_proto_);
  x_out_value_ = all_u(out_proto_);

  // With targets whose top index is 0 or more no requantisation here can report (the sum's
  // format covers both operands), and none and the other implemented rounding modes report
  // nothing: then every result depends on its arguments alone and may be reused.
  const bool silent = reuse_results && generics_.nbits_in_int >= 0 && generics_.nbits_out_int >= 0 &&
                      generics_.round_mode != fixed_pt::round_mode_t::round_neg_infinity &&
                      generics_.round_mode != fixed_pt::round_mode_t::round_half_down;
  for (memo* m : {&x_memo_, &h_memo_, &x_out_memo_, &y_memo_, &product_memo_, &sum_memo_, &hx_memo_, &out_memo_})
    m->enabled = silent;
  // A silent stage whose formats take raw codes computes all-binary values as codes, straight
  // into its signals; other values take the operators' general paths.
  codes_ = silent && x_to_in_.takes_codes() && h_to_in_.takes_codes() && y_to_in_.takes_codes() &&
           x_to_out_.takes_codes() && product_.takes_codes() && product_to_out_.takes_codes() && sum_.takes_codes() &&
           sum_to_out_.takes_codes() && product_.proto().same_bounds(full_product_) &&
           sum_.proto().same_bounds(full_sum_);
  // Every value of at most 64 elements (their codes are one word).
  sum_mask_ = element_mask(full_sum_);
  codes_ = codes_ && element_mask(x_format) != 0 && element_mask(port_.y_in.read()) != 0 &&
           element_mask(in_proto_) != 0 && element_mask(out_proto_) != 0 && sum_mask_ != 0;
  hx_codes_ = codes_ && !generics_.has_in_reg;

  register_processes();
  if (reuse_results) declare_held_wakes(silent);
}

// Tells the kernel which wakes of each process cannot change anything, so that it counts
// them without calling the process:
//   proc_in_reg_y acts only at a rising clock edge;
//   registered stages' proc_pipe_reg assigns only at a rising clock edge, and a silent one
//     computes its product from the registers' inputs then just as well;
//   the combinational processes of a silent stage, woken by clk or srst alone, re-schedule
//     the values they hold (their other inputs are unchanged: any change woke them).
void fir_stage::declare_held_wakes(bool silent) {
  using kernel::wake;
  in_reg_y_->wake_on(port_.srst, wake::held).wake_on(port_.clk, wake::rising);
  in_reg_y_->wake_on(port_.in_valid, wake::held).wake_on(port_.y_in, wake::held);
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
  kernel::method_process& in_reg_y = kernel::add_method<&fir_stage::proc_in_reg_y>(
      this, inst_, "proc_in_reg_y", port_.srst, port_.clk, port_.in_valid, port_.y_in);
  yin_.declare_driver(in_reg_y);
  in_reg_y_ = &in_reg_y;

  kernel::method_process& in_reg_hx = kernel::add_method<&fir_stage::proc_in_reg_hx>(
      this, inst_, "proc_in_reg_hx", port_.srst, port_.clk, port_.in_valid, port_.x_in, port_.h_in);
  xin_.declare_driver(in_reg_hx);
  hin_.declare_driver(in_reg_hx);
  valid_.declare_driver(in_reg_hx);
  port_.x_out.declare_driver(in_reg_hx);
  in_reg_hx_ = &in_reg_hx;

  kernel::method_process& pipe_reg = kernel::add_method<&fir_stage::proc_pipe_reg>(
      this, inst_, "proc_pipe_reg", port_.srst, port_.clk, valid_, xin_, hin_);
  prod_.declare_driver(pipe_reg);
  p_valid_.declare_driver(pipe_reg);
  pipe_reg_ = &pipe_reg;
  p_ = all_u(out_proto_);

  kernel::method_process& out_reg = kernel::add_method<&fir_stage::proc_out_reg>(
      this, inst_, "proc_out_reg", port_.srst, port_.clk, p_valid_, prod_, yin_);
  port_.y_out.declare_driver(out_reg);
  port_.out_valid.declare_driver(out_reg);
  out_reg_ = &out_reg;
  yout_ = all_u(out_proto_);
}

void fir_stage::check_length(const sfixed_t& target, const sfixed_t& value, int line) {
  if (value.length() != target.length()) report::bound_check_failure(source_unit, line);
}

void fir_stage::assign_checked(kernel::signal<sfixed_t>& target, const sfixed_t& value, int line) {
  check_length(target.read(), value, line);
  target.assign(value);
}

// The partial-sum register: always a register, loaded when in_valid is '1'. The common
// edge (an all-binary partial sum loaded) is computed here as codes, every other run in a
// function of its own, so that this one stays short.
void fir_stage::proc_in_reg_y() {
  if (!kernel::rising_edge(port_.clk)) return;
  std::uint64_t y;
  if (codes_ && port_.srst.read() != '1'_sl && port_.in_valid.read() == '1'_sl && port_.y_in.read_code(y)) {
    yin_.assign_code(y_to_in_.code_of(y));
    y_memo_.forget();
    return;
  }
  in_reg_y_edge();
}

void fir_stage::in_reg_y_edge() {
  if (port_.srst.read() == '1'_sl) {
    assign_checked(yin_, in_zero_, line_yin_reset);
  } else if (port_.in_valid.read() == '1'_sl) {
    if (!y_memo_.holds(port_.y_in)) {
      y_to_in_.apply(port_.y_in.read(), y_in_value_);
      y_memo_.computed();
    }
    assign_checked(yin_, y_in_value_, line_yin_load);
  }
}

// The requantisations of the sample and the coefficient into the input format and of the
// sample into the output format, each through its memo.
const sfixed_t& fir_stage::x_in_requantised() {
  if (!x_memo_.holds(port_.x_in)) {
    x_to_in_.apply(port_.x_in.read(), x_in_value_);
    x_memo_.computed();
  }
  return x_in_value_;
}

const sfixed_t& fir_stage::h_in_requantised() {
  if (!h_memo_.holds(port_.h_in)) {
    h_to_in_.apply(port_.h_in.read(), h_in_value_);
    h_memo_.computed();
  }
  return h_in_value_;
}

const sfixed_t& fir_stage::x_out_requantised() {
  if (!x_out_memo_.holds(port_.x_in)) {
    x_to_out_.apply(port_.x_in.read(), x_out_value_);
    x_out_memo_.computed();
  }
  return x_out_value_;
}

// Sample, coefficient and valid flag into the input format (registered or not), and the
// sample passed on to the next tap, never registered.
void fir_stage::proc_in_reg_hx() {
  if (hx_codes_) {
    std::uint64_t x;
    if (port_.x_in.read_code(x) && h_memo_.holds(port_.h_in)) {
      // hin holds the coefficient requantised when it last changed.
      xin_.assign_code(x_to_in_.code_of(x));
      hin_.reassign_held();
      valid_.assign(port_.in_valid.read());
      port_.x_out.assign_code(x_to_out_.code_of(x));
      x_memo_.forget();
      x_out_memo_.forget();
      return;
    }
  }
  if (!generics_.has_in_reg && hx_memo_.holds(port_.x_in, port_.h_in, port_.in_valid)) {
    // Nothing it reads has changed since the last run, which assigned these same values.
    xin_.reassign_held();
    hin_.reassign_held();
    valid_.reassign_held();
    port_.x_out.reassign_held();
    return;
  }
  in_reg_hx_compute();
}

void fir_stage::in_reg_hx_compute() {
  if (!generics_.has_in_reg) {
    assign_checked(xin_, x_in_requantised(), line_xin_follow);
    assign_checked(hin_, h_in_requantised(), line_hin_follow);
    valid_.assign(port_.in_valid.read());
  } else if (kernel::rising_edge(port_.clk)) {
    if (port_.srst.read() == '1'_sl) {
      assign_checked(xin_, in_zero_, line_xin_reg_reset);
      assign_checked(hin_, in_zero_, line_hin_reg_reset);
      valid_.assign('0'_sl);
    } else {
      valid_.assign(port_.in_valid.read());
      if (port_.in_valid.read() == '1'_sl) {
        assign_checked(xin_, x_in_requantised(), line_xin_reg_load);
        assign_checked(hin_, h_in_requantised(), line_hin_reg_load);
      }
    }
  }
  port_.x_out.assign(x_out_requantised());
  if (!generics_.has_in_reg) hx_memo_.computed();
}

// The product as a code straight into prod, when the operands are all binary (a stage with
// the register assigns it only at a rising edge outside reset).
bool fir_stage::pipe_codes() {
  if (generics_.has_pipe_reg && (!kernel::rising_edge(port_.clk) || port_.srst.read() == '1'_sl)) return false;
  std::uint64_t x, h;
  if (!xin_.read_code(x) || !hin_.read_code(h)) return false;
  prod_.assign_code(product_to_out_.code_of(product_.code_of(x, h)));
  p_valid_.assign(valid_.read());
  product_memo_.forget();
  return true;
}

// The product in the output format, registered at every rising edge outside reset whatever
// the valid flag (only p_valid carries validity). p keeps the last product, so unchanged
// operands leave it as it is.
void fir_stage::proc_pipe_reg() {
  if (codes_ && pipe_codes()) return;
  pipe_reg_general();
}

void fir_stage::pipe_reg_general() {
  if (!product_memo_.holds(xin_, hin_)) compute_product();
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

void fir_stage::compute_product() {
  product_.apply(xin_.read(), hin_.read(), full_product_);
  product_to_out_.apply(full_product_, p_);
  check_length(p_, product_to_out_.proto(), line_p_product);
  product_memo_.computed();
}

// Register plus product, narrowed with the stage's own modes. Combinational despite its
// name: on a clock or reset event it recomputes the same value, which causes no event.
void fir_stage::proc_out_reg() {
  std::uint64_t y, p;
  if (codes_ && yin_.read_code(y) && prod_.read_code(p)) {
    port_.y_out.assign_code(sum_to_out_.code_of(sum_.code_of(y, p) & sum_mask_));
    port_.out_valid.assign(p_valid_.read());
    sum_memo_.forget();
    out_memo_.forget();
    return;
  }
  if (out_memo_.holds(yin_, prod_, p_valid_)) {
    // Nothing it reads has changed since the last run, which assigned these same values.
    port_.y_out.reassign_held();
    port_.out_valid.reassign_held();
    return;
  }
  out_reg_compute();
}

void fir_stage::out_reg_compute() {
  if (!sum_memo_.holds(yin_, prod_)) {
    sum_.apply(yin_.read(), prod_.read(), full_sum_);
    sum_to_out_.apply(full_sum_, yout_);
    check_length(yout_, sum_to_out_.proto(), line_yout_sum);
    sum_memo_.computed();
  }
  port_.y_out.assign(yout_);
  port_.out_valid.assign(p_valid_.read());
  out_memo_.computed();
}
