// The run step's tables: how to call each process, and the processes resumed in the current
// cycle, in the order they were resumed. Kernel-internal.
#pragma once

#include <cstdint>
#include <memory>

namespace kernel {
class process_base;
}

namespace kernel::detail {

// A process to call, with what the call needs at hand.
struct process_call {
  void (*body)(void*);
  void* context;
  process_base* process;
};

// How a process is queued in the current cycle: a wake that runs it wins over held wakes,
// and it keeps the place of its first wake.
enum class queued : std::uint8_t { no, run, held };

class run_list {
public:
  // Room for n processes: each is queued at most once per cycle.
  void init(std::size_t n) {
    ids_ = std::make_unique<std::uint32_t[]>(n);
    state_ = std::make_unique<queued[]>(n);
    for (std::size_t id = 0; id < n; ++id) state_[id] = queued::no;
    count_ = 0;
  }
  void run(std::uint32_t id) {
    queued& q = state_[id];
    if (q == queued::no) ids_[count_++] = id;
    q = queued::run;
  }
  void hold(std::uint32_t id) {
    queued& q = state_[id];
    if (q != queued::no) return;
    q = queued::held;
    ids_[count_++] = id;
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::uint32_t id(std::size_t k) const { return ids_[k]; }
  queued state(std::uint32_t id) const { return state_[id]; }
  // Takes the process at place k off the list: how it was queued.
  queued take(std::size_t k) {
    queued& q = state_[ids_[k]];
    const queued was = q;
    q = queued::no;
    return was;
  }
  void clear() { count_ = 0; }

private:
  std::unique_ptr<std::uint32_t[]> ids_;
  std::unique_ptr<queued[]> state_;
  std::size_t count_ = 0;
};

}  // namespace kernel::detail
