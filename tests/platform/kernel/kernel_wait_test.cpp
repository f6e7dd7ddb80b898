// Waits of thread processes, and the coincidence of time-outs with clock edges.
#include "kernel_test_support.hpp"

namespace {

TEST_F(KernelTest, WaitForResumesAfterItsDelayInDeltaZero) {
  struct unit {
    KernelTest* t;
    unit(KernelTest* test, kernel::instance& inst) : t(test) { kernel::add_thread(inst, "w", body()); }
    kernel::task body() {
      co_await kernel::wait_for(3 * kernel::ns);
      t->note("a");
      co_await kernel::wait_for(7 * kernel::ns);
      t->note("b");
      // A zero delay does not advance time but costs one delta: b is noted in delta 0 of 10 ns, c
      // in delta 1 and d in delta 2.
      co_await kernel::wait_for(0);
      t->note("c");
      co_await kernel::wait_for(0);
      t->note("d");
    }
  };
  kernel::make_unit<unit>(this, *top);
  // The run ends as quiet once no time-out or update is pending, so no stop time is needed here.
  EXPECT_EQ(kernel::run(), kernel::run_end::quiet);
  EXPECT_EQ(log, (std::vector<std::string>{"a@3ns+0", "b@10ns+0", "c@10ns+1", "d@10ns+2"}));
}

TEST_F(KernelTest, EqualTimeOutsResumeInTheOrderTheirWaitsBegan) {
  struct unit {
    KernelTest* t;
    unit(KernelTest* test, kernel::instance& inst) : t(test) {
      // Both delays are 10 ns. The threads first run in registration order, so "long" begins its
      // wait first and is also resumed first.
      kernel::add_thread(inst, "long", waiter("long", 10));
      kernel::add_thread(inst, "short", waiter("short", 10));
    }
    // The name is taken by value so that the coroutine frame holds its own copy; a reference would
    // dangle after the first suspension, as the argument is a temporary string.
    kernel::task waiter(std::string name, int n) {
      co_await kernel::wait_for(n * kernel::ns);
      t->note(name);
    }
  };
  kernel::make_unit<unit>(this, *top);
  kernel::run();
  EXPECT_EQ(log, (std::vector<std::string>{"long@10ns+0", "short@10ns+0"}));
}

// A counter of clock edges and a thread waiting until it reaches 3.
struct until_unit {
  KernelTest* t;
  kernel::signal<std_ulogic>& clk;
  kernel::signal<int> count;
  int tests = 0;
  until_unit(KernelTest* test, kernel::instance& inst, kernel::signal<std_ulogic>& c)
      : t(test), clk(c), count(inst, "count", 0) {
    kernel::add_method<&until_unit::counter>(this, inst, "counter", clk);
    kernel::add_thread(inst, "waiter", waiter());
  }
  void counter() {
    // The method also runs at the start and on falling edges, which this test filters out. read()
    // gives the old count until the next delta, when the new value makes its event.
    if (rising_edge(clk)) count.assign(count.read() + 1);
  }
  kernel::task waiter() {
    // The condition is tested on events of count, the signal listed after it, and not on entry. At
    // 20 ns the clock rises in delta 1, count becomes 3 in delta 2, and the third test succeeds
    // there.
    co_await kernel::wait_until(
        [this] {
          ++tests;
          return count.read() == 3;
        },
        count);
    t->note("count=3");
    // The counter goes on to 100 ns, but the thread no longer waits on count, so tests stays at 3.
    co_await kernel::wait_forever();
  }
};

TEST_F(KernelTest, WaitUntilTestsItsConditionOnEachEventOnly) {
  auto& c = kernel::make_unit<clock_gen>(*top, 10 * kernel::ns);
  auto& u = kernel::make_unit<until_unit>(this, *top, c.clk);
  run_until(100 * kernel::ns);
  // Edges at 0, 10, 20 give count 1, 2, 3 one delta after each edge.
  EXPECT_EQ(log, (std::vector<std::string>{"count=3@20ns+2"}));
  EXPECT_EQ(u.tests, 3);  // never on entry, once per event of count
}

TEST_F(KernelTest, WaitUntilSuspendsEvenWhenTheConditionAlreadyHolds) {
  struct unit {
    KernelTest* t;
    kernel::signal<std_ulogic> s;
    unit(KernelTest* test, kernel::instance& inst) : t(test), s(inst, "s", '1'_sl) {
      kernel::add_thread(inst, "waiter", waiter());
      kernel::add_thread(inst, "driver", driver());
    }
    kernel::task waiter() {
      // s starts as '1', so the condition holds on entry; the thread must still suspend until s
      // has an event.
      co_await kernel::wait_until([this] { return s.read() != '0'_sl; }, s);
      t->note("resumed");
    }
    kernel::task driver() {
      co_await kernel::wait_for(5 * kernel::ns);
      // H differs from '1' and so makes an event, and it also satisfies the condition; the waiter
      // resumes one delta after this assignment.
      s.assign('H'_sl);
    }
  };
  kernel::make_unit<unit>(this, *top);
  kernel::run();
  EXPECT_EQ(log, (std::vector<std::string>{"resumed@5ns+1"}));
}

TEST_F(KernelTest, WaitOnResumesOncePerCycleAndWaitForeverNever) {
  struct unit {
    KernelTest* t;
    kernel::signal<std_ulogic> a, b;
    unit(KernelTest* test, kernel::instance& inst) : t(test), a(inst, "a", '0'_sl), b(inst, "b", '0'_sl) {
      kernel::add_thread(inst, "waiter", waiter());
      kernel::add_thread(inst, "driver", driver());
      kernel::add_thread(inst, "sleeper", sleeper());
    }
    kernel::task waiter() {
      for (;;) {
        co_await kernel::wait_on(a, b);
        t->note("woken");
      }
    }
    kernel::task driver() {
      co_await kernel::wait_for(5 * kernel::ns);
      a.assign('1'_sl);
      // Both updates take effect in delta 1 of 5 ns, and the waiter is resumed once for the two
      // events.
      b.assign('1'_sl);  // same delta as a: one resumption
      co_await kernel::wait_for(5 * kernel::ns);
      b.assign('0'_sl);
      co_await kernel::wait_for(5 * kernel::ns);
      b.assign('0'_sl);  // no event: no resumption
    }
    kernel::task sleeper() {
      co_await kernel::wait_forever();
      t->note("never");
    }
  };
  kernel::make_unit<unit>(this, *top);
  // The waiter and the sleeper are still suspended, but without a time-out they do not keep the
  // run going.
  EXPECT_EQ(kernel::run(), kernel::run_end::quiet);
  EXPECT_EQ(log, (std::vector<std::string>{"woken@5ns+1", "woken@10ns+1"}));
}

TEST_F(KernelTest, WaitUntilOnAClockAndASilentSignalResumesAtEveryEdge) {
  struct unit {
    kernel::signal<std_ulogic>& clk;
    kernel::signal<std_ulogic> silent;
    int edges = 0;
    unit(kernel::instance& inst, kernel::signal<std_ulogic>& c) : clk(c), silent(inst, "silent", '0'_sl) {
      kernel::add_thread(inst, "waiter", waiter());
    }
    kernel::task waiter() {
      for (;;) {
        // The second signal has no events; waiting on it as well must neither lose nor repeat
        // wake-ups from the clock.
        co_await kernel::wait_until([this] { return rising_edge(clk); }, clk, silent);
        ++edges;
      }
    }
  };
  auto& c = kernel::make_unit<clock_gen>(*top, 10 * kernel::ns);
  auto& u = kernel::make_unit<unit>(*top, c.clk);
  run_until(10 * kernel::us);
  // Rising edges fall at 0, 10, ... 10000 ns, both ends included: 1001. The one at time 0 counts
  // because the thread reaches its wait in delta 0 and the clock rises in delta 1.
  EXPECT_EQ(u.edges, 1001);
}

TEST_F(KernelTest, FinishedThreadIsNeverResumedAgain) {
  struct unit {
    kernel::signal<std_ulogic>& clk;
    int steps = 0;
    unit(kernel::instance& inst, kernel::signal<std_ulogic>& c) : clk(c) { kernel::add_thread(inst, "once", once()); }
    kernel::task once() {
      // Resumed by the first clock event, in delta 1 of time 0; the body then ends, and later
      // clock events must leave steps at 1.
      co_await kernel::wait_on(clk);
      ++steps;
    }
  };
  auto& c = kernel::make_unit<clock_gen>(*top, 10 * kernel::ns);
  auto& u = kernel::make_unit<unit>(*top, c.clk);
  run_until(100 * kernel::ns);
  EXPECT_EQ(u.steps, 1);
  // Index 1 is the thread "once", as the clock's thread was registered first. Both processes here
  // are threads, which the static_cast relies on.
  EXPECT_TRUE(static_cast<kernel::thread_process&>(*kernel::processes()[1]).finished());
  // The clock alone: 21 resumptions up to 100 ns, plus the two runs of `once`.
  EXPECT_EQ(kernel::stats().process_runs, 21u + 2u);
}

// The clock and a thread that, like a reset generator and a stimulus, acts after time-outs
// that end on clock edges, and after waits for the edge itself.
struct stimulus {
  KernelTest* t;
  kernel::signal<std_ulogic>& clk;
  kernel::signal<std_ulogic> srst;
  kernel::signal<int> x;
  stimulus(KernelTest* test, kernel::instance& inst, kernel::signal<std_ulogic>& c)
      : t(test), clk(c), srst(inst, "srst", '1'_sl), x(inst, "x", 0) {
    kernel::add_thread(inst, "tb", body());
  }
  kernel::task body() {
    co_await kernel::wait_for(40 * kernel::ns);
    // The time-out ends in delta 0 of 40 ns, as does the clock's own, so srst and clk change
    // together in delta 1 and a register sees the new srst at that edge.
    srst.assign('0'_sl);
    co_await kernel::wait_for(20 * kernel::ns);
    for (int k = 1; k <= 3; ++k) {
      x.assign(k);
      co_await kernel::wait_for(10 * kernel::ns);
      // The time-out before this ends in delta 0, ahead of the clock's rise in delta 1, so the
      // wait catches the edge of the same time and not the next one. At 70 ns it resumes in delta
      // 1, and the x assigned then changes in delta 2.
      co_await kernel::wait_until([this] { return rising_edge(clk); }, clk);
    }
    co_await kernel::wait_forever();
  }
};

// A register on the clock noting what it sees at each edge, and the deltas of x's events.
struct edge_monitor {
  KernelTest* t;
  kernel::signal<std_ulogic>& clk;
  stimulus& s;
  edge_monitor(KernelTest* test, kernel::instance& inst, kernel::signal<std_ulogic>& c, stimulus& st)
      : t(test), clk(c), s(st) {
    // Sensitivity to x as well as clk gives a run of its own when x changes a delta after the
    // edge, as at 70 ns.
    kernel::add_method<&edge_monitor::on_edge>(this, inst, "reg", clk, s.x);
  }
  void on_edge() {
    // The first three edges are left out of the log. At 60 ns clk and x change together, so one
    // run notes the edge first and then the event of x.
    if (rising_edge(clk) && kernel::now() >= 30 * kernel::ns)
      t->note(std::string("edge srst=") + to_char(s.srst.read()) + " x=" + std::to_string(s.x.read()));
    if (s.x.event()) t->note("x=" + std::to_string(s.x.read()));
  }
};

class CoincidenceTest : public KernelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CoincidenceTest, TimeOutsOnEdgesActInTheEdgesDeltaAndWaitsForEdgesOneLater) {
  const bool clock_first = GetParam();
  kernel::signal<std_ulogic>* clk = nullptr;
  stimulus* st = nullptr;
  // Lives at function scope because the units built below keep references to it through the run;
  // when the clock comes first it stays undeclared and unused.
  kernel::signal<std_ulogic> own_clk;
  if (clock_first) {
    clk = &kernel::make_unit<clock_gen>(*top, 10 * kernel::ns).clk;
    st = &kernel::make_unit<stimulus>(this, *top, *clk);
  } else {
    // The stimulus registered before the clock: the same cycles result.
    struct late_clock {
      kernel::signal<std_ulogic>& clk;
      explicit late_clock(kernel::instance& inst, kernel::signal<std_ulogic>& c) : clk(c) {
        kernel::add_thread(inst, "clk_gen", body());
      }
      kernel::task body() {
        for (;;) {
          clk.assign(~clk.read());
          co_await kernel::wait_for(5 * kernel::ns);
        }
      }
    };
    // Gives the default-constructed signal its instance, name and initial value, before processes
    // are made that use it.
    own_clk.declare(*top, "clk", '0'_sl);
    clk = &own_clk;
    st = &kernel::make_unit<stimulus>(this, *top, *clk);
    // Registered after the stimulus, so at a shared time-out the two threads may run in the other
    // order. Assignments take effect in the next delta, so the log has to be the same.
    kernel::make_unit<late_clock>(*top, *clk);
  }
  kernel::make_unit<edge_monitor>(this, *top, *clk, *st);
  // The stop time is included, so the edge at 90 ns is still logged.
  run_until(90 * kernel::ns);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "edge srst=1 x=0@30ns+1",
                     "edge srst=0 x=0@40ns+1",  // srst falls in the delta of edge 40
                     "edge srst=0 x=0@50ns+1",
                     "edge srst=0 x=1@60ns+1",  // x arrives with edge 60
                     "x=1@60ns+1",
                     "edge srst=0 x=1@70ns+1",
                     "x=2@70ns+2",  // one delta after edge 70
                     "edge srst=0 x=2@80ns+1",
                     "x=3@80ns+2",
                     "edge srst=0 x=3@90ns+1",
                 }));
}

// Runs the test with the stimulus registered first (false) and with the clock first (true),
// against one expected log.
INSTANTIATE_TEST_SUITE_P(RegistrationOrders, CoincidenceTest, ::testing::Bool());

}  // namespace
