// What wakes on each signal, kept by the kernel apart from the signals: the processes of its
// sensitivity list, with how an event wakes each (kernel::wake), and the thread processes
// waiting on it. Indexed by signal_base::slot(); slot 0 stands for every undeclared signal
// and stays empty. Kernel-internal.
#pragma once

#include <cstdint>
#include <vector>

#include "signal_base.hpp"

namespace kernel {
class thread_process;
}

namespace kernel::detail {

// A process in a signal's sensitivity list, and the events that run it (bit 0: any event,
// bit 1: a rising edge, as signal_base::update reports them; 0: every event only holds it).
struct sensitive_process {
  std::uint32_t id;
  std::uint8_t runs_on;
};

// What the cycle reads of a signal: its sensitivity list, and whether processes wait on it.
struct signal_wakes {
  const sensitive_process* first = nullptr;
  const sensitive_process* last = nullptr;
  bool has_waiters = false;
};

// A wait of a thread process on a signal; entries of older waits (another generation) are
// stale and dropped when met.
struct waiter {
  thread_process* process;
  std::uint32_t generation;
};

class signal_table {
public:
  signal_table() { clear(); }
  void clear();

  // A place for a newly declared signal.
  std::uint32_t add(signal_base& s);
  std::size_t size() const { return wakes_.size(); }

  const signal_wakes& wakes(std::uint32_t slot) const { return wakes_[slot]; }
  const signal_wakes& wakes(const signal_base& s) const { return wakes_[s.slot()]; }

  // Elaboration.
  void add_sensitive(const signal_base& s, std::uint32_t process);
  // False when the process is not in the signal's list.
  bool set_wake(const signal_base& s, std::uint32_t process, wake kind);
  // The list as registered (for the initialisation of the optimisations).
  const std::vector<sensitive_process>& sensitive(std::uint32_t slot) const { return lists_[slot].sensitive; }
  // Moves every list into one array, so that the entries the cycle walks lie together.
  void pack();

  // Waits: true when p is the first process ever to wait on s.
  bool add_waiter(const signal_base& s, thread_process& p);
  // Drops p's current wait from s's list (its wait ended).
  void remove_waiter(const signal_base& s, const thread_process& p);
  // The number of signals with waits on them (stale ones included).
  std::size_t waited_now() const { return waited_now_; }
  // Calls resume for each current wait on s, in the order the waits began, and drops the
  // stale entries. The current ones stay: a wait whose condition is false goes on.
  template <class F>
  void wake_waiters(const signal_base& s, F&& resume);

  // The process whose held runs re-schedule s (see process_base::reschedules).
  process_base* rescheduled_by(std::uint32_t slot) const { return lists_[slot].rescheduled_by; }
  void set_rescheduled_by(const signal_base& s, process_base& p) { lists_[s.slot()].rescheduled_by = &p; }

private:
  struct lists {
    std::vector<sensitive_process> sensitive;
    std::vector<waiter> waiters;
    process_base* rescheduled_by = nullptr;
    bool waited_on = false;
  };
  std::vector<signal_wakes> wakes_;
  std::vector<lists> lists_;
  std::vector<sensitive_process> packed_;
  std::size_t waited_now_ = 0;
};

// The generation of p's current wait (process.hpp is not needed by the callers).
std::uint32_t wait_generation(const thread_process& p);

template <class F>
void signal_table::wake_waiters(const signal_base& s, F&& resume) {
  auto& w = lists_[s.slot()].waiters;
  std::size_t kept = 0;
  for (const waiter& e : w) {
    if (e.generation != wait_generation(*e.process)) continue;
    w[kept++] = e;
    resume(*e.process);
  }
  w.resize(kept);
  if (kept == 0) {
    wakes_[s.slot()].has_waiters = false;
    --waited_now_;
  }
}

}  // namespace kernel::detail
