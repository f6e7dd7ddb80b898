// The simulation cycle: elaboration registers processes, run() executes the initialisation
// phase and then the cycles until the stop time, until nothing is left to do, or until a
// fatal error ends the program.
//
// One cycle: update the signals whose transactions mature now (an update that changes the
// value is an event); resume, in this order, the processes sensitive to each changed signal
// (signals in the order of their first assignment in the previous cycle; per signal first its
// sensitivity list in registration order, then its waiting processes in the order their waits
// began), then the processes whose time-out is now (earliest wait first); run each resumed
// process once (a process resumed by several causes runs once; one resumed only by wakes it
// declared held is not called, see kernel::wake, and the kernel makes its transactions).
// The next cycle is a delta cycle at the same time while any signal has a pending
// transaction (or a time-out of 0 is pending), else the earliest pending time-out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "instance.hpp"
#include "process.hpp"
#include "report/time.hpp"

namespace kernel {

class signal_base;

// Current simulated time and the number of the delta cycle at that time (0 for the cycle in
// which time advanced, and for the initialisation phase).
time_fs now();
std::uint64_t delta();

struct run_limits {
  std::optional<time_fs> stop_time;  // cycles at this time still run; later ones do not
  std::uint64_t max_deltas = 5000;   // consecutive delta cycles allowed at one time
};

enum class run_end {
  stop_time,  // the next cycle would lie after the stop time
  quiet,      // no pending transaction and no pending time-out
};

// Runs the initialisation phase (first call only) and then the simulation cycles. Exceeding
// max_deltas is the fatal error "delta cycle limit <n> exceeded at <time>". May be called
// again with a later stop time to continue.
run_end run(const run_limits& limits = {});
bool initialised();

// Forgets the whole design (processes, coroutine frames, instances, owned units) and
// restarts time at 0. For tests that elaborate several designs in one program. Signals
// declared outside make_unit must not be used afterwards.
void reset();

// Counters of the run so far (cheap increments; the --stats display and the benchmarks).
struct statistics {
  std::uint64_t cycles = 0;           // simulation cycles, delta cycles included
  std::uint64_t delta_cycles = 0;     // cycles at the same time as the one before
  std::uint64_t process_runs = 0;     // runs and resumptions (initialisation included)
  std::uint64_t signal_updates = 0;   // transactions applied
  std::uint64_t events = 0;           // updates that changed a value
  std::uint64_t replayed_cycles = 0;  // cycles whose wakes were taken from a record (set_cycle_replay)
};
const statistics& stats();

// Hooks for traces and waveform dumps. Null by default: each hook is one predictable branch.
class observer {
public:
  virtual ~observer() = default;
  virtual void cycle_begin(time_fs /*now*/, std::uint64_t /*delta*/) {}
  virtual void signal_event(const signal_base& /*s*/) {}
  virtual void process_run(const process_base& /*p*/) {}
  virtual void run_end() {}
};
void set_observer(observer* o);
observer* current_observer();

// The two optimisations of the cycle, on by default and after reset; the results are the
// same either way (see held_wakes.hpp and cycle_replay.hpp). Off: every held wake is a
// run; every cycle walks the sensitivity lists. Set them before the run begins.
void set_held_wakes(bool on);
void set_cycle_replay(bool on);

// Every registered process, in registration order.
const std::vector<std::unique_ptr<process_base>>& processes();
// Every declared signal, in declaration order.
const std::vector<signal_base*>& signals();

// Registration (at elaboration only).
//
//   add_method<&fir_stage::proc_pipe_reg>(this, inst, "proc_pipe_reg", srst, clk, valid, xin, hin);
//   add_thread(inst, "tb_clk", tb_clk());   // tb_clk() is a member coroutine returning task
namespace detail {
template <auto Method, class C>
void call_method(void* object) {
  (static_cast<C*>(object)->*Method)();
}
method_process& register_method(instance& owner, std::string_view name, void (*body)(void*), void* object);
void keep_unit(void* object, void (*destroy)(void*));
}  // namespace detail

template <auto Method, class C, class... S>
method_process& add_method(C* object, instance& owner, std::string_view name, S&... sensitivity) {
  method_process& p = detail::register_method(owner, name, &detail::call_method<Method, C>, object);
  (p.sensitive_to(sensitivity), ...);
  return p;
}

thread_process& add_thread(instance& owner, std::string_view name, task body);

// Allocates a design unit object that lives until kernel::reset (or the end of the program).
template <class T, class... A>
T& make_unit(A&&... args) {
  T* p = new T(std::forward<A>(args)...);
  detail::keep_unit(p, [](void* q) { delete static_cast<T*>(q); });
  return *p;
}

}  // namespace kernel
