/*
 * Carries the slower paths of a signal: declaration, claiming a driver, and updates other than
 * those of plain array words. The constructor makes room in the shared update lists, declaration
 * assigns the slot, and an assignment that fails the inline compare goes through claim_slow.
 */
#include "signal_base.hpp"

#include <algorithm>
#include <string>

#include "instance.hpp"
#include "process.hpp"
#include "registration.hpp"
#include "report/report.hpp"

namespace kernel {

namespace detail {

void update_lists::reserve(std::size_t n) {
  if (n <= capacity_) return;
  // One allocation holds both buffers: growing from 4 for n = 5 gives capacity 8, 16 entries, and
  // current_ at offset 8.
  const std::size_t capacity = std::max(n, 2 * capacity_);
  auto storage = std::make_unique<signal_base*[]>(2 * capacity);
  const std::size_t pending_size = static_cast<std::size_t>(pending_end_ - pending_);
  std::copy(pending_, pending_end_, storage.get());
  std::copy(current_, current_ + current_size_, storage.get() + capacity);
  // This frees the old buffers, so both copies come first.
  storage_ = std::move(storage);
  pending_ = storage_.get();
  pending_end_ = pending_ + pending_size;
  current_ = storage_.get() + capacity;
  capacity_ = capacity;
}

}  // namespace detail

namespace {
// '0' and 'L' rise to '1' and 'H'.
constexpr std::uint16_t rises_to_one = (1u << static_cast<unsigned>(std_logic_1164::std_ulogic::one)) |
                                       (1u << static_cast<unsigned>(std_logic_1164::std_ulogic::H));
}  // namespace

const std::uint16_t signal_base::rising_from[9] = {0, 0, rises_to_one, 0, 0, 0, rises_to_one, 0, 0};

// Counting first includes this signal in the room, which push relies on without a check.
signal_base::signal_base() : cold_(std::make_unique<cold>()) { detail::g_updates.reserve(++detail::g_signal_objects); }

signal_base::~signal_base() { --detail::g_signal_objects; }

std::string signal_base::path() const {
  return (cold_->owner ? cold_->owner->path() : std::string()) + ":" + cold_->name;
}

void signal_base::declare_base(instance& owner, std::string_view name) {
  if (cold_->owner != nullptr) report::fatal("signal " + path() + " declared twice");
  cold_->name = name;
  cold_->owner = &owner;
  owner.add_signal(*this);
  slot_ = detail::register_signal(*this);
}

void signal_base::add_sensitive(process_base& p) { detail::add_sensitive(*this, p); }

void signal_base::set_wake(process_base& p, wake kind) {
  if (kind == wake::rising && (words_ & logic_bit) == 0)
    report::fatal("process " + p.path() + " cannot wake on rising edges of the vector signal " + path());
  detail::set_wake(*this, p, kind);
}

void signal_base::declare_driver(process_base& p) {
  process_base* d = driver();
  if (d != nullptr && d != &p)
    report::fatal("signal " + path() + " is driven by both " + d->path() + " and " + p.path());
  // The pending bit is kept, as losing it would let a queued signal be queued again.
  claim_ = reinterpret_cast<std::uintptr_t>(&p) | (claim_ & pending_bit);
}

std::uint8_t signal_base::update_other(std::uint64_t cycle) {
  if (words_ == (both_words | logic_bit)) {
    if (next_ == cur_) return no_event;
    last_ = cur_;
    cur_ = next_;
    event_cycle_ = cycle;
    // For a last value of '0' (2) the mask has bits 3 and 7 set, so '1' (3) gives a rise; from 'X'
    // (1) the mask is 0.
    rose_ = ((rising_from[last_] >> cur_) & 1) != 0;
    return rose_ ? rising : changed;
  }
  if (!apply()) return no_event;
  event_cycle_ = cycle;
  return changed;
}

bool signal_base::claim_slow() {
  // An assignment at elaboration claims nothing.
  if (process_base* p = detail::g_current) declare_driver(*p);
  // A driver's second assignment in a cycle also lands here, as its pending bit spoils the
  // compare; false keeps it from being queued twice.
  return !pending();
}

}  // namespace kernel
