#include "signal_base.hpp"

#include <algorithm>
#include <string>

#include "instance.hpp"
#include "process.hpp"
#include "report.hpp"
#include "scheduler.hpp"
#include "signal.hpp"

namespace kernel {

namespace detail {
void register_signal(signal_base& s);  // scheduler.cpp

void update_list::reserve(std::size_t n) {
  if (n <= capacity_) return;
  const std::size_t capacity = std::max(n, 2 * capacity_);
  auto storage = std::make_unique<signal_base*[]>(capacity);
  std::copy(data_, data_ + size_, storage.get());
  storage_ = std::move(storage);
  data_ = storage_.get();
  capacity_ = capacity;
}

void length_mismatch(const signal_base& s, int expected, int got) {
  report::fatal("length mismatch in assignment to signal " + s.path() + ": " + std::to_string(got) + " elements for " +
                std::to_string(expected));
}

void no_last_value(const signal_base& s) { report::fatal("signal " + s.path() + " keeps no last value"); }

void reassign_mismatch(const signal_base& s) {
  report::fatal("internal error: signal " + s.path() + " re-scheduled while a transaction is pending");
}

std::string image_of(std_logic_1164::std_ulogic v) { return std::string{'\'', std_logic_1164::to_char(v), '\''}; }

std::string image_of(const std_logic_1164::logic_array& v) { return v.image(); }

std::string image_of(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
}  // namespace detail

std::string signal_base::path() const {
  return (cold_->owner ? cold_->owner->path() : std::string()) + ":" + cold_->name;
}

void signal_base::declare_base(instance& owner, std::string_view name) {
  if (cold_->owner != nullptr) report::fatal("signal " + path() + " declared twice");
  cold_->name = name;
  cold_->owner = &owner;
  owner.add_signal(*this);
  detail::register_signal(*this);
}

void signal_base::declare_driver(process_base& p) {
  if (driver_ != nullptr && driver_ != &p)
    report::fatal("signal " + path() + " is driven by both " + driver_->path() + " and " + p.path());
  driver_ = &p;
}

void signal_base::set_wake(process_base& p, wake kind) {
  if (kind == wake::rising && layout_ != layout::logic)
    report::fatal("process " + p.path() + " cannot wake on rising edges of the vector signal " + path());
  for (sensitivity& e : cold_->sensitive) {
    if (e.id == p.id()) {
      e.runs_on = kind == wake::run ? 3 : kind == wake::rising ? 2 : 0;
      return;
    }
  }
  report::fatal("process " + p.path() + " is not sensitive to signal " + path());
}

void signal_base::drop_last() {
  if (initialised()) report::fatal("signal " + path() + " dropped its last value after elaboration");
  keeps_last_ = false;
  if (layout_ == layout::words) layout_ = layout::words_now;
}

bool signal_base::held_by_table() const {
  for (const std::uint64_t* stamp : cold_->table_stamps) {
    if (*stamp == detail::g_cycle) return true;
  }
  return false;
}

std::uint32_t signal_base::process_id(const process_base& p) { return p.id(); }

void signal_base::check_driver() {
  process_base* p = detail::g_current;
  if (p == nullptr) return;  // assignments at elaboration claim nothing
  declare_driver(*p);
}

}  // namespace kernel
