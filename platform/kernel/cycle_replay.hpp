// Cycles taken from records: what it saves and why it is safe.
//
// The wakes of a cycle follow from its updates alone: which signals updated, in which order,
// and which of them had an event (a rising edge counted as its own kind), since sensitivity
// lists and wake kinds are fixed at elaboration. A cycle whose updates are those of an
// earlier cycle therefore calls the same method processes in the same order and makes the
// same held runs. The kernel keeps records of walked cycles (their updates, calls and held
// runs) and takes such a cycle's wakes from the record: one compare per update instead of
// walking sensitivity lists, then the calls in order. The cycles of a steady clock period
// repeat period after period, so most cycles are taken from records.
//
// Waiting thread processes are not part of a record (their waits change from one wait to
// the next): they are resumed as in a walked cycle, after the record's calls when they wait
// only on the last changed signal; otherwise the cycle is walked.
//
// Records are kept per signal that begins the update list, a few each (which values repeat
// varies from period to period). Their room is allocated at initialisation, so recording
// never allocates; once it is used up, the remaining cycles are walked. A signal whose cycles
// keep matching nothing has them walked without recording for a while.
// Off (set_cycle_replay(false)), or with an observer attached, every cycle is walked.
// Kernel-internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "run_list.hpp"
#include "signal_base.hpp"

namespace kernel::detail {

class held_wakes;
class signal_table;

// A signal just updated, as a record keeps it: its address plus what its update step did.
inline std::uintptr_t update_image(const signal_base& s, std::uint8_t applied) {
  return reinterpret_cast<std::uintptr_t>(&s) | applied;
}
inline signal_base& image_signal(std::uintptr_t image) {
  return *reinterpret_cast<signal_base*>(image & ~std::uintptr_t{3});
}
inline std::uint8_t image_kind(std::uintptr_t image) { return static_cast<std::uint8_t>(image & 3); }


// What a cycle did after its updates, as a record keeps it.
struct cycle_record {
  // Each update's signal address with what its update step did (signal_base::update).
  const std::uintptr_t* updates = nullptr;
  const process_call* calls = nullptr;  // the method processes called, in order
  // The held runs that re-schedule signals (held_wakes::run).
  const std::uint32_t* rescheduling = nullptr;
  std::uint32_t n_updates = 0;  // 0: the record holds no cycle (or its room is being rewritten)
  std::uint32_t n_calls = 0, n_rescheduling = 0;
  std::uint32_t held_runs = 0;          // all its held runs
  std::uint32_t held_transactions = 0;  // the signals those re-schedule
  std::uint32_t events = 0;
  // The record taken in the cycle after it, the last time it was taken: the cycles of a
  // steady period follow each other, so that one is tried first.
  cycle_record* next = nullptr;
  std::uint32_t slot = 0;  // where it is kept
  std::uint8_t way = 0;
};

// Records per signal that begins an update list, and when to pause recording.
inline constexpr std::size_t record_ways = 4;
inline constexpr std::uint16_t record_miss_limit = 64;  // cycles in a row that matched no record
inline constexpr std::uint16_t record_pause = 4096;     // cycles then walked without recording

// Room for records, allocated once at initialisation: a record takes a piece and keeps it
// (one that needs more takes a new piece), so that recording never allocates.
template <class T>
class record_store {
public:
  explicit record_store(std::size_t n) : data_(new T[n]), size_(n) {}
  // Room for n elements at data (which has room for `room`), from the store if needed;
  // false when the store is used up.
  bool fit(T*& data, std::uint32_t& room, std::size_t n) {
    if (n <= room) return true;
    const std::size_t want = n + n / 4 + 4;  // a little more for similar cycles
    if (size_ - used_ < want) return false;
    data = data_.get() + used_;
    used_ += want;
    room = static_cast<std::uint32_t>(want);
    return true;
  }

private:
  std::unique_ptr<T[]> data_;  // left uninitialised: only the pieces taken are touched
  std::size_t size_ = 0, used_ = 0;
};

// The room of one record's arrays.
struct record_room {
  std::uintptr_t* updates = nullptr;
  process_call* calls = nullptr;
  std::uint32_t* rescheduling = nullptr;
  std::uint32_t n_updates = 0, n_calls = 0, n_rescheduling = 0;
};

// The records of the cycles whose update list begins with one signal.
struct record_slot {
  cycle_record records[record_ways];
  record_room rooms[record_ways];
  std::uint64_t last_used[record_ways] = {};
  std::uint8_t latest = 0;   // the record taken or made last
  std::uint16_t misses = 0;  // cycles in a row that matched none
};

class cycle_replay {
public:
  bool on = true;

