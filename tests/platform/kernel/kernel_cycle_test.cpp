// The simulation cycle: initialisation, delta ordering, events and activity, resume order,
// the delta limit and the stop time.
#include "kernel_test_support.hpp"

namespace {

// Stage processes need their index: one small object per stage.
struct stage {
  // The chain builds this struct by aggregate initialisation, so the order of the four fields
  // matters there.
  KernelTest* t;
  kernel::signal<std_ulogic>& in;
  kernel::signal<std_ulogic>& out;
  std::string name;
  void run() {
    // The event check keeps the initialisation run out of the log. An entry such as stage2+2 names
    // the stage and the delta cycle in which it saw its input change.
    if (in.event()) t->log.push_back(name + "+" + std::to_string(kernel::delta()));
    // Assigned on every run, with or without an event, so the initialisation run already makes
    // each stage's output active.
    out.assign(in.read());
  }
};

struct source_unit {
  kernel::signal<std_ulogic>& s;
  kernel::time_fs at;
  // The members are set before the thread is registered, because the body reaches both through
  // this.
  source_unit(kernel::instance& inst, kernel::signal<std_ulogic>& sig, kernel::time_fs when) : s(sig), at(when) {
    kernel::add_thread(inst, "source", body());
  }
  kernel::task body() {
    co_await kernel::wait_for(at);
    s.assign('1'_sl);
    co_await kernel::wait_forever();
  }
};

// n stages after a source that sets s0 at 10 ns.
struct stage_chain {
  // Held by pointer because stages and processes keep references to the signals, which must not
  // move when the vector grows. The stages below are held by pointer for the same reason.
  std::vector<std::unique_ptr<kernel::signal<std_ulogic>>> s;
  std::vector<std::unique_ptr<stage>> stages;
  stage_chain(KernelTest* t, kernel::instance& inst, int n) {
    // n stages need n + 1 signals: s0 is the input of the first stage and sn the output of the
    // last.
    for (int k = 0; k <= n; ++k)
      s.push_back(std::make_unique<kernel::signal<std_ulogic>>(inst, std::string("s").append(std::to_string(k)), '0'_sl));
    kernel::make_unit<source_unit>(inst, *s[0], 10 * kernel::ns);
    // Stage k reads s(k-1), is sensitive to it alone and drives s(k), so a change moves on by one
    // signal per delta cycle.
    for (int k = 1; k <= n; ++k) {
      stages.push_back(std::make_unique<stage>(stage{t, *s[k - 1], *s[k], std::string("stage").append(std::to_string(k))}));
      kernel::add_method<&stage::run>(stages.back().get(), inst, std::string("stage").append(std::to_string(k)), *s[k - 1]);
    }
  }
};

TEST_F(KernelTest, InitialisationRunsEveryProcessOnceInRegistrationOrder) {
  struct unit {
    KernelTest* t;
    explicit unit(KernelTest* test, kernel::instance& inst) : t(test) {
      kernel::add_method<&unit::m1>(this, inst, "m1");
      kernel::add_thread(inst, "t1", t1());
      kernel::add_method<&unit::m2>(this, inst, "m2");
    }
    // The expected entries show the form that note gives its text: name, @time, then + and the
    // delta number.
    void m1() { t->note("m1"); }
    void m2() { t->note("m2"); }
    kernel::task t1() {
      t->note("t1");
      co_await kernel::wait_forever();
    }
  };
  kernel::make_unit<unit>(this, *top);
  EXPECT_EQ(kernel::run(), kernel::run_end::quiet);
  EXPECT_EQ(log, (std::vector<std::string>{"m1@0ms+0", "t1@0ms+0", "m2@0ms+0"}));
  // One run each: the methods have no sensitivity list and the thread waits forever, so nothing
  // wakes them again.
  EXPECT_EQ(kernel::stats().process_runs, 3u);
}

TEST_F(KernelTest, EachCombinationalStageAddsOneDeltaCycle) {
  kernel::make_unit<stage_chain>(this, *top, 4);
  EXPECT_EQ(kernel::run(), kernel::run_end::quiet);
  // The source sets s0 in its run at 10 ns, s0 changes in delta 1 and wakes stage1, whose
  // assignment changes s1 in delta 2, and so on up to stage4 in delta 4.
  EXPECT_EQ(log, (std::vector<std::string>{"stage1+1", "stage2+2", "stage3+3", "stage4+4"}));
  // Time 0: the stages' initial copies of '0' make every signal active once (one delta).
  // 10 ns: s0..s4 change in deltas 1..5.
  EXPECT_EQ(kernel::stats().delta_cycles, 1u + 5u);
}

TEST_F(KernelTest, DeltaLimitAllowsExactlyTheLimit) {
  // The chain of 4 uses 5 consecutive delta cycles at 10 ns.
  kernel::make_unit<stage_chain>(this, *top, 4);
  kernel::run_limits l;
  l.max_deltas = 5;
  EXPECT_EQ(kernel::run(l), kernel::run_end::quiet);
}

using KernelDeathTest = KernelTest;

TEST_F(KernelDeathTest, DeltaLimitExceededIsFatal) {
  kernel::make_unit<stage_chain>(this, *top, 4);
  kernel::run_limits l;
  // One less than the chain needs. The fifth delta cycle only updates s4, which wakes no process,
  // but it counts towards the limit all the same.
  l.max_deltas = 4;
  EXPECT_EXIT(kernel::run(l), ::testing::ExitedWithCode(1),
              "^program:error: delta cycle limit 4 exceeded at 10ns\n"
              "program:error: simulation failed\n$");
}

TEST_F(KernelDeathTest, ZeroDelayLoopHitsTheDefaultLimit) {
  struct loop {
    kernel::signal<std_ulogic> a;
    explicit loop(kernel::instance& inst) : a(inst, "a", '0'_sl) {
      kernel::add_method<&loop::flip>(this, inst, "flip", a);
    }
    // The process is sensitive to the signal it inverts, so each update wakes it for the next
    // delta cycle and time never leaves 0.
    void flip() { a.assign(~a.read()); }
  };
  kernel::make_unit<loop>(*top);
  EXPECT_EXIT(kernel::run(), ::testing::ExitedWithCode(1), "delta cycle limit 5000 exceeded at 0ms\n");
}

// Signals a (changes), same (re-assigned its own value) in one delta; a method on a looks at same.
struct activity_unit {
  KernelTest* t;
  kernel::signal<std_ulogic> a, same;
  int same_runs = 0;
  activity_unit(KernelTest* test, kernel::instance& inst) : t(test), a(inst, "a", '0'_sl), same(inst, "same", '0'_sl) {
    kernel::add_thread(inst, "driver", driver());
    kernel::add_method<&activity_unit::watch_a>(this, inst, "watch_a", a);
    kernel::add_method<&activity_unit::watch_same>(this, inst, "watch_same", same);
  }
  kernel::task driver() {
    co_await kernel::wait_for(10 * kernel::ns);
    // The signal already holds '0', so this makes it active without an event, in the same delta
    // cycle as the change of a below.
    same.assign('0'_sl);
    a.assign('1'_sl);
    co_await kernel::wait_for(10 * kernel::ns);
    same.assign('1'_sl);  // a change undone in the same run: the last assignment wins
    same.assign('0'_sl);
    co_await kernel::wait_forever();
  }
  void watch_a() {
    // Skips the initialisation run, which happens without an event on a.
    if (a.event())
      t->note(std::string("a active=") + (same.active() ? "1" : "0") + " event=" + (same.event() ? "1" : "0"));
  }
  // Counts wakes: activity without a change of value must not add to it.
  void watch_same() { ++same_runs; }
};

TEST_F(KernelTest, AssigningTheHeldValueMakesTheSignalActiveWithoutEvent) {
  auto& u = kernel::make_unit<activity_unit>(this, *top);
  EXPECT_EQ(kernel::run(), kernel::run_end::quiet);
  // In the delta cycle where a changes, same reads as active but without an event.
  EXPECT_EQ(log, (std::vector<std::string>{"a active=1 event=0@10ns+1"}));
  EXPECT_EQ(u.same_runs, 1);  // only the initialisation run
  // The activity alone still costs a delta cycle at 20 ns.
  EXPECT_EQ(kernel::stats().delta_cycles, 2u);
  EXPECT_EQ(u.same.read(), '0'_sl);
  // No event has happened on same, so its last value is still the initial one.
  EXPECT_EQ(u.same.last_value(), '0'_sl);
}

TEST_F(KernelTest, LastValueFollowsEventsOnly) {
  struct unit {
    kernel::signal<std_ulogic> s;
    std::vector<std::pair<std_ulogic, std_ulogic>> seen;  // (value, last value) after each step
    explicit unit(kernel::instance& inst) : s(inst, "s", '0'_sl) { kernel::add_thread(inst, "steps", steps()); }
    kernel::task steps() {
      // Each repeated value is a step with activity only; each different one is a step with an
      // event.
      const std_ulogic values[] = {'1'_sl, '1'_sl, 'X'_sl, 'X'_sl, '0'_sl};
      for (std_ulogic v : values) {
        s.assign(v);
        // An assignment takes effect in a later delta cycle, so the values are sampled only after
        // the wait.
        co_await kernel::wait_for(1 * kernel::ns);
        seen.emplace_back(s.read(), s.last_value());
      }
    }
  };
  auto& u = kernel::make_unit<unit>(*top);
  kernel::run();
  // The first '1' replaces '0', giving the pair ('1', '0'). The second '1' is no event, so the
  // pair stays the same, and 'X' then moves '1' into the last value.
  const std::vector<std::pair<std_ulogic, std_ulogic>> expected = {
      {'1'_sl, '0'_sl}, {'1'_sl, '0'_sl}, {'X'_sl, '1'_sl}, {'X'_sl, '1'_sl}, {'0'_sl, 'X'_sl}};
  EXPECT_EQ(u.seen, expected);
}

TEST_F(KernelTest, ProcessSensitiveToSeveralChangedSignalsRunsOncePerCycle) {
  struct unit {
    kernel::signal<std_ulogic> a, b;
    int runs = 0;
    explicit unit(kernel::instance& inst) : a(inst, "a", '0'_sl), b(inst, "b", '0'_sl) {
      kernel::add_thread(inst, "driver", driver());
      kernel::add_method<&unit::both>(this, inst, "both", a, b);
    }
    kernel::task driver() {
      co_await kernel::wait_for(1 * kernel::ns);
      a.assign('1'_sl);
      // Assigned in the same run as a, so both events fall into one delta cycle and ask for the
      // same process twice.
      b.assign('1'_sl);
      co_await kernel::wait_forever();
    }
    void both() { ++runs; }
  };
  auto& u = kernel::make_unit<unit>(*top);
  kernel::run();
  EXPECT_EQ(u.runs, 2);  // initialisation, then once at 1 ns
}

TEST_F(KernelTest, SensitiveProcessesResumeBeforeWaitingOnes) {
  // At each edge the thread waiting on clk was registered first, the method second; the
  // method (sensitivity list) still runs first.
  struct unit {
    KernelTest* t;
    kernel::signal<std_ulogic>& clk;
    unit(KernelTest* test, kernel::instance& inst, kernel::signal<std_ulogic>& c) : t(test), clk(c) {
      kernel::add_thread(inst, "waiter", waiter());
      kernel::add_method<&unit::sensitive>(this, inst, "sensitive", clk);
    }
    kernel::task waiter() {
      for (;;) {
        // The thread is looked at again on each clk event but goes on only when the condition
        // holds, so falling edges leave it waiting.
        co_await kernel::wait_until([this] { return rising_edge(clk); }, clk);
        t->note("waiter");
      }
    }
    void sensitive() {
      if (rising_edge(clk)) t->note("sensitive");
    }
  };
  // The clock unit is made first because the unit below takes a reference to its signal.
  auto& c = kernel::make_unit<clock_gen>(*top, 10 * kernel::ns);
  kernel::make_unit<unit>(this, *top, c.clk);
  run_until(10 * kernel::ns);
  // Both entries of an edge carry the same delta number, so only their position in the log tells
  // the order within the cycle.
  EXPECT_EQ(log, (std::vector<std::string>{"sensitive@0ms+1", "waiter@0ms+1", "sensitive@10ns+1", "waiter@10ns+1"}));
}

TEST_F(KernelTest, StopTimeIncludesTheCyclesAtThatTimeAndRunCanContinue) {
  struct counter {
    kernel::signal<std_ulogic>& clk;
    int edges = 0;
    counter(kernel::instance& inst, kernel::signal<std_ulogic>& c) : clk(c) {
      kernel::add_method<&counter::count>(this, inst, "count", clk);
    }
    // The method also runs at initialisation and on falling edges; those runs add 0.
    void count() { edges += rising_edge(clk) ? 1 : 0; }
  };
  auto& c = kernel::make_unit<clock_gen>(*top, 10 * kernel::ns);
  auto& n = kernel::make_unit<counter>(*top, c.clk);
  EXPECT_EQ(run_until(100 * kernel::ns), kernel::run_end::stop_time);
  EXPECT_EQ(n.edges, 11);  // 0, 10, ..., 100 (the edge at 100 ns is in its delta 1)
  EXPECT_EQ(kernel::now(), 100 * kernel::ns);
  // The limit is an absolute time, not a further duration: the second call adds the ten edges at
  // 110 to 200 ns to the 11 already counted.
  EXPECT_EQ(run_until(200 * kernel::ns), kernel::run_end::stop_time);
  EXPECT_EQ(n.edges, 21);
  // 204 ns lies between two rising edges, so the call moves on without a new count.
  EXPECT_EQ(run_until(204 * kernel::ns), kernel::run_end::stop_time);
  EXPECT_EQ(n.edges, 21);
}

TEST_F(KernelTest, RunEndsQuietlyWhenNothingIsLeft) {
  auto& u = kernel::make_unit<stage_chain>(this, *top, 2);
  EXPECT_EQ(run_until(1 * kernel::sec), kernel::run_end::quiet);
  // When nothing is left to do, time stays at the last activity and does not jump to the 1 s
  // limit.
  EXPECT_EQ(kernel::now(), 10 * kernel::ns);
  EXPECT_EQ(u.s[2]->read(), '1'_sl);
}

TEST_F(KernelTest, ReportsCarryTheSimulatedTime) {
  struct unit {
    explicit unit(kernel::instance& inst) { kernel::add_thread(inst, "r", body()); }
    kernel::task body() {
      co_await kernel::wait_for(40 * kernel::ns);
      report::assertion("tb_unit", 173, 16, report::severity::note, "hello");
      // 40 ns and 1500 ps make 41.5 ns, which is no whole number of nanoseconds, so the report
      // shows 41500ps.
      co_await kernel::wait_for(1500 * kernel::ps);
      report::assertion("tb_unit", 1, 2, report::severity::warning, "again");
    }
  };
  kernel::make_unit<unit>(*top);
  ::testing::internal::CaptureStderr();
  kernel::run();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tb_unit:173:16:@40ns:(assertion note): hello\n"
            "tb_unit:1:2:@41500ps:(assertion warning): again\n");
}

