#include "scheduler.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "report.hpp"
#include "signal_base.hpp"

namespace kernel {

// The scheduler's access to the bookkeeping fields of signals and processes.
class scheduler_access {
public:
  // The update step of s: true when its value changed.
  static bool apply(signal_base& s) {
    s.pending_ = false;
    // The most common kind first.
    if (s.layout_ == signal_base::layout::words_now) return apply_words<false>(s);
    switch (s.layout_) {
      case signal_base::layout::words: return apply_words<true>(s);
      case signal_base::layout::logic: return apply_logic(s);
      default: return s.apply();
    }
  }
  static char* values(signal_base& s) { return reinterpret_cast<char*>(&s) + s.value_offset_; }
  template <bool KeepLast>
  static bool apply_words(signal_base& s) {
    s.active_cycle_ = detail::g_cycle;
    constexpr std::size_t bytes = 4 * sizeof(std::uint64_t);
    char* cur = values(s);
    const char* next = cur + s.value_stride_;
    if (std::memcmp(cur, next, bytes) == 0) return false;
    if constexpr (KeepLast) std::memcpy(cur + 2 * s.value_stride_, cur, bytes);
    std::memcpy(cur, next, bytes);
    s.event_cycle_ = detail::g_cycle;
    return true;
  }
  static bool apply_logic(signal_base& s) {
    using std_logic_1164::std_ulogic;
    s.active_cycle_ = detail::g_cycle;
    auto* cur = reinterpret_cast<std_ulogic*>(values(s));
    const std_ulogic next = cur[1];
    if (*cur == next) return false;
    std_ulogic* last = cur + 2;
    *last = *cur;
    *cur = next;
    s.event_cycle_ = detail::g_cycle;
    s.rose_ = std_logic_1164::rising_edge(true, next, *last);
    return true;
  }
  static std::vector<signal_base::waiter>& waiters(signal_base& s) { return s.cold_->waiters; }
  static bool has_waiters(const signal_base& s) { return s.has_waiters_; }
  static void note_waiters(signal_base& s) { s.has_waiters_ = !s.cold_->waiters.empty(); }
  static const signal_base::sensitivity* sensitive_begin(const signal_base& s) { return s.sensitive_; }
  static const signal_base::sensitivity* sensitive_end(const signal_base& s) { return s.sensitive_ + s.n_sensitive_; }
  static bool rose(const signal_base& s) { return s.rose_; }
  static void set_id(process_base& p, std::uint32_t id) { p.id_ = id; }
  static process_base::body_fn body(const process_base& p) { return p.body_; }
  static void* context(const process_base& p) { return p.context_; }
  static std::uint32_t rescheduled(const process_base& p) { return p.rescheduled_; }
  static process_base* rescheduled_by(const signal_base& s) { return s.cold_->rescheduled_by; }
  static void point_held_cycle(signal_base& s, const std::uint64_t* cycle) { s.held_cycle_ = cycle; }
  static bool held_ready(const signal_base& s) { return s.held_ready_; }
  static signal_base::cold::held_wakes& held_wakes(signal_base& s, bool rising) { return s.cold_->held[rising ? 1 : 0]; }
  // Points each signal that a table's held runs re-schedule at the table's stamp.
  static void note_table_stamps(signal_base& s, const std::vector<std::vector<signal_base*>>& rescheduled_by_id) {
    for (auto& h : s.cold_->held) {
      for (std::uint32_t id : h.rescheduling) {
        for (signal_base* r : rescheduled_by_id[id]) r->cold_->table_stamps.push_back(&h.cycle);
      }
    }
  }
  static bool pending(const signal_base& s) { return s.pending_; }
  // Notes in each entry that may hold a wake which signals can still run its process.
  static void note_upgrades(const std::vector<signal_base*>& signals, std::size_t processes) {
    std::vector<std::vector<const signal_base*>> runners(processes);
    for (const signal_base* s : signals) {
      for (const auto& e : s->cold_->sensitive) {
        auto& r = runners[e.id];
        if (e.runs_on != 0 && std::find(r.begin(), r.end(), s) == r.end()) r.push_back(s);
      }
    }
    // The entry's own signal cannot update again in the cycle of its event, so it counts only
    // when it lists the process more than once.
    using upgrade = signal_base::sensitivity::upgrade;
    for (signal_base* s : signals) {
      auto& entries = s->cold_->sensitive;
      for (auto& e : entries) {
        const auto listed = std::count_if(entries.begin(), entries.end(), [&](const auto& o) { return o.id == e.id; });
        const signal_base* runner = nullptr;
        std::size_t others = 0;
        for (const signal_base* r : runners[e.id]) {
          if (r == s) continue;
          runner = r;
          ++others;
        }
        e.upgraded_by = listed > 1 || others > 1 ? upgrade::other : others == 1 ? upgrade::one : upgrade::never;
        e.runner = e.upgraded_by == upgrade::one ? runner : nullptr;
      }
    }
  }
  // Moves every signal's sensitivity entries into one array, so that the entries the cycle
  // walks lie next to each other.
  static void pack_sensitivity(const std::vector<signal_base*>& signals, std::vector<signal_base::sensitivity>& store) {
    std::size_t total = 0;
    for (const signal_base* s : signals) total += s->cold_->sensitive.size();
    store.clear();
    store.reserve(total);
    for (signal_base* s : signals) {
      const std::size_t first = store.size();
      store.insert(store.end(), s->cold_->sensitive.begin(), s->cold_->sensitive.end());
      s->sensitive_ = store.data() + first;
    }
  }
  // Which processes an event of s alone wakes only as held, per kind of event.
  static void prepare_held_wakes(signal_base& s, const std::uint32_t* rescheduled) {
    for (int rising = 0; rising < 2; ++rising) {
      const std::uint8_t event = rising ? 3 : 1;
      auto& h = s.cold_->held[rising];
      h = {};
      if (rising && s.layout_ != signal_base::layout::logic) continue;
      for (const auto& e : s.cold_->sensitive) {
        if ((e.runs_on & event) != 0) h.running.push_back(e.id);
      }
      for (const auto& e : s.cold_->sensitive) {
        bool runs = false, first = true;
        for (const auto& o : s.cold_->sensitive) {
          if (o.id != e.id) continue;
          if (&o < &e) first = false;
          if ((o.runs_on & event) != 0) runs = true;
        }
        if (runs || !first) continue;
        ++h.processes;
        h.transactions += rescheduled[e.id];
        if (rescheduled[e.id] != 0) h.rescheduling.push_back(e.id);
      }
    }
    s.held_ready_ = true;
  }
  static void add_waiter(signal_base& s, thread_process& p) {
    s.cold_->waiters.push_back({&p, p.generation()});
    s.has_waiters_ = true;
  }
};

namespace {

struct timeout {
  time_fs at;
  std::uint64_t seq;  // ties at one time: the earlier wait first
  thread_process* process;
  std::uint32_t generation;
};

// Orders the heap so that its front is the earliest time-out.
struct later {
  bool operator()(const timeout& a, const timeout& b) const {
    return a.at != b.at ? a.at > b.at : a.seq > b.seq;
  }
};

constexpr time_fs no_timeout = std::numeric_limits<time_fs>::max();

struct state {
  time_fs now = 0;
  std::uint64_t delta = 0;
  bool initialised = false;
  std::vector<std::unique_ptr<process_base>> processes;
  std::vector<signal_base*> signals;
  // What the cycle needs of each process, by id, in dense tables built at initialisation
  // (a few kilobytes that stay in the cache): its place in this cycle's run list, how to
  // call it, and what its held runs re-schedule.
  enum class queued : std::uint8_t { no, run, held };
  struct call {
    void (*body)(void*);
    void* context;
  };
  std::unique_ptr<queued[]> state;
  std::unique_ptr<process_base*[]> process_at;
  std::unique_ptr<call[]> calls;
  std::unique_ptr<std::uint32_t[]> rescheduled;  // signals re-scheduled by a held run
  std::unique_ptr<std::uint64_t[]> held_cycle;   // the cycle those signals are active in
  // The ids of the processes to run in this cycle; a process is queued at most once per
  // cycle, so room for every process is enough.
  std::unique_ptr<std::uint32_t[]> runnable;
  std::size_t runnable_count = 0;
  std::vector<signal_base::sensitivity> sensitivity;  // every signal's entries, packed
  std::vector<timeout> timeouts;       // a heap ordered by `later`
  time_fs next_timeout = no_timeout;   // the heap front's time, kept for the per-cycle tests
  std::uint64_t timeout_seq = 0;
  std::unique_ptr<instance> root;
  std::vector<std::pair<void*, void (*)(void*)>> units;
  observer* obs = nullptr;
  statistics counters;
};

state g;

bool stale(const timeout& t) { return t.generation != t.process->generation(); }

using queued = state::queued;

// A run wins over held wakes in the same cycle.
void queue(std::uint32_t id) {
  queued& q = g.state[id];
  if (q == queued::no) g.runnable[g.runnable_count++] = id;
  q = queued::run;
}
void queue(process_base& p) { queue(p.id()); }

// Resumes the processes whose current wait names s; entries left by older waits are
// dropped here.
[[gnu::noinline]] void wake_waiters(signal_base& s) {
  auto& w = scheduler_access::waiters(s);
  std::size_t kept = 0;
  for (const auto& e : w) {
    if (e.generation != e.process->generation()) continue;
    w[kept++] = e;
    queue(*e.process);
  }
  w.resize(kept);
  scheduler_access::note_waiters(s);
}

// The run list while the signals update, kept in registers. A held wake that a later event
// of the same cycle may still turn into a run takes the process's place in the list like a
// run, so that such a run keeps the order; any other held wake is done at once. A run wins
// over held wakes in the same cycle.
struct run_list {
  queued* state;
  std::uint32_t* ids;
  std::size_t count;
  void run(std::uint32_t id) {
    queued& q = state[id];
    if (q == queued::no) ids[count++] = id;
    q = queued::run;
  }
  void hold_place(std::uint32_t id) {
    queued& q = state[id];
    if (q == queued::no) {
      q = queued::held;
      ids[count++] = id;
    }
  }
  // A held wake that nothing in this cycle can turn into a run: done at once, without a
  // place in the list (once per process and cycle).
  std::uint64_t* held_cycle;
  const std::uint32_t* rescheduled;
  std::uint64_t next_cycle;
  std::uint64_t held_runs;
  std::uint64_t held_transactions;
  void held_now(std::uint32_t id) {
    if (state[id] != queued::no || held_cycle[id] == next_cycle) return;
    held_cycle[id] = next_cycle;
    ++held_runs;
    held_transactions += rescheduled[id];
  }
  void held(const signal_base::sensitivity& e) {
    using upgrade = signal_base::sensitivity::upgrade;
    if (e.upgraded_by == upgrade::never || (e.upgraded_by == upgrade::one && !scheduler_access::pending(*e.runner))) {
      held_now(e.id);
    } else {
      hold_place(e.id);
    }
  }
};

// A changed signal resumes its sensitive processes, then its waiting ones.
template <bool Observed>
inline void trigger(signal_base& s, run_list& list) {
  const std::uint8_t event = scheduler_access::rose(s) ? 3 : 1;  // see sensitivity::runs_on
  const signal_base::sensitivity* end = scheduler_access::sensitive_end(s);
  for (const signal_base::sensitivity* e = scheduler_access::sensitive_begin(s); e != end; ++e) {
    if (Observed || (e->runs_on & event) != 0) {
      list.run(e->id);
    } else {
      list.held(*e);
    }
  }
  if (scheduler_access::has_waiters(s)) [[unlikely]] {
    g.runnable_count = list.count;
    wake_waiters(s);
    list.count = g.runnable_count;
  }
}

// The same for the only event of its cycle: no other signal can wake a process in this
// cycle, so a held wake can never turn into a run and needs no place in the run list; the
// held runs are done here at once.
inline void trigger_alone(signal_base& s, run_list& list) {
  auto& held = scheduler_access::held_wakes(s, scheduler_access::rose(s));
  for (std::uint32_t id : held.running) list.run(id);
  if (held.processes != 0) {
    g.counters.process_runs += held.processes;
    detail::g_quiet_transactions += held.transactions;
    held.cycle = detail::g_cycle + 1;
  }
  if (scheduler_access::has_waiters(s)) [[unlikely]] {
    g.runnable_count = list.count;
    wake_waiters(s);
    list.count = g.runnable_count;
  }
}

// The hooks of an observer are called only in the cycles run with Observed = true, so the
// plain cycle tests for an observer once.
template <bool Observed>
void run_process(std::uint32_t id) {
  process_base* p = g.process_at[id];
  detail::g_current = p;
  if constexpr (Observed) g.obs->process_run(*p);
  g.calls[id].body(g.calls[id].context);
  detail::g_current = nullptr;
}

void pop_timeout() {
  std::pop_heap(g.timeouts.begin(), g.timeouts.end(), later{});
  g.timeouts.pop_back();
  g.next_timeout = g.timeouts.empty() ? no_timeout : g.timeouts.front().at;
}

// The run list is sized for the processes registered at elaboration.
void check_elaborating(std::string_view process) {
  if (g.initialised) report::fatal("process " + std::string(process) + " registered after elaboration");
}

void drop_stale_timeouts() {
  while (!g.timeouts.empty() && stale(g.timeouts.front())) pop_timeout();
}

void initialise() {
  g.initialised = true;
  report::set_time_source(&g.now);
  report::set_simulation_running(true);
  const std::size_t n = g.processes.size();
  g.runnable = std::make_unique<std::uint32_t[]>(n);
  g.state = std::make_unique<queued[]>(n);
  g.process_at = std::make_unique<process_base*[]>(n);
  g.calls = std::make_unique<state::call[]>(n);
  g.rescheduled = std::make_unique<std::uint32_t[]>(n);
  g.held_cycle = std::make_unique<std::uint64_t[]>(n);
  for (std::size_t id = 0; id < n; ++id) {
    process_base& p = *g.processes[id];
    g.state[id] = queued::no;
    g.process_at[id] = &p;
    g.calls[id] = {scheduler_access::body(p), scheduler_access::context(p)};
    g.rescheduled[id] = scheduler_access::rescheduled(p);
    g.held_cycle[id] = detail::no_cycle;
  }
  std::vector<std::vector<signal_base*>> rescheduled_by_id(n);
  for (signal_base* s : g.signals) {
    if (process_base* p = scheduler_access::rescheduled_by(*s)) {
      scheduler_access::point_held_cycle(*s, &g.held_cycle[p->id()]);
      rescheduled_by_id[p->id()].push_back(s);
    }
  }
  for (signal_base* s : g.signals) scheduler_access::prepare_held_wakes(*s, g.rescheduled.get());
  for (signal_base* s : g.signals) scheduler_access::note_table_stamps(*s, rescheduled_by_id);
  scheduler_access::note_upgrades(g.signals, n);
  scheduler_access::pack_sensitivity(g.signals, g.sensitivity);
  g.timeouts.reserve(n + 1);
  g.counters.process_runs += n;
  for (std::uint32_t id = 0; id < n; ++id) {
    if (g.obs) run_process<true>(id);
    else run_process<false>(id);
  }
}

// Nothing assigns while the signals update, so the list is walked in place and emptied
// before the processes run and fill it again.
template <bool Observed>
void update_signals() {
  auto& updates = detail::g_updates;
  g.counters.signal_updates += updates.size() + detail::g_quiet_transactions;
  detail::g_quiet_transactions = 0;
  run_list list{g.state.get(), g.runnable.get(), g.runnable_count, g.held_cycle.get(), g.rescheduled.get(),
                detail::g_cycle + 1, 0, 0};
  if constexpr (Observed) {
    for (signal_base* s : updates) {
      if (!scheduler_access::apply(*s)) continue;
      ++g.counters.events;
      g.obs->signal_event(*s);
      trigger<true>(*s, list);
    }
  } else if (updates.size() == 1 && scheduler_access::held_ready(*updates[0])) {
    // The only signal updated in this cycle: its event is the only one.
    if (scheduler_access::apply(*updates[0])) {
      ++g.counters.events;
      trigger_alone(*updates[0], list);
    }
  } else {
    std::uint64_t events = 0;
    for (signal_base* s : updates) {
      if (!scheduler_access::apply(*s)) continue;
      ++events;
      trigger<false>(*s, list);
    }
    g.counters.events += events;
  }
  g.runnable_count = list.count;
  g.counters.process_runs += list.held_runs;
  detail::g_quiet_transactions += list.held_transactions;
  updates.clear();
}

void expire_timeouts() {
  while (g.next_timeout == g.now) {
    const timeout t = g.timeouts.front();
    pop_timeout();
    if (!stale(t)) queue(*t.process);
  }
}

template <bool Observed>
void run_resumed() {
  const std::size_t n = g.runnable_count;
  g.counters.process_runs += n;
  const std::uint32_t* ids = g.runnable.get();
  queued* state = g.state.get();
  process_base* const* process_at = g.process_at.get();
  const state::call* calls = g.calls.get();
  const std::uint64_t next_cycle = detail::g_cycle + 1;
  std::uint64_t held_transactions = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t id = ids[k];
    const queued q = state[id];
    state[id] = queued::no;
    if (q == queued::held) {
      // A held run: the transactions of the values the process holds, without calling it.
      g.held_cycle[id] = next_cycle;
      held_transactions += g.rescheduled[id];
      continue;
    }
    detail::g_current = process_at[id];
    if constexpr (Observed) g.obs->process_run(*process_at[id]);
    calls[id].body(calls[id].context);
  }
  detail::g_current = nullptr;
  detail::g_quiet_transactions += held_transactions;
  g.runnable_count = 0;
}

template <bool Observed>
void run_cycle() {
  ++detail::g_cycle;
  ++g.counters.cycles;
  if constexpr (Observed) g.obs->cycle_begin(g.now, g.delta);
  update_signals<Observed>();
  expire_timeouts();
  run_resumed<Observed>();
}

[[noreturn]] void delta_limit_exceeded(std::uint64_t limit) {
  report::fatal("delta cycle limit " + std::to_string(limit) + " exceeded at " + time_image(g.now));
}

// Moves to the next cycle's time; false when there is none within the limits.
bool advance(const run_limits& limits, run_end& end) {
  if (!detail::g_updates.empty() || detail::g_quiet_transactions != 0 || g.next_timeout == g.now) {
    if (g.delta >= limits.max_deltas) delta_limit_exceeded(limits.max_deltas);
    ++g.delta;
    ++g.counters.delta_cycles;
    return true;
  }
  drop_stale_timeouts();
  if (g.timeouts.empty()) {
    end = run_end::quiet;
    return false;
  }
  const time_fs next = g.timeouts.front().at;
  if (limits.stop_time && next > *limits.stop_time) {
    end = run_end::stop_time;
    return false;
  }
  g.now = next;
  g.delta = 0;
  return true;
}

}  // namespace

