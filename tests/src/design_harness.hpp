// Helpers for running small designs in-process: a stepper that lets a test assign signals
// from outside any process and then run the design until it is quiet, and an event log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fir_reference.hpp"
#include "fixed_pt/fixed_pt.hpp"
#include "kernel/kernel.hpp"

namespace harness {

using fixed_pt::sfixed_t;
using std_logic_1164::std_ulogic;

// An sfixed value of format (high downto low) holding a two's-complement code.
inline sfixed_t value(int high, int low, std::int64_t code) {
  sfixed_t v(high, std_logic_1164::direction::downto, low, std_ulogic::zero);
  v.set_code(static_cast<std::uint64_t>(code));
  return v;
}

inline sfixed_t elements(int high, const char* text) {
  return sfixed_t(sfixed_t::from_string(text, high, std_logic_1164::direction::downto));
}

// The code of an all-binary value; the text of the elements otherwise.
inline std::string show(const sfixed_t& v) {
  if (!v.all_binary()) return v.image();
  return std::to_string(fir_reference::wrap(static_cast<std::int64_t>(v.code()), v.length()));
}
inline std::string show(std_ulogic v) { return std::string(1, std_logic_1164::to_char(v)); }

// One event: the signal's name, the delta cycle of the step in which it changed, its value.
struct event {
  std::string signal;
  std::uint64_t delta;
  std::string value;
  bool operator==(const event&) const = default;
};

inline void PrintTo(const event& e, std::ostream* os) { *os << e.signal << "@" << e.delta << "=" << e.value; }

// A unit of its own that wakes every nanosecond, so that each step of a test starts at a new
// time with its delta count at 0, and that logs the events of the signals it watches.
class stepper {
public:
  explicit stepper(kernel::instance& inst) : inst_(inst) { kernel::add_thread(inst_, "ticker", ticker()); }

  template <class T>
  void watch(kernel::signal<T>& s) {
    watched_.push_back(std::make_unique<watcher<T>>(this, &s));
    kernel::add_method<&watcher<T>::log>(static_cast<watcher<T>*>(watched_.back().get()), inst_, "watch_" + s.name(), s);
  }

  // Runs until the design is quiet, at the current time, then moves to the next nanosecond.
  void settle() {
    events_.clear();
    kernel::run({kernel::now() + kernel::ns, 5000});
  }

  const std::vector<event>& events() const { return events_; }
  std::vector<event> events_of(const std::string& name) const {
    std::vector<event> r;
    for (const event& e : events_)
      if (e.signal == name) r.push_back(e);
    return r;
  }

private:
  struct watcher_base {
    virtual ~watcher_base() = default;
  };
  template <class T>
  struct watcher : watcher_base {
    watcher(stepper* o, kernel::signal<T>* s) : owner(o), sig(s) {}
    stepper* owner;
    kernel::signal<T>* sig;
    void log() {
      if (sig->event()) owner->events_.push_back({sig->name(), kernel::delta(), show(sig->read())});
    }
  };

  kernel::task ticker() {
    for (;;) co_await kernel::wait_for(kernel::ns);
  }

  kernel::instance& inst_;
  std::vector<std::unique_ptr<watcher_base>> watched_;
  std::vector<event> events_;
};

// The clock and the synchronous reset of a bench, driven from outside any process, with the
// stepper that runs the design between the test's steps. Declared first, so a bench's own
// signals come after these three as they always have.
class clocked_bench {
public:
  explicit clocked_bench(kernel::instance& inst)
      : step(inst), srst(inst, "srst", std_ulogic::zero), clk(inst, "clk", std_ulogic::zero) {}

  // One rising edge and the falling edge after it; the events are those of the rising edge.
  std::vector<event> edge() {
    clk.assign(std_ulogic::one);
    step.settle();
    const std::vector<event> rising = step.events();
    clk.assign(std_ulogic::zero);
    step.settle();
    return rising;
  }

  // Reset over two edges (clearing both register ranks), then srst back to '0'.
  void reset() {
    srst.assign(std_ulogic::one);
    step.settle();
    edge();
    edge();
    srst.assign(std_ulogic::zero);
    step.settle();
  }

  stepper step;
  kernel::signal<std_ulogic> srst, clk;
};

}  // namespace harness