TEST_F(KernelDeathTest, FatalErrorWhileRunningAddsSimulationFailed) {
  struct unit {
    explicit unit(kernel::instance& inst) { kernel::add_thread(inst, "r", body()); }
    kernel::task body() {
      co_await kernel::wait_for(30 * kernel::ns);
      // Reports the failure and ends the process; the second expected line comes from the failure
      // happening during a run.
      report::bound_check_failure("../../../src/some_unit", 95);
    }
  };
  kernel::make_unit<unit>(*top);
  EXPECT_EXIT(kernel::run(), ::testing::ExitedWithCode(1),
              "^program:error: bound check failure at ../../../src/some_unit:95\n"
              "program:error: simulation failed\n$");
}

TEST_F(KernelDeathTest, SecondDriverIsFatal) {
  struct unit {
    kernel::signal<std_ulogic> s;
    explicit unit(kernel::instance& inst) : s(inst, "s", '0'_sl) {
      kernel::add_method<&unit::p1>(this, inst, "p1");
      kernel::add_method<&unit::p2>(this, inst, "p2");
    }
    void p1() { s.assign('1'_sl); }
    // Both methods run at initialisation in registration order, so p1 is already the driver when
    // p2 assigns. That is enough for the error, with no clock or event, and it fixes the order of
    // the names in the message.
    void p2() { s.assign('0'_sl); }
  };
  kernel::make_unit<unit>(*top);
  EXPECT_EXIT(kernel::run(), ::testing::ExitedWithCode(1), "signal /top:s is driven by both /top:p1 and /top:p2\n");
}

