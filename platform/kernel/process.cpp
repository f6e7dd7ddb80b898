#include "process.hpp"

#include <exception>
#include <string>

#include "instance.hpp"
#include "registration.hpp"
#include "report/report.hpp"
#include "signal_base.hpp"

namespace kernel {

process_base::process_base(instance& owner, std::string_view name, bool thread, body_fn fn, void* context)
    : body_(fn), context_(context), thread_(thread), owner_(&owner), name_(name) {}

std::string process_base::path() const { return owner_->path() + ":" + name_; }

process_base& process_base::sensitive_to(signal_base& s) {
  // A thread resumes only from its waits; an event must never resume it mid-wait.
  if (thread_) report::fatal("thread process " + path() + " cannot have a sensitivity list");
  s.add_sensitive(*this);
  return *this;
}

process_base& process_base::wake_on(signal_base& s, wake kind) {
  // Initialisation copies the wake settings into the scheduler's own tables, so a later change
  // would not reach them.
  if (initialised()) report::fatal("process " + path() + " declared how it wakes after elaboration");
  s.set_wake(*this, kind);
  return *this;
}

process_base& process_base::reschedules(signal_base& s) {
  if (initialised()) report::fatal("process " + path() + " declared what it re-schedules after elaboration");
  s.declare_driver(*this);  // its only driver, so no other process re-schedules it
  detail::note_rescheduled(s, *this);
  return *this;
}

namespace detail {
void set_process_id(process_base& p, std::uint32_t id) { p.id_ = id; }
}  // namespace detail

void task::promise_type::unhandled_exception() {
  const std::string who = process ? process->path() : std::string("?");
  try {
    throw;
  } catch (const std::exception& e) {
    report::fatal("uncaught exception in process " + who + ": " + e.what());
  } catch (...) {
    report::fatal("uncaught exception in process " + who);
  }
}

thread_process::thread_process(instance& owner, std::string_view name, task coroutine)
    : process_base(owner, name, true, &thread_process::resume, this), handle_(coroutine.release()) {
  handle_.promise().process = this;
}

// The coroutine also suspends at its end, so even a finished frame still exists and is destroyed
// here.
thread_process::~thread_process() {
  if (handle_) handle_.destroy();
}

void thread_process::resume(void* self) {
  auto& t = *static_cast<thread_process*>(self);
  if (t.handle_.done()) return;
  // A false condition leaves the generation unchanged, so the wait's entries stay valid and the
  // next event tests it again.
  if (t.condition_ != nullptr && !t.condition_(t.condition_context_)) return;  // wait on
  t.handle_.resume();
  if (t.handle_.done()) ++t.generation_;  // the last wait's entries no longer resume it
}

}  // namespace kernel
