#include "scheduler.hpp"

#include <algorithm>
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
    switch (s.layout_) {
      case signal_base::layout::words: return apply_words(s);
      case signal_base::layout::logic: return apply_logic(s);
      default: return s.apply();
    }
  }
  static bool apply_words(signal_base& s) {
    s.active_cycle_ = detail::g_cycle;
    auto* cur = static_cast<std::uint64_t*>(s.cur_at_);
    const auto* next = static_cast<const std::uint64_t*>(s.next_at_);
    if (((cur[0] ^ next[0]) | (cur[1] ^ next[1]) | (cur[2] ^ next[2]) | (cur[3] ^ next[3])) == 0) return false;
    auto* last = static_cast<std::uint64_t*>(s.last_at_);
    for (int p = 0; p < 4; ++p) {
      last[p] = cur[p];
      cur[p] = next[p];
    }
    s.event_cycle_ = detail::g_cycle;
    return true;
  }
  static bool apply_logic(signal_base& s) {
    using std_logic_1164::std_ulogic;
    s.active_cycle_ = detail::g_cycle;
    auto* cur = static_cast<std_ulogic*>(s.cur_at_);
    const std_ulogic next = *static_cast<const std_ulogic*>(s.next_at_);
    if (*cur == next) return false;
    auto* last = static_cast<std_ulogic*>(s.last_at_);
    *last = *cur;
    *cur = next;
    s.event_cycle_ = detail::g_cycle;
    s.rose_ = std_logic_1164::rising_edge(true, next, *last);
    return true;
  }
  static std::vector<signal_base::waiter>& waiters(signal_base& s) { return s.waiters_; }
  static bool& queued(process_base& p) { return p.queued_; }
  static bool& held(process_base& p) { return p.held_; }
  static bool rose(const signal_base& s) { return s.rose_; }
  // A held run: the transactions of the values the process holds, without calling it.
  static void reschedule(process_base& p) {
    p.held_cycle_ = detail::g_cycle + 1;
    detail::g_quiet_transactions += p.rescheduled_;
  }
  static void set_id(process_base& p, std::uint32_t id) { p.id_ = id; }
  static void add_waiter(signal_base& s, thread_process& p) { s.waiters_.push_back({&p, p.generation()}); }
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
  // The processes to run in this cycle; a process is queued at most once per cycle (its
  // queued flag), so room for every process is enough.
  std::unique_ptr<process_base*[]> runnable;
  std::size_t runnable_count = 0;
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

void queue(process_base& p) {
  bool& q = scheduler_access::queued(p);
  scheduler_access::held(p) = false;  // a run wins over held wakes in the same cycle
  if (!q) {
    q = true;
    g.runnable[g.runnable_count++] = &p;
  }
}

// A held wake takes the process's place in the run list like a run, so that a run asked
// for later in the same cycle keeps the order.
void queue_held(process_base& p) {
  bool& q = scheduler_access::queued(p);
  if (!q) {
    q = true;
    scheduler_access::held(p) = true;
    g.runnable[g.runnable_count++] = &p;
  }
}

// Resumes the processes whose current wait names s; entries left by older waits are
// dropped here.
template <class Waiters>
[[gnu::noinline]] void wake_waiters(Waiters& w) {
  std::size_t kept = 0;
  for (const auto& e : w) {
    if (e.generation != e.process->generation()) continue;
    w[kept++] = e;
    queue(*e.process);
  }
  w.resize(kept);
}

// A changed signal resumes its sensitive processes, then its waiting ones.
template <bool Observed>
inline void trigger(signal_base& s) {
  for (const signal_base::sensitivity& e : s.sensitive()) {
    if (Observed || e.kind == wake::run || (e.kind == wake::rising && scheduler_access::rose(s))) {
      queue(*e.process);
    } else {
      queue_held(*e.process);
    }
  }
  auto& w = scheduler_access::waiters(s);
  if (!w.empty()) wake_waiters(w);
}

// The hooks of an observer are called only in the cycles run with Observed = true, so the
// plain cycle tests for an observer once.
template <bool Observed>
void run_process(process_base& p) {
  detail::g_current = &p;
  if constexpr (Observed) g.obs->process_run(p);
  p.run();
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
  detail::g_updates.reserve(g.signals.size());
  g.runnable = std::make_unique<process_base*[]>(g.processes.size());
  g.timeouts.reserve(g.processes.size() + 1);
  g.counters.process_runs += g.processes.size();
  for (auto& p : g.processes) {
    if (g.obs) run_process<true>(*p);
    else run_process<false>(*p);
  }
}

// Nothing assigns while the signals update, so the list is walked in place and emptied
// before the processes run and fill it again.
template <bool Observed>
void update_signals() {
  auto& updates = detail::g_updates;
  g.counters.signal_updates += updates.size() + detail::g_quiet_transactions;
  detail::g_quiet_transactions = 0;
  for (signal_base* s : updates) {
    if (!scheduler_access::apply(*s)) continue;
    ++g.counters.events;
    if constexpr (Observed) g.obs->signal_event(*s);
    trigger<Observed>(*s);
  }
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
  for (std::size_t k = 0; k < n; ++k) {
    process_base& p = *g.runnable[k];
    scheduler_access::queued(p) = false;
    if (scheduler_access::held(p)) {
      scheduler_access::held(p) = false;
      scheduler_access::reschedule(p);
      continue;
    }
    run_process<Observed>(p);
  }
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
  detail::g_updates.clear();
  detail::g_quiet_transactions = 0;
  g.runnable.reset();
  g.runnable_count = 0;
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
