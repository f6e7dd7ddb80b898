// The kernel's cost per delta cycle and per process run: one clock and a chain of 33
// combinational processes (the shape of the filter's sample path), one simulated clock
// period per iteration. Heap allocations inside the timed loop are counted through a
// replaced global operator new and reported (they must be 0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "counting_new.hpp"
#include "kernel/kernel.hpp"


using namespace std_logic_1164;

namespace {

constexpr int n_stages = 33;

std::string indexed(const char* base, int k) {
  std::string name(base);
  name.append(std::to_string(k));
  return name;
}
constexpr kernel::time_fs period = 10 * kernel::ns;

// The clock, and a thread that waits like a stimulus process (a period, then the next rising
// edge), so that the allocation count covers time-outs and condition waits.
struct clock_gen {
  kernel::signal<std_ulogic> clk;
  std::uint64_t samples = 0;
  explicit clock_gen(kernel::instance& inst) : clk(inst, "clk", '0'_sl) {
    kernel::add_thread(inst, "clk_gen", body());
    kernel::add_thread(inst, "stimulus", stimulus());
  }
  kernel::task body() {
    for (;;) {
      clk.assign(~clk.read());
      co_await kernel::wait_for(period / 2);
    }
  }
  kernel::task stimulus() {
    for (;;) {
      ++samples;
      co_await kernel::wait_for(period);
      co_await kernel::wait_until([this] { return rising_edge(clk); }, clk);
    }
  }
};

// A source that loads a new value on every rising edge, and stages that each copy the
// previous one: every stage adds one delta cycle and one process run per sample.
template <class T>
struct chain {
  kernel::signal<std_ulogic>& clk;
  std::vector<std::unique_ptr<kernel::signal<T>>> s;
  struct stage {
    kernel::signal<T>* in;
    kernel::signal<T>* out;
    void run() { out->assign(in->read()); }
  };
  std::vector<stage> stages;
  std::uint64_t count = 0;

  chain(kernel::instance& inst, kernel::signal<std_ulogic>& c, const T& initial) : clk(c) {
    for (int k = 0; k <= n_stages; ++k)
      s.push_back(std::make_unique<kernel::signal<T>>(inst, indexed("s", k), initial));
    kernel::add_method<&chain::source>(this, inst, "source", clk);
    stages.reserve(n_stages);
    for (int k = 1; k <= n_stages; ++k) {
      stages.push_back({s[k - 1].get(), s[k].get()});
      kernel::add_method<&stage::run>(&stages.back(), inst, indexed("stage", k), *s[k - 1]);
    }
  }
  void source() {
    if (!rising_edge(clk)) return;
    ++count;
    if constexpr (std::is_same_v<T, std_ulogic>) {
      s[0]->assign(count & 1 ? '1'_sl : '0'_sl);
    } else {
      T v = s[0]->read();
      v.set_code(count);
      s[0]->assign(v);
    }
  }
};

// Many processes in the same delta cycles: registers on the clock, each loading a value that
// changes on every edge (the shape of the filter's clocked processes).
struct registers {
  kernel::signal<std_ulogic>& clk;
  struct reg {
    kernel::signal<std_ulogic>* clk;
    kernel::signal<logic_array>* q;
    logic_array values[2];  // prepared: the benchmark measures the kernel, not value copies
    std::uint64_t n;
    void run() {
      if (!rising_edge(*clk)) return;
      q->assign(values[++n & 1]);
    }
  };
  std::vector<std::unique_ptr<kernel::signal<logic_array>>> q;
  std::vector<reg> regs;
  registers(kernel::instance& inst, kernel::signal<std_ulogic>& c, int n) : clk(c) {
    regs.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      q.push_back(
          std::make_unique<kernel::signal<logic_array>>(inst, indexed("q", k), logic_array::downto(1, -15, '0'_sl)));
      regs.push_back(
          {&clk, q.back().get(), {logic_array::from_code(1, -15, 0x5555), logic_array::from_code(1, -15, 0x2aaa)}, 0});
      kernel::add_method<&reg::run>(&regs.back(), inst, indexed("reg", k), clk);
    }
  }
};

template <class Unit, class... A>
void run_design(benchmark::State& state, A&&... args) {
  kernel::reset();
  kernel::instance& top = kernel::create_root("bench", "bench");
  auto& c = kernel::make_unit<clock_gen>(top);
  kernel::make_unit<Unit>(top, c.clk, std::forward<A>(args)...);
  kernel::run_limits limits;
  limits.stop_time = 10 * period;  // warm up: every vector reaches its steady capacity
  kernel::run(limits);

  const kernel::statistics before = kernel::stats();
  const std::uint64_t allocations_before = bench_support::allocations();
  for (auto _ : state) {
    *limits.stop_time += period;
    kernel::run(limits);
  }
  const std::uint64_t allocations = bench_support::allocations() - allocations_before;
  const kernel::statistics& after = kernel::stats();
  const auto rate = benchmark::Counter::kIsRate;
  state.counters["delta_cycles/s"] = benchmark::Counter(double(after.delta_cycles - before.delta_cycles), rate);
  state.counters["process_runs/s"] = benchmark::Counter(double(after.process_runs - before.process_runs), rate);
  state.counters["deltas/period"] = double(after.delta_cycles - before.delta_cycles) / double(state.iterations());
  state.counters["runs/period"] = double(after.process_runs - before.process_runs) / double(state.iterations());
  state.counters["heap_allocs"] = double(allocations);
  kernel::reset();
}

void BM_chain_std_logic(benchmark::State& state) { run_design<chain<std_ulogic>>(state, '0'_sl); }
void BM_chain_17bit_vector(benchmark::State& state) {
  run_design<chain<logic_array>>(state, logic_array::downto(1, -15, '0'_sl));
}
void BM_132_registers(benchmark::State& state) { run_design<registers>(state, 132); }

}  // namespace

BENCHMARK(BM_chain_std_logic);
BENCHMARK(BM_chain_17bit_vector);
BENCHMARK(BM_132_registers);
