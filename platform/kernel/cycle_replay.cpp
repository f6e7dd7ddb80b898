#include "cycle_replay.hpp"

#include <algorithm>

#include "held_wakes.hpp"
#include "process.hpp"

namespace kernel::detail {

void cycle_replay::init(std::size_t signal_slots, std::size_t processes) {
  slots_.assign(signal_slots, record_slot{});
  for (std::uint32_t slot = 0; slot < signal_slots; ++slot) {
    for (std::uint8_t w = 0; w < record_ways; ++w) {
      slots_[slot].records[w].slot = slot;
      slots_[slot].records[w].way = w;
    }
  }
  // Room for records of a few dozen cycles per signal and process.
  update_store_ = std::make_unique<record_store<std::uintptr_t>>(32 * signal_slots);
  call_store_ = std::make_unique<record_store<process_call>>(32 * processes);
  id_store_ = std::make_unique<record_store<std::uint32_t>>(32 * processes);
  actual_.assign(g_signal_objects, 0);
  walked_slot_ = no_slot;
  last_ = nullptr;
}

void cycle_replay::clear() {
  on = true;
  slots_.clear();
  update_store_.reset();
  call_store_.reset();
  id_store_.reset();
  actual_.clear();
  walked_slot_ = no_slot;
  last_ = nullptr;
}

// The slot of a list's first signal when cycles beginning with it are recorded now.
std::uint32_t cycle_replay::slot_for(const signal_base& first) {
  if (!on) return no_slot;
  const std::uint32_t slot = first.slot();
  if (slot == 0 || slot >= slots_.size()) return no_slot;  // undeclared, or declared later
  std::uint16_t& misses = slots_[slot].misses;
  if (misses < record_miss_limit) return slot;
  // Pausing: count the cycles walked, and record again after `pause` of them.
  if (++misses == record_miss_limit + record_pause) misses = 0;
  return no_slot;
}

// The record of slot taken or made last, if it has n updates.
cycle_record* cycle_replay::latest_of(std::uint32_t slot, std::size_t n) {
  record_slot& rs = slots_[slot];
  cycle_record& latest = rs.records[rs.latest];
  return latest.n_updates == n ? &latest : nullptr;
}

// update when no record followed the cycle before: the record of the first signal's slot
// taken or made last is compared.
const cycle_record* cycle_replay::update_unpredicted(signal_base* const* updates, std::size_t n) {
  const std::uint32_t slot = slot_for(*updates[0]);
  cycle_record* tried = slot == no_slot ? nullptr : latest_of(slot, n);
  if (tried == nullptr) return update_rest(updates, n, 0, 0, nullptr, slot);
  return apply_as<false>(*tried, updates, n, slot);
}

// The rest of update once the updates before k matched `tried` (if any; image is update k's,
// already applied) and did not all match it: applies the others and looks for a record of
// slot that holds them.
const cycle_record* cycle_replay::update_rest(signal_base* const* updates, std::size_t n, std::size_t k,
                                              std::uintptr_t image, const cycle_record* tried, std::uint32_t slot) {
  if (actual_.size() < n) actual_.resize(g_signal_objects);
  std::uintptr_t* actual = actual_.data();
  if (tried != nullptr) {
    std::copy(tried->updates, tried->updates + k, actual);
    actual[k++] = image;
  }
  const std::uint64_t cycle = g_cycle;
  for (; k < n; ++k) {
    signal_base& s = *updates[k];
    actual[k] = update_image(s, s.update(cycle));
  }
  if (slot == no_slot) slot = slot_for(*updates[0]);
  if (slot == no_slot) {
    last_ = nullptr;
    return nullptr;
  }
  if (cycle_record* r = match_other(slot, n, tried)) return r;
  ++slots_[slot].misses;
  walked_slot_ = slot;
  return nullptr;
}

// A record of slot other than the one tried whose updates are those in actual_.
cycle_record* cycle_replay::match_other(std::uint32_t slot, std::size_t n, const cycle_record* tried) {
  record_slot& rs = slots_[slot];
  for (std::uint32_t w = 0; w < record_ways; ++w) {
    cycle_record& r = rs.records[w];
    if (&r == tried || r.n_updates != n) continue;
    if (std::equal(actual_.begin(), actual_.begin() + static_cast<std::ptrdiff_t>(n), r.updates)) {
      taken_now(r);
      return &r;
    }
  }
  return nullptr;
}

void cycle_replay::note_walked(std::size_t n, const run_list& list, std::uint32_t events, const process_call* calls,
                               const held_wakes& held) {
  if (walked_slot_ == no_slot) {
    last_ = nullptr;
    return;
  }
  record_slot& rs = slots_[walked_slot_];
  walked_slot_ = no_slot;
  // The least recently used record of the slot.
  std::uint32_t w = 0;
  for (std::uint32_t v = 1; v < record_ways; ++v) {
    if (rs.last_used[v] < rs.last_used[w]) w = v;
  }
  rs.latest = static_cast<std::uint8_t>(w);
  rs.records[w].n_updates = 0;
  last_ = nullptr;
  std::size_t runs = 0, rescheduling = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::uint32_t id = list.id(k);
    if (list.state(id) == queued::run) {
      if (!calls[id].process->is_thread()) ++runs;
    } else if (held.rescheduled(id) != 0) {
      ++rescheduling;
    }
  }
  record_room& r = rs.rooms[w];
  if (!update_store_->fit(r.updates, r.n_updates, n) || !call_store_->fit(r.calls, r.n_calls, runs) ||
      !id_store_->fit(r.rescheduling, r.n_rescheduling, rescheduling))
    return;
  std::copy(actual_.begin(), actual_.begin() + static_cast<std::ptrdiff_t>(n), r.updates);
  cycle_record& rec = rs.records[w];
  rec.updates = r.updates;
  rec.calls = r.calls;
  rec.rescheduling = r.rescheduling;
  rec.n_updates = static_cast<std::uint32_t>(n);
  rec.n_calls = rec.n_rescheduling = rec.held_runs = rec.held_transactions = 0;
  rec.events = events;
  rec.next = nullptr;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::uint32_t id = list.id(k);
    if (list.state(id) == queued::run) {
      if (!calls[id].process->is_thread()) r.calls[rec.n_calls++] = calls[id];
      continue;
    }
    ++rec.held_runs;
    if (held.rescheduled(id) == 0) continue;
    r.rescheduling[rec.n_rescheduling++] = id;
    rec.held_transactions += held.rescheduled(id);
  }
  rs.last_used[w] = g_cycle;
  last_ = &rec;
}

}  // namespace kernel::detail
