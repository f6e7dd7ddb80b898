// The simulation cycle (see scheduler.hpp), top to bottom: the state, one cycle (update,
// time-outs, run), the move to the next cycle's time, then registration and the rest of the
// interface. Held wakes (held_wakes.hpp) and cycles taken from records (cycle_replay.hpp)
// are the two optimisations; each has its switch, and the cycle below reads the same
// without them.
#include "scheduler.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "cycle_replay.hpp"
#include "held_wakes.hpp"
#include "registration.hpp"
#include "report/report.hpp"
#include "run_list.hpp"
#include "sensitivity.hpp"
#include "signal_base.hpp"
#include "timeouts.hpp"

namespace kernel {

namespace {

struct state {
  time_fs now = 0;
  std::uint64_t delta = 0;
  bool initialised = false;
  std::vector<std::unique_ptr<process_base>> processes;
  std::vector<signal_base*> signals;  // declared ones, in declaration order
  std::vector<std::pair<void*, void (*)(void*)>> units;
  observer* obs = nullptr;
  statistics counters;

  detail::signal_table table;  // what wakes on each signal
  detail::timeout_queue timeouts;
  std::unique_ptr<detail::process_call[]> calls;  // by process id
  detail::run_list runs;                          // the processes resumed in this cycle
  // A cycle taken from a record calls the record's processes first, then those of the list.
  const detail::process_call* direct = nullptr;
  const detail::process_call* direct_end = nullptr;
  detail::held_wakes held;
  detail::cycle_replay replay;
};

state g;

void queue(process_base& p) { g.runs.run(p.id()); }

// ---- The update step ------------------------------------------------------------------------

// An event of s resumes its sensitive processes (in list order), then its waiting ones (in
// the order their waits began). A process runs once however many wakes it has; a wake it
// declared held takes its place in the list without running it, unless a wake that runs it
// follows (see held_wakes.hpp).
template <bool Observed>
void wake_processes(const signal_base& s, std::uint8_t kind) {
  const detail::signal_wakes& w = g.table.wakes(s);
  for (const detail::sensitive_process* e = w.first; e != w.last; ++e) {
    if (Observed || (g.held.runs_on(e->runs_on) & kind) != 0) {
      g.runs.run(e->id);
    } else {
      g.runs.hold(e->id);
    }
  }
  if (w.has_waiters) [[unlikely]]
    g.table.wake_waiters(s, queue);
}

// The signals updated already (by the record lookup), walked: their events make their wakes.
// The number of events.
std::uint32_t wake_applied(const std::uintptr_t* images, std::size_t n) {
  std::uint32_t events = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint8_t kind = detail::image_kind(images[k]);
    if (kind == signal_base::no_event) continue;
    ++events;
    wake_processes<false>(detail::image_signal(images[k]), kind);
  }
  g.counters.events += events;
  return events;
}

// Takes the wakes of a cycle from its record: the held runs now, the calls first in the run
// step. Waiting processes are resumed as a walk would; false when they wait on a signal
// other than the last one changed (their place among the calls is not known): then the
// cycle is walked.
bool take_record(const detail::cycle_record& r) {
  if (g.table.waited_now() != 0) {
    const std::uintptr_t* last_event = nullptr;
    for (std::size_t k = 0; k < r.n_updates; ++k) {
      if (detail::image_kind(r.updates[k]) != signal_base::no_event) last_event = &r.updates[k];
    }
    for (const std::uintptr_t* u = r.updates; u != last_event; ++u) {
      if (detail::image_kind(*u) != signal_base::no_event && g.table.wakes(detail::image_signal(*u)).has_waiters)
        return false;
    }
    if (last_event != nullptr) {
      const signal_base& s = detail::image_signal(*last_event);
      if (g.table.wakes(s).has_waiters) g.table.wake_waiters(s, queue);
    }
  }
  if (r.n_rescheduling != 0) g.held.run_all(r.rescheduling, r.n_rescheduling, r.held_transactions);
  g.counters.events += r.events;
  g.counters.process_runs += r.held_runs + r.n_calls;
  ++g.counters.replayed_cycles;
  g.direct = r.calls;
  g.direct_end = r.calls + r.n_calls;
  return true;
}

// Applies every pending transaction, in the order of the first assignments, and makes the
// wakes of the events. Nothing assigns while the signals update, so the list is walked in
// place and emptied before the processes run and fill it again.
template <bool Observed>
void update_signals() {
  // The pending list becomes the current cycle's (see updated_now).
  detail::g_updates.take();
  signal_base* const* updates = detail::g_updates.current();
  const std::size_t n = detail::g_updates.current_size();
  g.counters.signal_updates += n + detail::g_quiet_transactions;
  detail::g_quiet_transactions = 0;
  if (n == 0) return;
  if (!Observed && g.replay.on) {
    const detail::cycle_record* r = g.replay.update(updates, n);
    if (r == nullptr || !take_record(*r)) {
      const std::uint32_t events = wake_applied(r ? r->updates : g.replay.images(), n);
      g.replay.note_walked(n, g.runs, events, g.calls.get(), g.held);
    }
    return;
  }
  std::uint64_t events = 0;
  const std::uint64_t cycle = detail::g_cycle;
  for (std::size_t k = 0; k < n; ++k) {
    signal_base* s = updates[k];
    const std::uint8_t kind = s->update(cycle);
    if (kind == signal_base::no_event) continue;
    ++events;
    if constexpr (Observed) g.obs->signal_event(*s);
    wake_processes<Observed>(*s, kind);
  }
  g.counters.events += events;
}

// ---- The run step ---------------------------------------------------------------------------

void call(const detail::process_call& c) {
  detail::g_current = c.process;
  c.body(c.context);
}

// Runs the resumed processes once each, in resume order; a process queued only by held wakes
// is not called, the kernel makes its held run.
template <bool Observed>
void run_resumed() {
  if (g.direct != nullptr) {
    for (const detail::process_call* c = g.direct; c != g.direct_end; ++c) call(*c);
    g.direct = nullptr;
  }
  const std::size_t n = g.runs.size();
  g.counters.process_runs += n;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t id = g.runs.id(k);
    if (g.runs.take(k) == detail::queued::held) {
      g.held.run(id);
      continue;
    }
    if constexpr (Observed) g.obs->process_run(*g.calls[id].process);
    call(g.calls[id]);
  }
  detail::g_current = nullptr;
  g.runs.clear();
}

