// What every signal has, whatever its value type: its name and instance, its sensitivity
// (processes with a sensitivity list, and waiting processes), and the kernel's bookkeeping
// (pending transaction, the cycles of its last event and last activity, its driver).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {

class instance;
class process_base;
class thread_process;
class signal_base;

namespace detail {
// Number of the current simulation cycle; the event and activity flags compare against it,
// so they clear themselves when the next cycle starts.
inline std::uint64_t g_cycle = 0;
// The process being run (nullptr at elaboration and between processes).
inline process_base* g_current = nullptr;
// Signals with a transaction for the next delta cycle, in the order of their first
// assignment; each signal appears once (its pending flag).
inline std::vector<signal_base*> g_updates;
}  // namespace detail

class signal_base {
public:
  signal_base(const signal_base&) = delete;
  signal_base& operator=(const signal_base&) = delete;

  const std::string& name() const { return name_; }
  instance* owner() const { return owner_; }
  // The owner's path, a colon and the name: "/tb_fir_parallel:clk".
  std::string path() const;
  bool declared() const { return owner_ != nullptr; }

  // 'event: the value changed in the current simulation cycle.
  bool event() const { return event_cycle_ == detail::g_cycle; }
  // 'active: the signal was updated in the current cycle (with or without a change).
  bool active() const { return active_cycle_ == detail::g_cycle; }

  // Static sensitivity: p runs whenever this signal has an event.
  void add_sensitive(process_base& p) { sensitive_.push_back(&p); }
  const std::vector<process_base*>& sensitive() const { return sensitive_; }

  // The process that drives the signal (nullptr: none yet, e.g. a port tied to a constant).
  // A driver is claimed by declare_driver or by the first assignment from inside a process;
  // an assignment from another process is a fatal error (no signal here has two drivers).
  process_base* driver() const { return driver_; }
  void declare_driver(process_base& p);

  // The current value as text (displays, waveform dumps): "'1'", "01UX", "0.5".
  virtual std::string image() const = 0;

protected:
  signal_base() = default;
  virtual ~signal_base() = default;

  void declare_base(instance& owner, std::string_view name);

  // Queue the signal for the next delta cycle (once) and check its driver.
  void mark_pending() {
    if (driver_ != detail::g_current) [[unlikely]] check_driver();
    if (!pending_) {
      pending_ = true;
      detail::g_updates.push_back(this);
    }
  }
  // The update step: apply the driving value; true when that changed the value.
  virtual bool apply() = 0;

  // The fields used in every cycle come first, so that they share the first cache lines
  // with the values that follow in signal<T>; the names are at the end.
  std::uint64_t event_cycle_ = ~std::uint64_t{0};
  std::uint64_t active_cycle_ = ~std::uint64_t{0};

private:
  friend class scheduler_access;
  struct waiter {
    thread_process* process;
    std::uint32_t generation;  // the process's wait this entry belongs to
  };

  void check_driver();

  process_base* driver_ = nullptr;
  bool pending_ = false;
  std::vector<process_base*> sensitive_;
  std::vector<waiter> waiters_;  // stale entries (older waits) are dropped lazily
  instance* owner_ = nullptr;
  std::string name_;
};

}  // namespace kernel
