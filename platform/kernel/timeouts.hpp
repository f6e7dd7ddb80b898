// The time-outs of waiting thread processes, earliest first (ties: the earlier wait first).
// Entries of waits that ended otherwise (another generation) are stale and skipped.
// Kernel-internal.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "report/time.hpp"

namespace kernel {
class thread_process;
}

namespace kernel::detail {

inline constexpr time_fs no_timeout = std::numeric_limits<time_fs>::max();

class timeout_queue {
public:
  void reserve(std::size_t n) { heap_.reserve(n); }
  void clear();

  void add(time_fs at, thread_process& p);
  // The time of the earliest entry, stale or not (no_timeout: none).
  time_fs next() const { return next_; }
  // Calls resume for every current entry due at `at`, in order, and drops them.
  template <class F>
  void expire(time_fs at, F&& resume);
  // Drops stale entries at the front; the time of the earliest current one (or no_timeout).
  time_fs next_current();

private:
  struct entry {
    time_fs at;
    std::uint64_t seq;
    thread_process* process;
    std::uint32_t generation;
  };
  bool stale(const entry& e) const;
  void pop();

  std::vector<entry> heap_;  // a heap whose front is the earliest entry
  time_fs next_ = no_timeout;
  std::uint64_t seq_ = 0;
};

template <class F>
void timeout_queue::expire(time_fs at, F&& resume) {
  while (next_ == at) {
    const entry e = heap_.front();
    pop();
    if (!stale(e)) resume(*e.process);
  }
}

}  // namespace kernel::detail