namespace detail {

void register_signal(signal_base& s) { g.signals.push_back(&s); }

method_process& register_method(instance& owner, std::string_view name, void (*body)(void*), void* object) {
  check_elaborating(name);
  auto p = std::make_unique<method_process>(owner, name, body, object);
  method_process& ref = *p;
  scheduler_access::set_id(ref, static_cast<std::uint32_t>(g.processes.size()));
  g.processes.push_back(std::move(p));
  owner.add_process(ref);
  return ref;
}

void keep_unit(void* object, void (*destroy)(void*)) { g.units.emplace_back(object, destroy); }

void arm_timeout(thread_process& p, time_fs delay) {
  if (delay < 0) report::fatal("negative wait time in process " + p.path());
  if (delay > std::numeric_limits<time_fs>::max() - g.now) return;  // beyond the end of time
  g.timeouts.push_back({g.now + delay, g.timeout_seq++, &p, p.generation()});
  std::push_heap(g.timeouts.begin(), g.timeouts.end(), later{});
  g.next_timeout = g.timeouts.front().at;
}

void add_waiter(signal_base& s, thread_process& p) {
  auto& w = scheduler_access::waiters(s);
  if (w.size() == w.capacity() && !w.empty()) {
    // Drop the entries of finished waits before growing.
    std::erase_if(w, [](const auto& e) { return e.generation != e.process->generation(); });
  }
  scheduler_access::add_waiter(s, p);
}

}  // namespace detail

