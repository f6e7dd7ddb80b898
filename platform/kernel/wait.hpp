// The waits of a thread process, used with co_await inside a kernel::task body:
//
//   co_await kernel::wait_for(period / 2);                               // a time-out
//   co_await kernel::wait_until([this] { return rising_edge(clk); }, clk);  // a condition
//   co_await kernel::wait_on(a, b);                                      // any event of a or b
//   co_await kernel::wait_forever();                                     // never resumed
//
// Every wait suspends (wait_until tests its condition only after an event, never on entry).
// wait_until resumes on each event of the named signals, tests the condition and suspends
// again while it is false. The awaiter lives in the coroutine frame: no allocation.
#pragma once

#include <array>
#include <coroutine>
#include <cstddef>
#include <utility>

#include "process.hpp"
#include "report/time.hpp"
#include "signal_base.hpp"

namespace kernel {

namespace detail {
// Arms a time-out of delay from now for p's current wait (delay >= 0; 0 is the next delta).
void arm_timeout(thread_process& p, time_fs delay);
// Adds p's current wait to s's waiting processes.
void add_waiter(signal_base& s, thread_process& p);
// Removes p's current wait from s's waiting processes (the wait ended).
void remove_waiter(signal_base& s, thread_process& p);
}  // namespace detail

struct wait_for {
  time_fs delay;
  explicit wait_for(time_fs d) : delay(d) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(task::handle h) const {
    thread_process& p = *h.promise().process;
    p.begin_wait();
    detail::arm_timeout(p, delay);
  }
  void await_resume() const noexcept {}
};

struct wait_forever {
  bool await_ready() const noexcept { return false; }
  void await_suspend(task::handle h) const { h.promise().process->begin_wait(); }
  void await_resume() const noexcept {}
};

template <class Pred, std::size_t N>
struct wait_until_awaiter {
  Pred pred;
  std::array<signal_base*, N> on;
  thread_process* process = nullptr;

  static bool test(void* self) { return static_cast<wait_until_awaiter*>(self)->pred(); }

  bool await_ready() const noexcept { return false; }
  void await_suspend(task::handle h) {
    process = h.promise().process;
    process->begin_wait();
    process->set_condition(&test, this);
    for (signal_base* s : on) detail::add_waiter(*s, *process);
  }
  void await_resume() const noexcept {
    process->set_condition(nullptr, nullptr);
    for (signal_base* s : on) detail::remove_waiter(*s, *process);
  }
};

// Waits until pred() is true after an event of one of the signals.
template <class Pred, class... S>
wait_until_awaiter<Pred, sizeof...(S)> wait_until(Pred pred, S&... on) {
  static_assert(sizeof...(S) > 0, "wait_until needs at least one signal");
  return {std::move(pred), {static_cast<signal_base*>(&on)...}};
}

struct always_true {
  bool operator()() const { return true; }
};
// Waits for the next event of one of the signals.
template <class... S>
wait_until_awaiter<always_true, sizeof...(S)> wait_on(S&... on) {
  static_assert(sizeof...(S) > 0, "wait_on needs at least one signal");
  return {always_true{}, {static_cast<signal_base*>(&on)...}};
}

}  // namespace kernel