// ---- One cycle, and the next one's time -----------------------------------------------------

template <bool Observed>
void run_cycle() {
  ++detail::g_cycle;
  ++g.counters.cycles;
  if constexpr (Observed) g.obs->cycle_begin(g.now, g.delta);
  update_signals<Observed>();
  g.timeouts.expire(g.now, queue);
  run_resumed<Observed>();
}

[[noreturn]] void delta_limit_exceeded(std::uint64_t limit) {
  report::fatal("delta cycle limit " + std::to_string(limit) + " exceeded at " + time_image(g.now));
}

// Moves to the next cycle's time: the same time (a delta cycle) while a transaction or a
// time-out of 0 is pending, else the earliest time-out. False when there is none within the
// limits.
bool advance(const run_limits& limits, run_end& end) {
  if (!detail::g_updates.none_pending() || detail::g_quiet_transactions != 0 || g.timeouts.next() == g.now) {
    if (g.delta >= limits.max_deltas) delta_limit_exceeded(limits.max_deltas);
    ++g.delta;
    ++g.counters.delta_cycles;
    return true;
  }
  const time_fs next = g.timeouts.next_current();
  if (next == detail::no_timeout) {
    end = run_end::quiet;
    return false;
  }
  if (limits.stop_time && next > *limits.stop_time) {
    end = run_end::stop_time;
    return false;
  }
  g.now = next;
  g.delta = 0;
  return true;
}

// ---- Initialisation -------------------------------------------------------------------------

// The run list is sized for the processes registered at elaboration.
void check_elaborating(std::string_view process) {
  if (g.initialised) report::fatal("process " + std::string(process) + " registered after elaboration");
}

