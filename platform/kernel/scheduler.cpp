#include "scheduler.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "report.hpp"
#include "signal_base.hpp"

namespace kernel {

// The scheduler's access to the bookkeeping fields of signals and processes.
class scheduler_access {
public:
  // What the update step of a signal did: no event, an event, an event that is a rising edge.
  static constexpr std::uint8_t no_event = 0, changed = 1, rising = 3;
  // The update step of s: what it did (no_event, that is 0, when the value stayed).
  static std::uint8_t apply(signal_base& s) {
    s.pending_ = false;
    // The most common kind first.
    if (s.layout_ == signal_base::layout::words_now) return apply_words<false>(s) ? changed : no_event;
    switch (s.layout_) {
      case signal_base::layout::words: return apply_words<true>(s) ? changed : no_event;
      case signal_base::layout::logic: return apply_logic(s) ? event_kind(s) : no_event;
      default: return s.apply() ? event_kind(s) : no_event;
    }
  }
  // The kind of the event a signal just had: a rising edge or another change.
  static std::uint8_t event_kind(const signal_base& s) { return s.rose_ ? rising : changed; }
  static char* values(signal_base& s) { return reinterpret_cast<char*>(&s) + s.value_offset_; }
  template <bool KeepLast>
  static bool apply_words(signal_base& s) {
    s.active_cycle_ = detail::g_cycle;
    constexpr std::size_t bytes = 4 * sizeof(std::uint64_t);
    char* cur = values(s);
    const char* next = cur + s.value_stride_;
    if (s.code_now_ && s.code_next_) {
      // Both all binary: the other three words are the same in both.
      std::uint64_t now_code, next_code;
      std::memcpy(&now_code, cur, sizeof now_code);
      std::memcpy(&next_code, next, sizeof next_code);
      if (now_code == next_code) return false;
      if constexpr (KeepLast) std::memcpy(cur + 2 * s.value_stride_, cur, bytes);
      std::memcpy(cur, &next_code, sizeof next_code);
    } else {
      if (std::memcmp(cur, next, bytes) == 0) return false;
      if constexpr (KeepLast) std::memcpy(cur + 2 * s.value_stride_, cur, bytes);
      std::memcpy(cur, next, bytes);
      s.code_now_ = s.code_next_;
    }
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
  static signal_base::cold::held_wakes& held_wakes(signal_base& s, bool rising) {
    return s.cold_->held[rising ? 1 : 0];
  }
  // Points each signal that a table's held runs re-schedule at the table's stamp.
  static void note_table_stamps(signal_base& s, const std::vector<std::vector<signal_base*>>& rescheduled_by_id) {
    for (auto& h : s.cold_->held) {
      for (std::uint32_t id : h.rescheduling) {
        for (signal_base* r : rescheduled_by_id[id]) r->cold_->table_stamps.push_back(&h.cycle);
      }
    }
  }
  static bool pending(const signal_base& s) { return s.pending_; }
  static void set_pending(signal_base& s, bool pending) { s.pending_ = pending; }
  static std::uint32_t index(const signal_base& s) { return s.index_; }
  static void set_index(signal_base& s, std::uint32_t i) { s.index_ = i; }
  static std::uint8_t& replay_mru(signal_base& s) { return s.replay_mru_; }
  static std::uint16_t& replay_misses(signal_base& s) { return s.replay_misses_; }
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
  // True when the signal is waited on for the first time.
  static bool add_waiter(signal_base& s, thread_process& p) {
    s.cold_->waiters.push_back({&p, p.generation()});
    s.has_waiters_ = true;
    const bool first = !s.waited_on_;
    s.waited_on_ = true;
    return first;
  }
  static bool waited_on(const signal_base& s) { return s.waited_on_; }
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
  bool operator()(const timeout& a, const timeout& b) const { return a.at != b.at ? a.at > b.at : a.seq > b.seq; }
};

constexpr time_fs no_timeout = std::numeric_limits<time_fs>::max();

enum class queued : std::uint8_t { no, run, held };

// A process to call, with what the call needs at hand.
struct direct_call {
  void (*body)(void*);
  void* context;
  process_base* process;
};

// Room for records, allocated once at initialisation: a record takes a piece and keeps it
// (one that needs more takes a new piece), so that recording never allocates; once the room
// is used up, no further record is made.
template <class T>
class record_store {
public:
  void init(std::size_t n) {
    data_.reset(new T[n]);  // left uninitialised: only the pieces taken are ever touched
    size_ = n;
    used_ = 0;
  }
  T* take(std::size_t n) {
    if (size_ - used_ < n) return nullptr;
    T* p = data_.get() + used_;
    used_ += n;
    return p;
  }

private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0, used_ = 0;
};

// Takes room for n elements for a record's array from store, unless the room it has (at
// data, room elements) is enough already; false when the store has no room left.
template <class T>
bool fit(record_store<T>& store, T*& data, std::uint32_t& room, std::size_t n) {
  if (n <= room) return true;
  const std::size_t want = n + n / 4 + 4;  // a little more for similar cycles
  T* p = store.take(want);
  if (p == nullptr) return false;
  data = p;
  room = static_cast<std::uint32_t>(want);
  return true;
}

constexpr std::uint32_t no_record = ~std::uint32_t{0};

// What a cycle did after its updates. A cycle with the same updates in the same order and
// the same events wakes the same processes in the same order and makes the same held runs
// (the sensitivity lists and wake kinds are fixed at elaboration), so it takes them from a
// record of an earlier such cycle instead of walking the sensitivity lists: the cycles of a
// steady clock period repeat period after period. Cycles in which waiting processes resume
// are not recorded (a thread's waits change from one wait to the next). One cache line: the
// arrays lie in record stores.
struct alignas(64) replay {
  // Each update's signal address and what happened to it (see update_image).
  std::uintptr_t* updates = nullptr;
  direct_call* calls = nullptr;  // the processes the cycle runs, in order
  // The ids of the held runs that re-schedule signals (which are then active in the next
  // cycle: see held_cycle).
  std::uint32_t* rescheduling = nullptr;
  std::uint32_t n_updates = 0, n_calls = 0, n_rescheduling = 0;
  std::uint32_t held_runs = 0;  // all its held runs
  std::uint32_t events = 0;
  std::uint32_t held_transactions = 0;
  // The number of signals ever waited on when it was recorded: while that number stays, none
  // of the signals that changed in it has waiting processes.
  std::uint32_t waited_signals = 0;
  std::uint32_t last_used = 0;  // the cycle it was last recorded or taken in (its low bits)
  // The record taken in the cycle after the last one taken from this record: its arrays are
  // fetched into the cache ahead (the same cycles follow each other period after period).
  std::uint32_t successor = no_record;
  bool valid = false;
};

static_assert(sizeof(replay) == 64);

// The room each array of a record has in its store (used only when recording).
struct replay_room {
  std::uint32_t updates = 0, calls = 0, rescheduling = 0;
};

// A signal just updated, as a record keeps it: its address plus what its update step did
// (scheduler_access::apply: 1 for an event, 3 for a rising edge, which wakes other processes).
inline std::uintptr_t update_image(const signal_base& s, std::uint8_t applied) {
  return reinterpret_cast<std::uintptr_t>(&s) | applied;
}
inline std::uintptr_t update_image(const signal_base& s) {
  return update_image(s, s.event() ? scheduler_access::event_kind(s) : scheduler_access::no_event);
}

// The records of the cycles whose update list starts with one signal: a few (replay_ways),
// since which values repeat (an assignment of the value held is no update) varies from
// period to period. The signal notes which was used last, and the cycles in a row that
// matched none: past a limit its cycles are walked without recording for a while (they do
// not repeat now), then recorded again (they may repeat later).
constexpr std::size_t replay_ways = 4;
constexpr std::uint16_t replay_miss_limit = 64;
constexpr std::uint16_t replay_pause = 4096;

// Cycles taken from what an earlier, identical cycle did (see replay).
struct cycle_records {
  bool on = true;
  std::size_t signals = 0;         // the signals that have records (those of initialisation)
  std::vector<replay> records;     // replay_ways per signal index
  std::vector<replay_room> rooms;  // the same
  record_store<std::uintptr_t> update_store;
  record_store<direct_call> call_store;
  record_store<std::uint32_t> id_store;
  std::vector<std::uintptr_t> actual;  // the current cycle's updates, as replay::updates
  std::uint32_t taken = no_record;     // the record taken in cycle taken_cycle
  std::uint64_t taken_cycle = 0;
  std::uint32_t waited_signals = 0;  // the signals that processes have ever waited on
};

struct state {
  time_fs now = 0;
  std::uint64_t delta = 0;
  bool initialised = false;
  std::vector<std::unique_ptr<process_base>> processes;
  std::vector<signal_base*> signals;
  // What the cycle needs of each process, by id, in dense tables built at initialisation
  // (a few kilobytes that stay in the cache): its place in this cycle's run list, how to
  // call it, and what its held runs re-schedule.
  std::unique_ptr<queued[]> state;
  std::unique_ptr<direct_call[]> calls;
  std::unique_ptr<std::uint32_t[]> rescheduled;  // signals re-scheduled by a held run
  std::unique_ptr<std::uint64_t[]> held_cycle;   // the cycle those signals are active in
  // The ids of the processes to run in this cycle; a process is queued at most once per
  // cycle, so room for every process is enough.
  std::unique_ptr<std::uint32_t[]> runnable;
  std::size_t runnable_count = 0;
  std::vector<signal_base::sensitivity> sensitivity;  // every signal's entries, packed
  cycle_records rec;
  // The processes that run first in the current cycle, without a place in the run list (a
  // cycle taken from a record, or the only event of its cycle).
  const direct_call* direct = nullptr;
  const direct_call* direct_end = nullptr;
  // The processes that the only event of its cycle runs, per signal index and kind of event
  // (see signal_base::cold::held_wakes).
  std::vector<std::array<std::vector<direct_call>, 2>> alone_calls;
  std::unique_ptr<std::uint32_t[]> held_log;  // the current cycle's held wakes done at once
  std::vector<timeout> timeouts;              // a heap ordered by `later`
  time_fs next_timeout = no_timeout;          // the heap front's time, kept for the per-cycle tests
  std::uint64_t timeout_seq = 0;
  std::unique_ptr<instance> root;
  std::vector<std::pair<void*, void (*)(void*)>> units;
  observer* obs = nullptr;
  statistics counters;
};

state g;

bool stale(const timeout& t) { return t.generation != t.process->generation(); }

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
  std::uint32_t* held_log;  // the ids of those wakes, in order
  std::size_t held_logged;
  bool woke_waiters;
  void held_now(std::uint32_t id) {
    if (state[id] != queued::no || held_cycle[id] == next_cycle) return;
    held_cycle[id] = next_cycle;
    ++held_runs;
    held_transactions += rescheduled[id];
    held_log[held_logged++] = id;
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
    list.woke_waiters = true;
  }
}

// The same for the only event of its cycle: no other signal can wake a process in this
// cycle, so a held wake can never turn into a run and needs no place in the run list; the
// held runs are done here at once.
inline void trigger_alone(signal_base& s, run_list& list) {
  const bool rose = scheduler_access::rose(s);
  auto& held = scheduler_access::held_wakes(s, rose);
  const std::uint32_t index = scheduler_access::index(s);
  if (list.count == 0 && index < g.alone_calls.size()) {
    // Nothing else is queued: the processes are called in this order without the run list.
    const auto& calls = g.alone_calls[index][rose ? 1 : 0];
    g.direct = calls.data();
    g.direct_end = calls.data() + calls.size();
    g.counters.process_runs += calls.size();
  } else {
    for (std::uint32_t id : held.running) list.run(id);
  }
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
  process_base* p = g.calls[id].process;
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
  g.calls = std::make_unique<direct_call[]>(n);
  g.rescheduled = std::make_unique<std::uint32_t[]>(n);
  g.held_cycle = std::make_unique<std::uint64_t[]>(n);
  g.held_log = std::make_unique<std::uint32_t[]>(n);
  g.rec.signals = g.signals.size();
  g.rec.records.assign(replay_ways * g.rec.signals, replay{});
  g.rec.rooms.assign(replay_ways * g.rec.signals, replay_room{});
  for (std::size_t id = 0; id < n; ++id) {
    process_base& p = *g.processes[id];
    g.state[id] = queued::no;
    g.calls[id] = {scheduler_access::body(p), scheduler_access::context(p), &p};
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
  g.rec.actual.reserve(detail::g_signal_objects);
  // Room for records of a few dozen cycles per signal and process.
  g.rec.update_store.init(32 * g.signals.size());
  g.rec.call_store.init(32 * n);
  g.rec.id_store.init(32 * n);
  g.alone_calls.clear();
  g.alone_calls.resize(g.signals.size());
  for (std::size_t i = 0; i < g.signals.size(); ++i) {
    for (int rising = 0; rising < 2; ++rising) {
      auto& calls = g.alone_calls[i][rising];
      for (std::uint32_t id : scheduler_access::held_wakes(*g.signals[i], rising != 0).running) {
        // A process listed twice runs once, at its first place.
        const auto listed = [&](const direct_call& c) { return c.process == g.calls[id].process; };
        if (std::none_of(calls.begin(), calls.end(), listed)) calls.push_back(g.calls[id]);
      }
    }
  }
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

// The run list of a walked update step, and what it leaves for the run step.
run_list start_run_list() {
  return {g.state.get(),
          g.runnable.get(),
          g.runnable_count,
          g.held_cycle.get(),
          g.rescheduled.get(),
          detail::g_cycle + 1,
          0,
          0,
          g.held_log.get(),
          0,
          false};
}
void finish_run_list(const run_list& list) {
  g.runnable_count = list.count;
  g.counters.process_runs += list.held_runs;
  detail::g_quiet_transactions += list.held_transactions;
}

// The index of the slot of the current list's first signal, if cycles are taken from records
// and this one may be; no_slot otherwise.
constexpr std::uint32_t no_slot = ~std::uint32_t{0};
std::uint32_t replay_of() {
  if (!g.rec.on || g.runnable_count != 0) return no_slot;
  signal_base& first = *detail::g_updates[0];
  const std::uint32_t i = scheduler_access::index(first);
  if (i >= g.rec.signals) return no_slot;  // not declared, or declared after initialisation
  std::uint16_t& misses = scheduler_access::replay_misses(first);
  if (misses < replay_miss_limit) return i;
  // Pausing: count the cycles walked, and start again after replay_pause of them.
  if (++misses == replay_miss_limit + replay_pause) misses = 0;
  return no_slot;
}

// The update step of every signal in the list; true when the list and its events are those
// r recorded (then no waiting process resumes: see replay::waited_signals).
bool apply_matching(const replay& r) {
  auto& updates = detail::g_updates;
  const std::size_t n = updates.size();
  if (!r.valid || r.n_updates != n || r.waited_signals != g.rec.waited_signals) {
    for (signal_base* s : updates) scheduler_access::apply(*s);
    return false;
  }
  const std::uintptr_t* expected = r.updates;
  bool same = true;
  for (std::size_t k = 0; k < n; ++k) {
    signal_base& s = *updates[k];
    same &= update_image(s, scheduler_access::apply(s)) == expected[k];
  }
  return same;
}

// The wakes of the events of the signals just updated, made as the interleaved update step
// makes them: a held wake's place depends on which signals are still pending, so each
// signal counts as pending until its turn.
std::uint64_t trigger_applied(run_list& list) {
  auto& updates = detail::g_updates;
  for (signal_base* s : updates) scheduler_access::set_pending(*s, true);
  std::uint64_t events = 0;
  for (signal_base* s : updates) {
    scheduler_access::set_pending(*s, false);
    if (!s->event()) continue;
    ++events;
    trigger<false>(*s, list);
  }
  return events;
}

// The updates just applied, as replay::updates, in g.rec.actual.
void note_actual() {
  g.rec.actual.clear();
  for (const signal_base* s : detail::g_updates) g.rec.actual.push_back(update_image(*s));
}

// The record of slot i other than the one apply_matching tried that matches the updates
// just applied (in g.rec.actual), if any.
replay* other_match(std::uint32_t i) {
  std::uint8_t& mru = scheduler_access::replay_mru(*detail::g_updates[0]);
  replay* ways = &g.rec.records[replay_ways * i];
  const std::size_t n = g.rec.actual.size();
  for (std::size_t w = 0; w < replay_ways; ++w) {
    const replay& r = ways[w];
    if (w == mru || !r.valid || r.n_updates != n || r.waited_signals != g.rec.waited_signals) continue;
    if (std::equal(g.rec.actual.begin(), g.rec.actual.end(), r.updates)) {
      mru = static_cast<std::uint8_t>(w);
      return &ways[w];
    }
  }
  return nullptr;
}

// Records what the cycle just updated did in the least recently used record of slot i,
// unless waiting processes resumed in it or a signal that changed in it was ever waited on.
void keep_replay(std::uint32_t i, const run_list& list, std::uint64_t events) {
  signal_base& first = *detail::g_updates[0];
  ++scheduler_access::replay_misses(first);
  if (list.woke_waiters) return;
  for (const signal_base* s : detail::g_updates) {
    if (s->event() && scheduler_access::waited_on(*s)) return;
  }
  replay* ways = &g.rec.records[replay_ways * i];
  std::size_t oldest = 0;
  for (std::size_t w = 1; w < replay_ways; ++w) {
    if (ways[w].last_used < ways[oldest].last_used) oldest = w;
  }
  scheduler_access::replay_mru(first) = static_cast<std::uint8_t>(oldest);
  replay& r = ways[oldest];
  replay_room& room = g.rec.rooms[replay_ways * i + oldest];
  r.valid = false;
  std::size_t runs = 0, rescheduling = 0;
  const auto reschedules = [](std::uint32_t id) { return g.rescheduled[id] != 0; };
  rescheduling += static_cast<std::size_t>(std::count_if(list.held_log, list.held_log + list.held_logged, reschedules));
  for (std::size_t k = 0; k < list.count; ++k) {
    const std::uint32_t id = list.ids[k];
    if (list.state[id] != queued::held) ++runs;
    else if (reschedules(id)) ++rescheduling;
  }
  if (!fit(g.rec.update_store, r.updates, room.updates, g.rec.actual.size()) ||
      !fit(g.rec.call_store, r.calls, room.calls, runs) ||
      !fit(g.rec.id_store, r.rescheduling, room.rescheduling, rescheduling))
    return;
  std::copy(g.rec.actual.begin(), g.rec.actual.end(), r.updates);
  r.n_updates = static_cast<std::uint32_t>(g.rec.actual.size());
  r.n_calls = static_cast<std::uint32_t>(runs);
  r.n_rescheduling = static_cast<std::uint32_t>(rescheduling);
  r.held_runs = static_cast<std::uint32_t>(list.held_logged + (list.count - runs));
  std::uint64_t held_transactions = 0;
  std::size_t c = 0, h = 0;
  const auto held = [&](std::uint32_t id) {
    if (!reschedules(id)) return;
    r.rescheduling[h++] = id;
    held_transactions += g.rescheduled[id];
  };
  std::for_each(list.held_log, list.held_log + list.held_logged, held);
  for (std::size_t k = 0; k < list.count; ++k) {
    const std::uint32_t id = list.ids[k];
    if (list.state[id] == queued::held) held(id);
    else r.calls[c++] = g.calls[id];
  }
  r.held_transactions = static_cast<std::uint32_t>(held_transactions);
  r.events = static_cast<std::uint32_t>(events);
  r.valid = true;
  r.last_used = static_cast<std::uint32_t>(detail::g_cycle);
  r.waited_signals = g.rec.waited_signals;
}

// Takes the cycle's wakes from r: the held runs now, the runs in the run step.
void take_replay(replay& r) {
  r.last_used = static_cast<std::uint32_t>(detail::g_cycle);
  // Learn which record follows which, and fetch what the next two cycles will most likely
  // read: the arrays of the next record (fetched itself one cycle ago), the one after it.
  const auto self = static_cast<std::uint32_t>(&r - g.rec.records.data());
  if (g.rec.taken != no_record && g.rec.taken_cycle + 1 == detail::g_cycle) g.rec.records[g.rec.taken].successor = self;
  g.rec.taken = self;
  g.rec.taken_cycle = detail::g_cycle;
  if (r.successor != no_record) {
    const replay& next = g.rec.records[r.successor];
    __builtin_prefetch(next.updates);
    __builtin_prefetch(next.calls);
    if (next.successor != no_record) __builtin_prefetch(&g.rec.records[next.successor]);
  }
  const std::uint64_t next_cycle = detail::g_cycle + 1;
  for (std::uint32_t k = 0; k < r.n_rescheduling; ++k) g.held_cycle[r.rescheduling[k]] = next_cycle;
  detail::g_quiet_transactions += r.held_transactions;
  g.counters.events += r.events;
  g.counters.process_runs += r.held_runs + r.n_calls;
  ++g.counters.replayed_cycles;
  g.direct = r.calls;
  g.direct_end = r.calls + r.n_calls;
}

// The cycle's wakes from a record of slot i, or walked and recorded.
void update_replayed(std::uint32_t i) {
  signal_base& first = *detail::g_updates[0];
  replay* r = &g.rec.records[replay_ways * i + scheduler_access::replay_mru(first)];
  if (!apply_matching(*r)) {
    note_actual();
    r = other_match(i);
  }
  if (r != nullptr) {
    take_replay(*r);
    scheduler_access::replay_misses(first) = 0;
    return;
  }
  run_list list = start_run_list();
  const std::uint64_t events = trigger_applied(list);
  g.counters.events += events;
  keep_replay(i, list, events);
  finish_run_list(list);
}

// Nothing assigns while the signals update, so the list is walked in place and emptied
// before the processes run and fill it again.
template <bool Observed>
void update_signals() {
  auto& updates = detail::g_updates;
  g.counters.signal_updates += updates.size() + detail::g_quiet_transactions;
  detail::g_quiet_transactions = 0;
  const bool alone = updates.size() == 1 && scheduler_access::held_ready(*updates[0]);
  if constexpr (!Observed) {
    if (!alone && !updates.empty()) {
      if (const std::uint32_t slot = replay_of(); slot != no_slot) {
        update_replayed(slot);
        updates.clear();
        return;
      }
    }
  }
  run_list list = start_run_list();
  if constexpr (Observed) {
    for (signal_base* s : updates) {
      if (!scheduler_access::apply(*s)) continue;
      ++g.counters.events;
      g.obs->signal_event(*s);
      trigger<true>(*s, list);
    }
  } else if (alone) {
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
  finish_run_list(list);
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
  if (!Observed && g.direct != nullptr) {
    // Those come first, then the processes of the run list (waiting ones, time-outs).
    for (const direct_call* c = g.direct; c != g.direct_end; ++c) {
      detail::g_current = c->process;
      c->body(c->context);
    }
    g.direct = nullptr;
    detail::g_current = nullptr;
  }
  const std::size_t n = g.runnable_count;
  if (n == 0) return;
  g.counters.process_runs += n;
  const std::uint32_t* ids = g.runnable.get();
  queued* state = g.state.get();
  const direct_call* calls = g.calls.get();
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
    detail::g_current = calls[id].process;
    if constexpr (Observed) g.obs->process_run(*calls[id].process);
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

void register_signal(signal_base& s) {
  scheduler_access::set_index(s, static_cast<std::uint32_t>(g.signals.size()));
  g.signals.push_back(&s);
}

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
  if (scheduler_access::add_waiter(s, p)) ++g.rec.waited_signals;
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
void set_cycle_replay(bool on) { g.rec.on = on; }
observer* current_observer() { return g.obs; }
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
  g.root.reset();
  g.signals.clear();
  g.sensitivity.clear();
  detail::g_updates.clear();
  detail::g_quiet_transactions = 0;
  g.runnable.reset();
  g.runnable_count = 0;
  g.state.reset();
  g.calls.reset();
  g.rescheduled.reset();
  g.held_cycle.reset();
  g.held_log.reset();
  g.rec = cycle_records{};
  g.direct = nullptr;
  g.alone_calls.clear();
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