  // Room for records of the signals and processes that exist now.
  void init(std::size_t signal_slots, std::size_t processes);
  void clear();

  // The update step of the current cycle's n updates (n > 0): every update applied. Returns
  // the record whose updates these are, or nullptr; then `images` holds the updates as a
  // record keeps them, for the walk and for note_walked. In a steady period the cycle is the
  // one that followed the cycle before last time: that record is compared first, here.
  const cycle_record* update(signal_base* const* updates, std::size_t n) {
    walked_slot_ = no_slot;
    cycle_record* r = last_ != nullptr ? last_->next : nullptr;
    if (r == nullptr || r->n_updates != n) return update_unpredicted(updates, n);
    return apply_as<true>(*r, updates, n, no_slot);
  }
  const std::uintptr_t* images() const { return actual_.data(); }

  // After a cycle walked from images(): keeps what it did, unless the room is used up.
  // list holds the processes its updates woke, held ones included (threads are left out).
  void note_walked(std::size_t n, const run_list& list, std::uint32_t events, const process_call* calls,
                   const held_wakes& held);

private:
  static constexpr std::uint32_t no_slot = ~std::uint32_t{0};
  std::uint32_t slot_for(const signal_base& first);
  // Applies the n updates while they are those of record r (of slot, or no_slot when not
  // known yet): r when all are, else what update_rest finds from the first that differs.
  // Predicted: r is the one that followed the cycle before, which knows it already.
  template <bool Predicted>
  [[gnu::always_inline]] const cycle_record* apply_as(cycle_record& r, signal_base* const* updates, std::size_t n,
                                                      std::uint32_t slot) {
    const std::uint64_t cycle = g_cycle;
    const std::uintptr_t* expected = r.updates;
    for (std::size_t k = 0; k < n; ++k) {
      signal_base& s = *updates[k];
      const std::uintptr_t image = update_image(s, s.update(cycle));
      if (image != expected[k]) [[unlikely]]
        return update_rest(updates, n, k, image, &r, slot);
    }
    if constexpr (Predicted) {
      note_taken(r);
    } else {
      taken_now(r);
    }
    return &r;
  }
  // r is this cycle's: the record of the cycle before learns that r follows it.
  void taken_now(cycle_record& r) {
    if (last_ != nullptr) last_->next = &r;
    note_taken(r);
  }
  void note_taken(cycle_record& r) {
    record_slot& rs = slots_[r.slot];
    rs.latest = r.way;
    rs.last_used[r.way] = g_cycle;
    rs.misses = 0;
    last_ = &r;
  }
  const cycle_record* update_unpredicted(signal_base* const* updates, std::size_t n);
  cycle_record* latest_of(std::uint32_t slot, std::size_t n);
  const cycle_record* update_rest(signal_base* const* updates, std::size_t n, std::size_t k, std::uintptr_t image,
                                  const cycle_record* tried, std::uint32_t slot);
  cycle_record* match_other(std::uint32_t slot, std::size_t n, const cycle_record* tried);

  std::vector<record_slot> slots_;
  std::unique_ptr<record_store<std::uintptr_t>> update_store_;
  std::unique_ptr<record_store<process_call>> call_store_;
  std::unique_ptr<record_store<std::uint32_t>> id_store_;
  std::vector<std::uintptr_t> actual_;
  std::uint32_t walked_slot_ = no_slot;  // the slot of the cycle being walked
  // The record of the cycle before, if it had one (or of an earlier cycle when the ones since
  // had no updates: the prediction is only tried, never trusted).
  cycle_record* last_ = nullptr;
};

}  // namespace kernel::detail
