/*
 * Keeps a sensitivity list and a waiter list per signal slot and mirrors the sensitivity bounds
 * into wakes_. Registration fills lists_, then pack copies the lists into packed_ and points
 * wakes_ there. set_wake edits lists_ alone, so a packed slot sees its change at the next pack.
 */
#include "sensitivity.hpp"

#include <algorithm>

#include "process.hpp"

namespace kernel::detail {

void signal_table::clear() {
  wakes_.assign(1, signal_wakes{});
  lists_.assign(1, lists{});
  packed_.clear();
  waited_now_ = 0;
}

std::uint32_t signal_table::add(signal_base&) {
  wakes_.emplace_back();
  lists_.emplace_back();
  return static_cast<std::uint32_t>(wakes_.size() - 1);
}

void signal_table::add_sensitive(const signal_base& s, std::uint32_t process) {
  auto& list = lists_[s.slot()].sensitive;
  list.push_back({process, signal_base::changed | signal_base::rising});
  // push_back may move the entries, so both bounds are taken again.
  wakes_[s.slot()] = {list.data(), list.data() + list.size(), wakes_[s.slot()].has_waiters};
}

bool signal_table::set_wake(const signal_base& s, std::uint32_t process, wake kind) {
  for (sensitive_process& e : lists_[s.slot()].sensitive) {
    if (e.id != process) continue;
    // rising is 3 and includes changed, so masking leaves 2: a plain change (1) shares no bit with
    // it, a rising edge (3) does.
    e.runs_on = kind == wake::run      ? signal_base::changed | signal_base::rising
                : kind == wake::rising ? signal_base::rising & ~signal_base::changed
                                       : 0;
    return true;
  }
  return false;
}

void signal_table::pack() {
  std::size_t total = 0;
  for (const lists& l : lists_) total += l.sensitive.size();
  packed_.clear();
  // Without this room, a later insert could move packed_ and leave the pointers of earlier slots
  // dangling.
  packed_.reserve(total);
  for (std::size_t slot = 0; slot < lists_.size(); ++slot) {
    const std::size_t first = packed_.size();
    packed_.insert(packed_.end(), lists_[slot].sensitive.begin(), lists_[slot].sensitive.end());
    wakes_[slot].first = packed_.data() + first;
    wakes_[slot].last = packed_.data() + packed_.size();
  }
}

bool signal_table::add_waiter(const signal_base& s, thread_process& p) {
  lists& l = lists_[s.slot()];
  auto& w = l.waiters;
  if (w.size() == w.capacity() && !w.empty()) {
    // Drop the entries of finished waits before growing.
    std::erase_if(w, [](const waiter& e) { return e.generation != e.process->generation(); });
  }
  w.push_back({&p, p.generation()});
  if (!wakes_[s.slot()].has_waiters) {
    wakes_[s.slot()].has_waiters = true;
    ++waited_now_;
  }
  // waited_on outlives the waits, so true comes back once per signal until clear.
  const bool first = !l.waited_on;
  l.waited_on = true;
  return first;
}

void signal_table::remove_waiter(const signal_base& s, const thread_process& p) {
  auto& w = lists_[s.slot()].waiters;
  std::erase_if(w, [&](const waiter& e) { return e.process == &p && e.generation == p.generation(); });
  // The flag test keeps a repeated removal from decrementing the count twice.
  if (w.empty() && wakes_[s.slot()].has_waiters) {
    wakes_[s.slot()].has_waiters = false;
    --waited_now_;
  }
}

std::uint32_t wait_generation(const thread_process& p) { return p.generation(); }

}  // namespace kernel::detail
