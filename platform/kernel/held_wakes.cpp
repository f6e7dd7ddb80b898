/*
 * Tells, per signal slot, whether a held run makes that signal active in the current cycle. init()
 * builds the map from slot to process and the number of signals per process; held runs then leave
 * cycle stamps, which rescheduled_now() compares with g_cycle. init() has to come before run(),
 * which writes into its arrays.
 */
#include "held_wakes.hpp"

#include <algorithm>

#include "process.hpp"
#include "sensitivity.hpp"

namespace kernel::detail {

void held_wakes::init(const std::vector<std::unique_ptr<process_base>>& processes, const signal_table& table) {
  const std::size_t n = processes.size();
  rescheduled_ = std::make_unique<std::uint32_t[]>(n);
  for (auto& stamps : held_cycle_) stamps = std::make_unique<std::uint64_t[]>(n);
  for (std::size_t id = 0; id < n; ++id) {
    rescheduled_[id] = 0;
    held_cycle_[0][id] = held_cycle_[1][id] = no_cycle;
  }
  by_slot_.assign(table.size(), ~std::uint32_t{0});
  for (std::uint32_t slot = 0; slot < table.size(); ++slot) {
    if (const process_base* p = table.rescheduled_by(slot)) {
      by_slot_[slot] = p->id();
      ++rescheduled_[p->id()];
    }
  }
}

void held_wakes::clear() {
  on = true;
  rescheduled_.reset();
  for (auto& stamps : held_cycle_) stamps.reset();
  // With no slots left, rescheduled_now() returns false before it reads the released arrays.
  by_slot_.clear();
  batches_[0] = batches_[1] = batch{};
}

bool held_wakes::rescheduled_now(std::uint32_t slot) const {
  if (slot >= by_slot_.size() || by_slot_[slot] == ~std::uint32_t{0}) return false;
  const std::uint32_t id = by_slot_[slot];
  // A run in cycle 6 stamps entry 1 with 7; a run in cycle 7 writes entry 0, so the 7 is still
  // there to match.
  if (held_cycle_[g_cycle & 1][id] == g_cycle) return true;
  const batch& b = batches_[g_cycle & 1];
  return b.cycle == g_cycle && std::find(b.ids, b.ids + b.size, id) != b.ids + b.size;
}

}  // namespace kernel::detail