TEST_F(KernelDeathTest, MisusedRegistrationIsFatal) {
  struct unit {
    kernel::signal<std_ulogic> s;
    explicit unit(kernel::instance& inst) : s(inst, "s", '0'_sl) {}
    kernel::task body() { co_await kernel::wait_forever(); }
    void nothing() {}
  };
  auto& u = kernel::make_unit<unit>(*top);
  // Registered from outside the unit, to get hold of the process object for the misuse below.
  kernel::thread_process& t = kernel::add_thread(*top, "t", u.body());
  // The failing call happens in a child process, so the parent's thread stays intact and the run
  // below can go on.
  EXPECT_EXIT(t.sensitive_to(u.s), ::testing::ExitedWithCode(1),
              "thread process /top:t cannot have a sensitivity list\n");
  // Registration is closed once a run has taken place, which the next check depends on.
  kernel::run();
  EXPECT_EXIT(kernel::add_method<&unit::nothing>(&u, *top, "late"), ::testing::ExitedWithCode(1),
              "process late registered after elaboration\n");
}

TEST_F(KernelTest, ObserverSeesCyclesEventsAndRuns) {
  // Counts each kind of callback on its own, to be compared with the totals the kernel keeps.
  struct counting : kernel::observer {
    std::uint64_t cycles = 0, events = 0, runs = 0;
    bool ended = false;
    void cycle_begin(kernel::time_fs, std::uint64_t) override { ++cycles; }
    void signal_event(const kernel::signal_base&) override { ++events; }
    void process_run(const kernel::process_base&) override { ++runs; }
    void run_end() override { ended = true; }
  } obs;
  kernel::make_unit<stage_chain>(this, *top, 3);
  kernel::set_observer(&obs);
  kernel::run();
  // The observer is a local of this test, so it is detached before it goes out of scope.
  kernel::set_observer(nullptr);
  EXPECT_EQ(obs.cycles, kernel::stats().cycles);
  EXPECT_EQ(obs.events, kernel::stats().events);
  EXPECT_EQ(obs.runs, kernel::stats().process_runs);
  // With three stages, s0 to s3 change once each at 10 ns. The initial copies of '0' are activity
  // only and give no event.
  EXPECT_EQ(obs.events, 4u);
  EXPECT_TRUE(obs.ended);
}

}  // namespace