// The initialisation phase: the tables of the cycle, then every process once, in
// registration order.
void initialise() {
  g.initialised = true;
  report::set_time_source(&g.now);
  report::set_simulation_running(true);
  const std::size_t n = g.processes.size();
  g.calls = std::make_unique<detail::process_call[]>(n);
  for (std::size_t id = 0; id < n; ++id) {
    process_base& p = *g.processes[id];
    g.calls[id] = {p.body(), p.context(), &p};
  }
  g.runs.init(n);
  g.table.pack();
  g.held.init(g.processes, g.table);
  g.replay.init(g.table.size(), n);
  g.timeouts.reserve(n + 1);
  g.counters.process_runs += n;
  for (std::size_t id = 0; id < n; ++id) {
    if (g.obs) g.obs->process_run(*g.calls[id].process);
    call(g.calls[id]);
  }
  detail::g_current = nullptr;
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------------

namespace detail {

std::uint32_t register_signal(signal_base& s) {
  g.signals.push_back(&s);
  return g.table.add(s);
}

void add_sensitive(signal_base& s, process_base& p) {
  if (s.slot() == 0) report::fatal("process " + p.path() + " is sensitive to the undeclared signal " + s.path());
  g.table.add_sensitive(s, p.id());
}

void set_wake(signal_base& s, process_base& p, wake kind) {
  if (s.slot() == 0 || !g.table.set_wake(s, p.id(), kind))
    report::fatal("process " + p.path() + " is not sensitive to signal " + s.path());
}

void note_rescheduled(signal_base& s, process_base& p) {
  if (s.slot() == 0) report::fatal("process " + p.path() + " re-schedules the undeclared signal " + s.path());
  g.table.set_rescheduled_by(s, p);
}

bool rescheduled_now(const signal_base& s) { return g.held.rescheduled_now(s.slot()); }

bool updated_now(const signal_base& s) {
  const signal_base* const* current = g_updates.current();
  return std::find(current, current + g_updates.current_size(), &s) != current + g_updates.current_size();
}

method_process& register_method(instance& owner, std::string_view name, void (*body)(void*), void* object) {
  check_elaborating(name);
  auto p = std::make_unique<method_process>(owner, name, body, object);
  method_process& ref = *p;
  set_process_id(ref, static_cast<std::uint32_t>(g.processes.size()));
  g.processes.push_back(std::move(p));
  owner.add_process(ref);
  return ref;
}

void keep_unit(void* object, void (*destroy)(void*)) { g.units.emplace_back(object, destroy); }

void arm_timeout(thread_process& p, time_fs delay) {
  if (delay < 0) report::fatal("negative wait time in process " + p.path());
  if (delay > std::numeric_limits<time_fs>::max() - g.now) return;  // beyond the end of time
  g.timeouts.add(g.now + delay, p);
}

void add_waiter(signal_base& s, thread_process& p) {
  if (s.slot() == 0) report::fatal("process " + p.path() + " waits on the undeclared signal " + s.path());
  g.table.add_waiter(s, p);
}

void remove_waiter(signal_base& s, thread_process& p) { g.table.remove_waiter(s, p); }

}  // namespace detail

thread_process& add_thread(instance& owner, std::string_view name, task body) {
  check_elaborating(name);
  auto p = std::make_unique<thread_process>(owner, name, std::move(body));
  thread_process& ref = *p;
  detail::set_process_id(ref, static_cast<std::uint32_t>(g.processes.size()));
  g.processes.push_back(std::move(p));
  owner.add_process(ref);
  return ref;
}

// ---- The interface --------------------------------------------------------------------------

time_fs now() { return g.now; }
std::uint64_t delta() { return g.delta; }
bool initialised() { return g.initialised; }
const statistics& stats() { return g.counters; }
void set_observer(observer* o) { g.obs = o; }
observer* current_observer() { return g.obs; }
void set_cycle_replay(bool on) { g.replay.on = on; }
void set_held_wakes(bool on) { g.held.on = on; }
const std::vector<std::unique_ptr<process_base>>& processes() { return g.processes; }
const std::vector<signal_base*>& signals() { return g.signals; }

run_end run(const run_limits& limits) {
  if (!g.initialised) initialise();
  report::set_simulation_running(true);
  run_end end = run_end::quiet;
  while (advance(limits, end)) {
    if (g.obs) [[unlikely]]
      run_cycle<true>();
    else run_cycle<false>();
  }
  report::set_simulation_running(false);
  if (g.obs) g.obs->run_end();
  return end;
}

void reset() {
  g.processes.clear();  // destroys the coroutine frames first: they may refer to units
  for (auto it = g.units.rbegin(); it != g.units.rend(); ++it) it->second(it->first);
  g.units.clear();
  detail::reset_root();
  g.signals.clear();
  g.table.clear();
  g.timeouts.clear();
  detail::g_updates.clear();
  detail::g_quiet_transactions = 0;
  g.calls.reset();
  g.runs = detail::run_list{};
  g.direct = nullptr;
  g.direct_end = nullptr;
  g.held.clear();
  g.replay.clear();
  g.now = 0;
  g.delta = 0;
  g.initialised = false;
  g.counters = {};
  ++detail::g_cycle;  // no flag of a new design matches an old cycle
  detail::g_current = nullptr;
  report::set_simulation_running(false);
}

}  // namespace kernel
