// What every signal has, whatever its value type: its name and instance, its sensitivity
// (processes with a sensitivity list, and waiting processes), and the kernel's bookkeeping
// (pending transaction, the cycles of its last event and last activity, its driver).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "std/std_logic.hpp"

namespace std_logic_1164 {
class logic_array;
}

namespace kernel {

class instance;
class process_base;
class thread_process;
class signal_base;

// How an event of one signal in a process's sensitivity list wakes the process.
//   run:    the process runs.
//   held:   the process has declared that a run caused by this signal alone changes nothing
//           but re-schedules the values it holds (process_base::reschedules, possibly none):
//           the kernel then does just that instead of calling it. Every other effect is the
//           same: the run is counted, the re-scheduled signals are active in the next cycle.
//   rising: run on a rising edge of this std_ulogic signal, otherwise as held.
// With an observer attached every wake is a run, so that traces list every run.
enum class wake : std::uint8_t { run, held, rising };

// What a value is made of, for waveform dumps and displays: signal::visit_value calls the
// one function that fits its value type.
class value_visitor {
public:
  virtual ~value_visitor() = default;
  virtual void logic(std_logic_1164::std_ulogic v) = 0;
  virtual void vector(const std_logic_1164::logic_array& v) = 0;
  // A two-dimensional value: once per row, from the left, with the row's index.
  virtual void row(int index, const std_logic_1164::logic_array& v) = 0;
  virtual void real(double v) = 0;
  virtual void other() {}
};

namespace detail {
// Number of the current simulation cycle; the event and activity flags compare against it,
// so they clear themselves when the next cycle starts.
inline std::uint64_t g_cycle = 0;
// The process being run (nullptr at elaboration and between processes).
inline process_base* g_current = nullptr;
// Signals with a transaction for the next delta cycle, in the order of their first
// assignment. Each signal appears once (its pending flag), so room for every signal object
// that exists is enough: signal_base's constructor keeps it, and adding needs no check.
class update_list {
public:
  signal_base** begin() const { return data_; }
  signal_base** end() const { return data_ + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  signal_base* operator[](std::size_t k) const { return data_[k]; }
  void push(signal_base* s) { data_[size_++] = s; }
  void clear() { size_ = 0; }
  // Room for n signals at least.
  void reserve(std::size_t n);

private:
  std::unique_ptr<signal_base*[]> storage_;
  signal_base** data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
inline update_list g_updates;
inline std::size_t g_signal_objects = 0;
// Transactions for the next delta cycle that cannot change their signal's value (the value
// assigned is the one held and nothing else is pending): they make the signal active but
// need no update step, so they are only counted.
inline std::uint64_t g_quiet_transactions = 0;
// The cycle of a signal that no held run re-schedules.
inline constexpr std::uint64_t no_cycle = ~std::uint64_t{0};
}  // namespace detail

// The number of the current simulation cycle; it grows by one every cycle.
inline std::uint64_t current_cycle() { return detail::g_cycle; }

class signal_base {
public:
  signal_base(const signal_base&) = delete;
  signal_base& operator=(const signal_base&) = delete;

  const std::string& name() const { return cold_->name; }
  instance* owner() const { return cold_->owner; }
  // The owner's path, a colon and the name: "/tb_fir_parallel:clk".
  std::string path() const;
  bool declared() const { return cold_->owner != nullptr; }

  // 'event: the value changed in the current simulation cycle.
  bool event() const { return event_cycle_ == detail::g_cycle; }
  // A std_ulogic signal: its event in the current cycle is a rising edge ('0' or 'L' to '1'
  // or 'H'; the update step records it).
  bool rose_now() const { return event_cycle_ == detail::g_cycle && rose_; }
  // 'active: the signal was updated in the current cycle (with or without a change).
  bool active() const {
    return active_cycle_ == detail::g_cycle || quiet_cycle_ == detail::g_cycle || *held_cycle_ == detail::g_cycle ||
           held_by_table();
  }

  // True when the value changed after simulation cycle `cycle` (see current_cycle()): a
  // process that computed something from this signal in that cycle can reuse the result.
  bool changed_since(std::uint64_t cycle) const { return event_cycle_ != ~std::uint64_t{0} && event_cycle_ > cycle; }

  // Static sensitivity: p runs whenever this signal has an event (see wake for the kinds).
  struct sensitivity {
    std::uint32_t id;  // the process's id
    // The events that run the process: bit 0 any event, bit 1 a rising edge (see trigger).
    std::uint8_t runs_on;
    // For a wake that may be held: whether a later event of the same cycle can still run
    // the process (set by the scheduler at initialisation). never: no signal runs it; one:
    // only `runner` does, so not once `runner` is no longer pending; other: take no risk.
    enum class upgrade : std::uint8_t { never, one, other };
    upgrade upgraded_by = upgrade::other;
    const signal_base* runner = nullptr;
  };
  void add_sensitive(process_base& p) {
    cold_->sensitive.push_back({process_id(p), 3});
    sensitive_ = cold_->sensitive.data();
    n_sensitive_ = static_cast<std::uint32_t>(cold_->sensitive.size());
  }
  // Changes how an event of this signal wakes p (p must be in its sensitivity list).
  void set_wake(process_base& p, wake kind);

  // The process that drives the signal (nullptr: none yet, e.g. a port tied to a constant).
  // A driver is claimed by declare_driver or by the first assignment from inside a process;
  // an assignment from another process is a fatal error (no signal here has two drivers).
  process_base* driver() const { return driver_; }
  void declare_driver(process_base& p);

