/*
 * Keeps the time-outs in a binary heap and mirrors the front's time in next_, which add, pop and
 * clear each refresh, so that next() can answer without looking at the heap.
 */
#include "timeouts.hpp"

#include <algorithm>

#include "process.hpp"

namespace kernel::detail {

namespace {
// Orders the heap so that its front is the earliest entry.
struct later {
  template <class E>
  bool operator()(const E& a, const E& b) const {
    // std heaps put the greatest element in front, so the order is inverted: of two entries at 5,
    // seq 1 comes out before seq 2.
    return a.at != b.at ? a.at > b.at : a.seq > b.seq;
  }
};
}  // namespace

void timeout_queue::clear() {
  heap_.clear();
  next_ = no_timeout;
  seq_ = 0;
}

void timeout_queue::add(time_fs at, thread_process& p) {
  // Copies the generation of the moment: a later change of the process's own makes the entry stale
  // without searching the heap.
  heap_.push_back({at, seq_++, &p, p.generation()});
  std::push_heap(heap_.begin(), heap_.end(), later{});
  next_ = heap_.front().at;
}

bool timeout_queue::stale(const entry& e) const { return e.generation != e.process->generation(); }

void timeout_queue::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), later{});
  heap_.pop_back();
  next_ = heap_.empty() ? no_timeout : heap_.front().at;
}

time_fs timeout_queue::next_current() {
  while (!heap_.empty() && stale(heap_.front())) pop();
  return next_;
}

}  // namespace kernel::detail
