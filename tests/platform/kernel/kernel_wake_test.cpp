// Declared wakes: a process that says which of its wakes change nothing (wake::held,
// wake::rising) is not called for them, and the run must be indistinguishable from one in
// which it is: same values, same order of runs, same activity, same counts.
#include <algorithm>

#include "kernel_test_support.hpp"

namespace {

// A registered bit and a combinational inverter of it, both also sensitive to the clock
// and to a reset that changes together with a clock edge. With `declared` the register
// wakes on rising edges only and the inverter's clock and reset wakes are held.
struct wake_design {
  KernelTest* t;
  bool declared;
  kernel::signal<std_ulogic> clk, rst, d, q, nq;
  int reg_calls = 0, inv_calls = 0;

  wake_design(KernelTest* test, kernel::instance& inst, bool declare)
      : t(test),
        declared(declare),
        clk(inst, "clk", '0'_sl),
        rst(inst, "rst", '1'_sl),
        d(inst, "d", '0'_sl),
        q(inst, "q", '0'_sl),
        nq(inst, "nq", '1'_sl) {
    kernel::add_thread(inst, "clock", clock());
    kernel::add_thread(inst, "stimulus", stimulus());
    kernel::method_process& reg = kernel::add_method<&wake_design::reg>(this, inst, "reg", clk, rst, d);
    kernel::method_process& inv = kernel::add_method<&wake_design::inv>(this, inst, "inv", clk, rst, q);
    q.declare_driver(reg);
    nq.declare_driver(inv);
    kernel::add_thread(inst, "watch", watch());
    if (declared) {
      reg.wake_on(clk, kernel::wake::rising).wake_on(rst, kernel::wake::held).wake_on(d, kernel::wake::held);
      inv.wake_on(clk, kernel::wake::held).wake_on(rst, kernel::wake::held).reschedules(nq);
    }
  }
  kernel::task clock() {
    for (;;) {
      clk.assign(~clk.read());
      co_await kernel::wait_for(5 * kernel::ns);
    }
  }
  kernel::task stimulus() {
    co_await kernel::wait_for(20 * kernel::ns);  // reset ends with the edge at 20 ns
    rst.assign('0'_sl);
    const std_ulogic bits[] = {'1'_sl, '1'_sl, '0'_sl, '1'_sl, '0'_sl, '0'_sl};
    for (std_ulogic b : bits) {
      co_await kernel::wait_for(7 * kernel::ns);  // d changes between and on edges
      d.assign(b);
    }
    co_await kernel::wait_forever();
  }
  void reg() {
    ++reg_calls;
    if (!rising_edge(clk)) return;
    q.assign(rst.read() == '1'_sl ? '0'_sl : d.read());
  }
  void inv() {
    ++inv_calls;
    nq.assign(~q.read());
  }
  // One delta after every clock event: what changed, and whether nq was active.
  kernel::task watch() {
    for (;;) {
      co_await kernel::wait_on(clk);
      co_await kernel::wait_for(0);
      t->note(std::string("q=") + to_char(q.read()) + " nq=" + to_char(nq.read()) + (nq.active() ? " active" : ""));
    }
  }
};

struct outcome {
  std::vector<std::string> log;
  kernel::statistics stats;
  int reg_calls, inv_calls;
};

outcome run_design(KernelTest& t, bool declared) {
  kernel::reset();
  t.top = &kernel::create_root("top", "top");
  t.log.clear();
  auto& u = kernel::make_unit<wake_design>(&t, *t.top, declared);
  t.run_until(80 * kernel::ns);
  return {t.log, kernel::stats(), u.reg_calls, u.inv_calls};
}

TEST_F(KernelTest, DeclaredWakesChangeNothingButTheCalls) {
  const outcome plain = run_design(*this, false);
  const outcome declared = run_design(*this, true);
  ASSERT_FALSE(plain.log.empty());
  EXPECT_EQ(declared.log, plain.log);
  expect_same_counts(declared.stats, plain.stats);
  // Every clock edge and every change of d woke the register; only the initialisation and
  // the rising edges called it.
  EXPECT_EQ(declared.reg_calls, 1 + 9);  // edges at 0, 10, ..., 80 ns
  EXPECT_LT(declared.reg_calls, plain.reg_calls);
  EXPECT_LT(declared.inv_calls, plain.inv_calls);
}

TEST_F(KernelTest, HeldRescheduleMakesTheSignalActiveInTheNextCycle) {
  run_design(*this, true);
  // At a falling edge nothing changes, yet the inverter's held run leaves nq active.
  EXPECT_NE(std::find(log.begin(), log.end(), "q=0 nq=1 active@5ns+2"), log.end());
}

// Held wakes taken at one place that turn into runs keep their order and their place before
// the runs asked for after them; a held wake that stays held is counted, not called.
TEST_F(KernelTest, RunAfterAHeldWakeKeepsItsPlace) {
  struct unit {
    KernelTest* t;
    kernel::signal<std_ulogic> a, b;
    unit(KernelTest* test, kernel::instance& inst) : t(test), a(inst, "a", '0'_sl), b(inst, "b", '0'_sl) {
      kernel::add_thread(inst, "driver", driver());
      kernel::add_method<&unit::first>(this, inst, "first", a, b).wake_on(a, kernel::wake::held);
      kernel::add_method<&unit::quiet>(this, inst, "quiet", a).wake_on(a, kernel::wake::held);
      kernel::add_method<&unit::third>(this, inst, "third", a, b).wake_on(a, kernel::wake::held);
      kernel::add_method<&unit::second>(this, inst, "second", a);
    }
    kernel::task driver() {
      co_await kernel::wait_for(1 * kernel::ns);
      a.assign('1'_sl);  // updated first: first, quiet, third (held), then second
      b.assign('1'_sl);  // then first's and third's real runs
      co_await kernel::wait_for(1 * kernel::ns);
      a.assign('0'_sl);  // held alone: only second is called
      co_await kernel::wait_forever();
    }
    void first() { t->note("first"); }
    void quiet() { t->note("quiet"); }
    void third() { t->note("third"); }
    void second() { t->note("second"); }
  };
  kernel::make_unit<unit>(this, *top);
  kernel::run();
  EXPECT_EQ(log, (std::vector<std::string>{"first@0ms+0", "quiet@0ms+0", "third@0ms+0", "second@0ms+0", "first@1ns+1",
                                           "third@1ns+1", "second@1ns+1", "second@2ns+1"}));
  // Five at initialisation, the driver at 1 ns and 2 ns, and four runs at 1 ns+1 and 2 ns+1.
  EXPECT_EQ(kernel::stats().process_runs, 5u + 2u + 4u + 4u);
}

// A process listed twice for one signal (held, then run) and a rising-edge process whose
// clock changes together with another of its signals: the same calls and counts with and
// without the declarations, each process run once per cycle.
TEST_F(KernelTest, HeldWakesBesideRunsOfTheSameCycleAreCountedOnce) {
  struct unit {
    KernelTest* t;
    kernel::signal<std_ulogic> clk, a;
    int twice = 0, edge = 0;
    unit(KernelTest* test, kernel::instance& inst, bool declared)
        : t(test), clk(inst, "clk", '0'_sl), a(inst, "a", '0'_sl) {
      kernel::add_thread(inst, "driver", driver());
      kernel::method_process& p = kernel::add_method<&unit::on_twice>(this, inst, "twice", a, a);
      kernel::method_process& q = kernel::add_method<&unit::on_edge>(this, inst, "edge", a, clk);
      if (declared) {
        p.wake_on(a, kernel::wake::held);  // the first entry only
        q.wake_on(a, kernel::wake::held).wake_on(clk, kernel::wake::rising);
      }
    }
    kernel::task driver() {
      for (int k = 0; k < 4; ++k) {
        co_await kernel::wait_for(1 * kernel::ns);
        a.assign(~a.read());  // a first, then the clock, in the same cycle
        clk.assign(~clk.read());
      }
      co_await kernel::wait_forever();
    }
    void on_twice() { ++twice; }
    void on_edge() {
      ++edge;
      if (rising_edge(clk)) t->note("rise");
    }
  };
  std::uint64_t runs[2];
  int calls[2][2];
  std::vector<std::string> logs[2];
  for (int declared = 0; declared < 2; ++declared) {
    kernel::reset();
    top = &kernel::create_root("top", "top");
    log.clear();
    auto& u = kernel::make_unit<unit>(this, *top, declared == 1);
    kernel::run();
    runs[declared] = kernel::stats().process_runs;
    calls[declared][0] = u.twice;
    calls[declared][1] = u.edge;
    logs[declared] = log;
  }
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(logs[1], logs[0]);
  EXPECT_EQ(calls[1][0], calls[0][0]);  // the second entry runs it at every change of a
  EXPECT_EQ(calls[1][1], 1 + 2);        // initialisation and the two rising edges
  EXPECT_LT(calls[1][1], calls[0][1]);
}

// Held runs of one process in two cycles in a row: the signal the first one re-schedules is
// active in the second cycle, also for a process that looks after the second held run.
TEST_F(KernelTest, HeldRunsInARowKeepTheActivityOfTheFirst) {
  struct unit {
    KernelTest* t;
    kernel::signal<std_ulogic> clk, rst, q, nq;
    unit(KernelTest* test, kernel::instance& inst, bool declared)
        : t(test), clk(inst, "clk", '0'_sl), rst(inst, "rst", '1'_sl), q(inst, "q", '0'_sl), nq(inst, "nq", '1'_sl) {
      kernel::add_thread(inst, "driver", driver());
      kernel::method_process& inv = kernel::add_method<&unit::inv>(this, inst, "inv", clk, rst, q);
      nq.declare_driver(inv);
      kernel::add_method<&unit::watch>(this, inst, "watch", rst);
      if (declared) inv.wake_on(clk, kernel::wake::held).wake_on(rst, kernel::wake::held).reschedules(nq);
    }
    kernel::task driver() {
      co_await kernel::wait_for(1 * kernel::ns);
      clk.assign('1'_sl);  // inv woken at 1 ns+1 ...
      co_await kernel::wait_for(0);
      rst.assign('0'_sl);  // ... and again at 1 ns+2, where watch runs after it
      co_await kernel::wait_forever();
    }
    void inv() { nq.assign(~q.read()); }
    void watch() { t->note(nq.active() ? "nq active" : "nq quiet"); }
  };
  std::vector<std::string> logs[2];
  kernel::statistics stats[2];
  for (int declared = 0; declared < 2; ++declared) {
    kernel::reset();
    top = &kernel::create_root("top", "top");
    log.clear();
    kernel::make_unit<unit>(this, *top, declared == 1);
    kernel::run();
    logs[declared] = log;
    stats[declared] = kernel::stats();
  }
  EXPECT_EQ(logs[0], (std::vector<std::string>{"nq quiet@0ms+0", "nq active@1ns+2"}));
  EXPECT_EQ(logs[1], logs[0]);
  expect_same_counts(stats[1], stats[0]);
}

TEST_F(KernelTest, AnObserverSeesEveryWakeAsARun) {
  struct counting : kernel::observer {
    std::uint64_t runs = 0;
    void process_run(const kernel::process_base&) override { ++runs; }
  } obs;
  kernel::reset();
  top = &kernel::create_root("top", "top");
  auto& u = kernel::make_unit<wake_design>(this, *top, true);
  kernel::set_observer(&obs);
  run_until(80 * kernel::ns);
  kernel::set_observer(nullptr);
  const std::uint64_t calls = static_cast<std::uint64_t>(u.reg_calls + u.inv_calls);
  const outcome plain = run_design(*this, false);
  EXPECT_EQ(calls, static_cast<std::uint64_t>(plain.reg_calls + plain.inv_calls));
  EXPECT_EQ(obs.runs, plain.stats.process_runs);
}

using KernelWakeDeathTest = KernelTest;

TEST_F(KernelWakeDeathTest, WrongWakeDeclarationsAreFatal) {
  struct unit {
    kernel::signal<std_ulogic> s, other;
    kernel::signal<fixed_pt::sfixed_t> v;
    kernel::method_process* p;
    explicit unit(kernel::instance& inst)
        : s(inst, "s", '0'_sl), other(inst, "other", '0'_sl), v(inst, "v", fixed_pt::sfixed_t(3, direction::downto, 0)) {
      p = &kernel::add_method<&unit::body>(this, inst, "p", s, v);
    }
    void body() {}
  };
  auto& u = kernel::make_unit<unit>(*top);
  EXPECT_EXIT(u.p->wake_on(u.v, kernel::wake::rising), ::testing::ExitedWithCode(1),
              "process /top:p cannot wake on rising edges of the vector signal /top:v");
  EXPECT_EXIT(u.p->wake_on(u.other, kernel::wake::held), ::testing::ExitedWithCode(1),
              "process /top:p is not sensitive to signal /top:other");
  kernel::run();
  EXPECT_EXIT(u.p->wake_on(u.s, kernel::wake::held), ::testing::ExitedWithCode(1),
              "process /top:p declared how it wakes after elaboration");
  EXPECT_EXIT(u.p->reschedules(u.other), ::testing::ExitedWithCode(1),
              "process /top:p declared what it re-schedules after elaboration");
}

}  // namespace