  // The current value as text (displays, waveform dumps): "'1'", "01UX", "0.5".
  virtual std::string image() const = 0;
  // The current value, seen through v.
  virtual void visit_value(value_visitor& v) const = 0;

protected:
  signal_base() : cold_(std::make_unique<cold>()) { detail::g_updates.reserve(++detail::g_signal_objects); }
  virtual ~signal_base() { --detail::g_signal_objects; }

  void declare_base(instance& owner, std::string_view name);

  // Queue the signal for the next delta cycle (once) and check its driver.
  void mark_pending() {
    if (driver_ != detail::g_current) [[unlikely]]
      check_driver();
    if (!pending_) {
      pending_ = true;
      detail::g_updates.push(this);
    }
  }
  // A transaction of the value already held while nothing is pending: the signal is active
  // in the next cycle, and nothing else happens.
  void mark_quiet() {
    if (driver_ != detail::g_current) [[unlikely]]
      check_driver();
    quiet_cycle_ = detail::g_cycle + 1;
    ++detail::g_quiet_transactions;
  }
  bool pending() const { return pending_; }
  // The update step: apply the driving value; true when that changed the value.
  virtual bool apply() = 0;

  // The values of the two common kinds, for an update step without a virtual call: a
  // std_ulogic, or a logic array of at most 64 elements (its four plane words). Elsewhere
  // (other types) the update is the virtual apply.
  // words_now: the same words, for a signal that keeps no last value (drop_last_value).
  enum class layout : std::uint8_t { other, logic, words, words_now };
  // The current value lies value_offset_ bytes into the signal, the driving value and the
  // last value follow it at value_stride_ bytes each.
  void bind_layout(layout l, const void* cur, std::size_t stride) {
    layout_ = l == layout::words && !keeps_last_ ? layout::words_now : l;
    value_offset_ = static_cast<std::uint16_t>(static_cast<const char*>(cur) - reinterpret_cast<const char*>(this));
    value_stride_ = static_cast<std::uint16_t>(stride);
  }

  // The fields used in every cycle come first, so that they share the first cache lines
  // with the values that follow in signal<T>; names and wait lists are kept apart.
  std::uint64_t event_cycle_ = ~std::uint64_t{0};
  std::uint64_t active_cycle_ = ~std::uint64_t{0};
  std::uint64_t quiet_cycle_ = ~std::uint64_t{0};
  // The cycle in which the held runs of its driver last made it active (see
  // process_base::reschedules): one store per held run, whatever the number of signals.
  const std::uint64_t* held_cycle_ = &detail::no_cycle;

private:
  friend class scheduler_access;
  friend class process_base;
  struct waiter {
    thread_process* process;
    std::uint32_t generation;  // the process's wait this entry belongs to
  };
  // What the cycle does not use, or uses through the copies above.
  struct cold {
    std::vector<sensitivity> sensitive;
    std::vector<waiter> waiters;  // stale entries (older waits) are dropped lazily
    instance* owner = nullptr;
    std::string name;
    process_base* rescheduled_by = nullptr;  // the driver whose held runs re-schedule it
    // The held wakes of an event that is the only one in its cycle, by kind of event (0 any,
    // 1 a rising edge), taken at once (see the scheduler): the number of processes, the
    // transactions their held runs make, and the ids of those that re-schedule signals.
    // The cycle in which the signals those re-schedule are active is stamped once for the
    // table (see held_by_table).
    struct held_wakes {
      std::vector<std::uint32_t> running;  // the processes it runs, in list order
      std::uint32_t processes = 0;
      std::uint64_t transactions = 0;
      std::vector<std::uint32_t> rescheduling;
      std::uint64_t cycle = detail::no_cycle;
    };
    held_wakes held[2];
    // The stamps of the tables (of any signal) whose held runs re-schedule this signal.
    std::vector<const std::uint64_t*> table_stamps;
  };
  static std::uint32_t process_id(const process_base& p);

  void check_driver();
  bool held_by_table() const;

  process_base* driver_ = nullptr;
  const sensitivity* sensitive_ = nullptr;  // the sensitivity list's entries
  std::uint32_t n_sensitive_ = 0;
  std::uint32_t index_ = ~std::uint32_t{0};  // position in declaration order (none: not declared)
  std::uint16_t value_offset_ = 0, value_stride_ = 0;
  bool pending_ = false;
  bool has_waiters_ = false;
  bool waited_on_ = false;   // a process has waited on it at some time
  bool held_ready_ = false;  // cold_->held is filled in
  layout layout_ = layout::other;
  // The scheduler's records of the cycles whose update list starts with this signal: the one
  // taken or made last, and the cycles in a row that matched none.
  std::uint8_t replay_mru_ = 0;
  std::uint16_t replay_misses_ = 0;

protected:
  // Set by the update step of a std_ulogic signal: its last event was a rising edge.
  bool rose_ = false;
  // False after drop_last_value: the update step does not keep the value it replaces.
  bool keeps_last_ = true;
  // For a signal whose value is its four plane words (layout words): the current and the
  // driving value are all '0' and '1', so that the first word is the whole value (the others
  // are fixed by the bounds) and reading, assigning and updating it is a one-word operation.
  bool code_now_ = false;
  bool code_next_ = false;
  // The declaration behind signal<T>::drop_last_value.
  void drop_last();

private:
  std::unique_ptr<cold> cold_;
};

}  // namespace kernel
