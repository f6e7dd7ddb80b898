// Held wakes: what it saves and why it is safe.
//
// A process may declare, per signal of its sensitivity list, that a run caused by that
// signal alone changes nothing but re-schedules the values it holds (kernel::wake::held,
// and wake::rising for the events that are not rising edges; process_base::reschedules names
// those values). The run step then does not call it for such a wake: it counts the run and
// makes the transactions of the re-scheduled signals, which are active in the next cycle.
// This saves the calls of processes that act only on a clock edge, or that would recompute
// unchanged values, on every other event. It is safe because the process itself declared
// that such a run has no other effect; every count and flag the run would have set is set.
// Off (set_held_wakes(false)), or with an observer attached, every wake is a run.
// Kernel-internal.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "signal_base.hpp"

namespace kernel::detail {

class signal_table;

class held_wakes {
public:
  bool on = true;

  // The re-scheduled signals of each process, from the table (at initialisation).
  void init(const std::vector<std::unique_ptr<process_base>>& processes, const signal_table& table);
  void clear();

  // The events of a sensitivity entry that run its process (see sensitive_process).
  std::uint8_t runs_on(std::uint8_t declared) const { return on ? declared : 0xff; }

  // A held run of process id: its re-scheduled signals are active in the next cycle.
  void run(std::uint32_t id) {
    held_cycle_[(g_cycle + 1) & 1][id] = g_cycle + 1;
    g_quiet_transactions += rescheduled_[id];
  }
  // The held runs of the processes ids (a cycle taken from a record), which re-schedule
  // `transactions` signals in all: done at once; ids must stay as they are for a cycle.
  void run_all(const std::uint32_t* ids, std::uint32_t n, std::uint32_t transactions) {
    g_quiet_transactions += transactions;
    batches_[(g_cycle + 1) & 1] = {ids, n, g_cycle + 1};
  }
  // The number of signals a held run of id re-schedules.
  std::uint32_t rescheduled(std::uint32_t id) const { return rescheduled_[id]; }

  // Whether the signal in slot is re-scheduled by a held run that matures in this cycle.
  bool rescheduled_now(std::uint32_t slot) const;

private:
  std::unique_ptr<std::uint32_t[]> rescheduled_;
  // The cycle in which a held run's signals are active, by its parity: a held run in this
  // cycle leaves the stamp of the one before (whose signals are active now) as it is.
  std::unique_ptr<std::uint64_t[]> held_cycle_[2];
  // The process whose held runs re-schedule the signal, by slot (none: ~0).
  std::vector<std::uint32_t> by_slot_;
  // The run_all of this cycle and the one before, by the parity of the cycle in which their
  // signals are active.
  struct batch {
    const std::uint32_t* ids = nullptr;
    std::uint32_t size = 0;
    std::uint64_t cycle = no_cycle;
  };
  batch batches_[2];
};

}  // namespace kernel::detail
