// What every signal has, whatever its value type: its name and instance, its driver, and the
// state of its update step (current, driving and last value, event and activity stamps).
//
// The update step reads and writes only the first part of a signal, its hot part. For a
// std_ulogic, and for an array of at most 64 elements whose value is all '0' and '1', the
// values there are words: the element's position in 'U'..'-', or the array's raw code
// (element at the low index = bit 0), so that comparing and copying a value is one word.
// The values of other types and of other arrays, the name and the instance lie further back;
// what wakes on a signal is the scheduler's own (see sensitivity.hpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "std/std_logic.hpp"

namespace std_logic_1164 {
class logic_array;
}

namespace kernel {

class instance;
class process_base;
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
// Number of the current simulation cycle; the event and activity stamps compare against it,
// so they clear themselves when the next cycle starts.
inline std::uint64_t g_cycle = 0;
// The process being run (nullptr at elaboration and between processes).
inline process_base* g_current = nullptr;
// A stamp that matches no cycle.
inline constexpr std::uint64_t no_cycle = ~std::uint64_t{0};

// The signals with a transaction for the next delta cycle (pending), in the order of their
// first assignment, and those the current cycle updates. Each signal is pending once (its
// pending flag), so room for every signal object that exists is enough: signal_base's
// constructor keeps it, and adding needs no check. The update step takes the pending list
// as the current cycle's; the assignments of its processes fill the other buffer.
class update_lists {
public:
  void push(signal_base* s) { *pending_end_++ = s; }
  bool none_pending() const { return pending_end_ == pending_; }
  void take() {
    current_size_ = static_cast<std::size_t>(pending_end_ - pending_);
    std::swap(pending_, current_);
    pending_end_ = pending_;
  }
  signal_base* const* current() const { return current_; }
  std::size_t current_size() const { return current_size_; }
  // Room for n signals at least.
  void reserve(std::size_t n);
  void clear() {
    pending_end_ = pending_;
    current_size_ = 0;
  }

private:
  std::unique_ptr<signal_base*[]> storage_;
  signal_base** pending_ = nullptr;
  signal_base** pending_end_ = nullptr;
  signal_base** current_ = nullptr;
  std::size_t current_size_ = 0;
  std::size_t capacity_ = 0;
};
inline update_lists g_updates;
inline std::size_t g_signal_objects = 0;
// Transactions for the next delta cycle that cannot change their signal's value (the value
// assigned is the one held and nothing else is pending): they make the signal active but
// need no update step, so they are only counted.
inline std::uint64_t g_quiet_transactions = 0;

// Whether s is in the update list of the current cycle (the scheduler keeps it for 'active).
bool updated_now(const signal_base& s);
// Whether the driver of s re-schedules it in a held run of the current cycle (held_wakes).
bool rescheduled_now(const signal_base& s);
}  // namespace detail

// True once the initialisation phase has begun (see scheduler.hpp).
bool initialised();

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
  // or 'H').
  bool rose_now() const { return event_cycle_ == detail::g_cycle && rose_; }
  // 'active: the signal was updated in the current cycle (with or without a change).
  bool active() const {
    return detail::updated_now(*this) || quiet_cycle_ == detail::g_cycle || quiet_before_ == detail::g_cycle ||
           detail::rescheduled_now(*this);
  }

  // Static sensitivity: p runs whenever this signal has an event (see wake for the kinds).
  void add_sensitive(process_base& p);
  // Changes how an event of this signal wakes p (p must be in its sensitivity list).
  void set_wake(process_base& p, wake kind);

  // The process that drives the signal (nullptr: none yet, e.g. a port tied to a constant).
  // A driver is claimed by declare_driver or by the first assignment from inside a process;
  // an assignment from another process is a fatal error (no signal here has two drivers).
  process_base* driver() const { return reinterpret_cast<process_base*>(claim_ & ~pending_bit); }
  void declare_driver(process_base& p);

  // The current value as text (displays, waveform dumps): "'1'", "01UX", "0.5".
  virtual std::string image() const = 0;
  // The current value, seen through v.
  virtual void visit_value(value_visitor& v) const = 0;

  // The update step, for the scheduler: applies the driving value and says what happened.
  static constexpr std::uint8_t no_event = 0, changed = 1, rising = 3;
  // cycle is the current cycle's number (detail::g_cycle).
  std::uint8_t update(std::uint64_t cycle) {
    claim_ &= ~pending_bit;
    if (words_ == both_words) [[likely]] {  // an array whose values are words
      if (next_ == cur_) return no_event;
      last_ = cur_;
      cur_ = next_;
      event_cycle_ = cycle;
      return changed;
    }
    return update_other(cycle);
  }
  // The signal's place in the scheduler's tables (0: the place of undeclared signals).
  std::uint32_t slot() const { return slot_; }

protected:
  signal_base();
  virtual ~signal_base();

  void declare_base(instance& owner, std::string_view name);

  // Which values are words: the current (now) and the driving value (next) of an array of
  // at most 64 elements while they are all '0' and '1'; always both of a std_ulogic, which
  // also has logic_bit.
  static constexpr std::uint8_t now_word = 1, next_word = 2, both_words = 3, logic_bit = 4;
  bool now_is_word() const { return (words_ & now_word) != 0; }
  bool next_is_word() const { return (words_ & next_word) != 0; }
  void set_words(std::uint8_t w) { words_ = w; }

  // The first step of every assignment: checks the driver (or claims it, for an assignment
  // from inside a process); true when nothing is pending yet, so that the assignment makes a
  // transaction of its own (make_pending or mark_quiet). claim_ is the driver's address with
  // the pending bit, so that one compare tells a first assignment by the driver in this cycle
  // from everything else.
  bool starts_transaction() { return claim_ == reinterpret_cast<std::uintptr_t>(detail::g_current) || claim_slow(); }
  // Queues the signal for the next delta cycle.
  void make_pending() {
    claim_ |= pending_bit;
    detail::g_updates.push(this);
  }
  // A transaction of the value already held while nothing is pending: the signal is active
  // in the next cycle, and nothing else happens. A quiet transaction that matures now keeps
  // the signal active now: its stamp moves to quiet_before_.
  void mark_quiet() {
    if (quiet_cycle_ == detail::g_cycle) [[unlikely]]
      quiet_before_ = quiet_cycle_;
    quiet_cycle_ = detail::g_cycle + 1;
    ++detail::g_quiet_transactions;
  }
  bool pending() const { return (claim_ & pending_bit) != 0; }

  // The update step of the values kept behind the hot part: true when it changed the value.
  virtual bool apply() = 0;
  // The update step of a std_ulogic and of values that are not both words.
  std::uint8_t update_other(std::uint64_t cycle);

  // The word values (see set_words), then the stamps.
  std::uint64_t cur_ = 0, next_ = 0, last_ = 0;
  std::uint64_t event_cycle_ = detail::no_cycle;
  std::uint64_t quiet_cycle_ = detail::no_cycle;
  std::uint64_t quiet_before_ = detail::no_cycle;
  std::uint8_t words_ = 0;
  bool rose_ = false;       // a std_ulogic: its last event was a rising edge
  bool keeps_last_ = true;  // false after drop_last_value

private:
  static constexpr std::uintptr_t pending_bit = 1;
  // For each last value, the current values that make an event of it a rising edge.
  static const std::uint16_t rising_from[9];
  bool claim_slow();

  std::uintptr_t claim_ = 0;
  std::uint32_t slot_ = 0;

  struct cold {
    instance* owner = nullptr;
    std::string name;
  };
  std::unique_ptr<cold> cold_;
};

}  // namespace kernel