thread_process& add_thread(instance& owner, std::string_view name, task body) {
  check_elaborating(name);
  auto p = std::make_unique<thread_process>(owner, name, std::move(body));
  thread_process& ref = *p;
  scheduler_access::set_id(ref, static_cast<std::uint32_t>(g.processes.size()));
  g.processes.push_back(std::move(p));
  owner.add_process(ref);
  return ref;
}

instance& create_root(std::string_view name, std::string_view unit) {
  if (g.root) report::fatal("the design has a top instance already");
  g.root = std::make_unique<instance>(name, unit, nullptr);
  return *g.root;
}

instance* root() { return g.root.get(); }

time_fs now() { return g.now; }
std::uint64_t delta() { return g.delta; }
bool initialised() { return g.initialised; }
const statistics& stats() { return g.counters; }
void set_observer(observer* o) { g.obs = o; }
observer* current_observer() { return g.obs; }
const std::vector<std::unique_ptr<process_base>>& processes() { return g.processes; }
const std::vector<signal_base*>& signals() { return g.signals; }

run_end run(const run_limits& limits) {
  if (!g.initialised) initialise();
  report::set_simulation_running(true);
  run_end end = run_end::quiet;
  while (advance(limits, end)) {
    if (g.obs) [[unlikely]] run_cycle<true>();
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
  g.root.reset();
  g.signals.clear();
  g.sensitivity.clear();
  detail::g_updates.clear();
  detail::g_quiet_transactions = 0;
  g.runnable.reset();
  g.runnable_count = 0;
  g.state.reset();
  g.process_at.reset();
  g.calls.reset();
  g.rescheduled.reset();
  g.held_cycle.reset();
  g.timeouts.clear();
  g.next_timeout = no_timeout;
  g.timeout_seq = 0;
  g.now = 0;
  g.delta = 0;
  g.initialised = false;
  g.counters = {};
  ++detail::g_cycle;  // no flag of a new design matches an old cycle
  detail::g_current = nullptr;
  report::set_simulation_running(false);
}

}  // namespace kernel
