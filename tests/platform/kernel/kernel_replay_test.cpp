// Cycles taken from records: a cycle that repeats an earlier one's updates and events takes
// its wakes from a record of it. The run must be the one in which every cycle walks the
// sensitivity lists: same values, same order of runs, same activity, same counts.
#include <algorithm>
#include <array>
#include <memory>

#include "kernel_test_support.hpp"

namespace {

// A clock that toggles `tick` and then `clk` in the same cycle (so that rising and falling
// edges have the same update list), inputs changed off the edges from a pseudo-random
// sequence (values that repeat give update lists that differ from period to period), a
// combinational stage, a register, a follower with a held clock wake that re-schedules its
// output, a watcher of all of them, and a thread that starts waiting on a stage output once
// that output's cycles have been recorded.
struct replay_design {
  KernelTest* t;
  kernel::signal<std_ulogic> tick, clk, p, q, r, s;
  std::array<kernel::signal<std_ulogic>, 4> in;
  int edge_calls = 0, rising_edges = 0;

  replay_design(KernelTest* test, kernel::instance& inst)
      : t(test),
        tick(inst, "tick", '0'_sl),
        clk(inst, "clk", '0'_sl),
        p(inst, "p", '0'_sl),
        q(inst, "q", '0'_sl),
        r(inst, "r", '0'_sl),
        s(inst, "s", '1'_sl) {
    for (std::size_t k = 0; k < in.size(); ++k) in[k].declare(inst, "in" + std::to_string(k), '0'_sl);
    kernel::add_thread(inst, "clock", clock());
    kernel::add_thread(inst, "source", source());
    kernel::add_thread(inst, "late", late());
    kernel::method_process& comb =
        kernel::add_method<&replay_design::comb>(this, inst, "comb", in[0], in[1], in[2], in[3]);
    p.declare_driver(comb);
    q.declare_driver(comb);
    kernel::method_process& edge = kernel::add_method<&replay_design::edge>(this, inst, "edge", tick, clk, p);
    edge.wake_on(tick, kernel::wake::held).wake_on(clk, kernel::wake::rising).wake_on(p, kernel::wake::held);
    r.declare_driver(edge);
    kernel::method_process& follow = kernel::add_method<&replay_design::follow>(this, inst, "follow", p, clk);
    follow.wake_on(clk, kernel::wake::held).reschedules(s);
    kernel::add_method<&replay_design::watch>(this, inst, "watch", q, r, s, clk);
  }
  kernel::task clock() {
    for (;;) {
      tick.assign(~tick.read());
      clk.assign(~clk.read());
      co_await kernel::wait_for(5 * kernel::ns);
    }
  }
  kernel::task source() {
    std::uint32_t x = 12345;
    co_await kernel::wait_for(2 * kernel::ns);
    for (;;) {
      x = x * 1103515245u + 12345u;
      // Mostly one pattern, sometimes others: some inputs keep their value, so they are
      // not updated and the list is shorter.
      const std::uint32_t bits = (x >> 16) % 4 == 0 ? (x >> 20) : 0b0101;
      for (std::size_t k = 0; k < in.size(); ++k) in[k].assign(((bits >> k) & 1) != 0 ? '1'_sl : '0'_sl);
      co_await kernel::wait_for(4 * kernel::ns);  // off the edges at 0 and 5 ns too
      in[0].assign(~in[0].read());
      co_await kernel::wait_for(6 * kernel::ns);
    }
  }
  kernel::task late() {
    co_await kernel::wait_for(400 * kernel::ns);
    for (;;) {
      co_await kernel::wait_on(p);
      t->note(std::string("late p=") + to_char(p.read()));
    }
  }
  void comb() {
    p.assign(in[0].read() ^ in[1].read());
    q.assign(in[2].read() & in[3].read());
  }
  void edge() {
    ++edge_calls;
    if (!rising_edge(clk)) return;
    ++rising_edges;
    r.assign(p.read());
  }
  void follow() { s.assign(~p.read()); }
  void watch() {
    t->note(std::string("q=") + to_char(q.read()) + " r=" + to_char(r.read()) + " s=" + to_char(s.read()) +
            (s.active() ? " s active" : "") + (rising_edge(clk) ? " rising" : ""));
  }
};

// A fresh kernel with cycle replay on or off, and an empty log.
void restart(KernelTest& t, bool replay) {
  kernel::reset();
  kernel::set_cycle_replay(replay);
  t.top = &kernel::create_root("top", "top");
  t.log.clear();
}

// The log and counts of a design made by make(), run until `until` with replay off (0) and
// on (1).
struct walked_and_replayed {
  std::vector<std::string> log[2];
  kernel::statistics stats[2];
};
template <class Make>
walked_and_replayed run_both(KernelTest& t, Make make, kernel::time_fs until) {
  walked_and_replayed r;
  for (const bool replay : {false, true}) {
    restart(t, replay);
    make();
    t.run_until(until);
    r.log[replay] = t.log;
    r.stats[replay] = kernel::stats();
  }
  return r;
}

struct outcome {
  std::vector<std::string> log;
  kernel::statistics stats;
  int edge_calls, rising_edges;
};

outcome run_design(KernelTest& t, bool replay) {
  restart(t, replay);
  auto& u = kernel::make_unit<replay_design>(&t, *t.top);
  t.run_until(1000 * kernel::ns);
  return {t.log, kernel::stats(), u.edge_calls, u.rising_edges};
}

TEST_F(KernelTest, CyclesTakenFromRecordsRunAsTheWalkedOnes) {
  const outcome walked = run_design(*this, false);
  const outcome replayed = run_design(*this, true);
  EXPECT_EQ(walked.stats.replayed_cycles, 0u);
  EXPECT_GT(replayed.stats.replayed_cycles, 100u);
  EXPECT_EQ(replayed.log, walked.log);
  expect_same_counts(replayed.stats, walked.stats);
  // A falling edge has the same update list as a rising one, but calls nothing.
  EXPECT_EQ(replayed.edge_calls, walked.edge_calls);
  EXPECT_EQ(replayed.edge_calls, 1 + replayed.rising_edges);
  EXPECT_EQ(replayed.rising_edges, 101);  // at 0 ns and every 10 ns up to 1000 ns
  // The follower's held clock wakes make s active; the late waiter sees p's events.
  const auto seen = [&](const std::string& what) {
    return std::count_if(replayed.log.begin(), replayed.log.end(),
                         [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_GT(seen("s active"), 100);
  EXPECT_GT(seen("late p="), 50);
}

// A process listed twice for a signal that changes alone in its cycle runs once per event.
TEST_F(KernelTest, AProcessListedTwiceForALoneEventRunsOnce) {
  struct unit {
    clock_gen gen;
    int calls = 0;
    explicit unit(kernel::instance& inst) : gen(inst, 10 * kernel::ns) {
      kernel::add_method<&unit::on_clk>(this, inst, "twice", gen.clk, gen.clk);
    }
    void on_clk() { ++calls; }
  };
  auto& u = kernel::make_unit<unit>(*top);
  run_until(95 * kernel::ns);
  EXPECT_EQ(u.calls, 1 + 20);  // initialisation and the edges at 0, 5, ..., 95 ns
  // Initialisation, the clock thread's time-outs at 5, ..., 95 ns and the calls of the edges.
  EXPECT_EQ(kernel::stats().process_runs, 2 + 19 + 20);
}

// Many kinds of cycle, each updating every one of many signals, in turn starting with each of
// them: the room for records runs out, and the cycles that find none are walked.
TEST_F(KernelTest, CyclesWithoutRoomForRecordsAreWalked) {
  constexpr int n = 40;
  struct unit {
    KernelTest* t;
    std::vector<std::unique_ptr<kernel::signal<std_ulogic>>> s;
    explicit unit(KernelTest* test, kernel::instance& inst) : t(test) {
      for (int k = 0; k < n; ++k) {
        std::string name = "s";
        name += std::to_string(k);
        s.push_back(std::make_unique<kernel::signal<std_ulogic>>(inst, name, '0'_sl));
      }
      kernel::add_thread(inst, "driver", driver());
      kernel::method_process& watch = kernel::add_method<&unit::watch>(this, inst, "watch", *s[0]);
      for (int k = 1; k < n; ++k) watch.sensitive_to(*s[k]);
    }
    kernel::task driver() {
      for (int step = 0;; ++step) {
        for (int k = 0; k < n; ++k) s[(step + k) % n]->assign(~s[(step + k) % n]->read());
        co_await kernel::wait_for(1 * kernel::ns);
      }
    }
    void watch() { t->note(std::string("watch ") + to_char(s[0]->read())); }
  };
  // Every kind of cycle five times.
  const auto r = run_both(
      *this, [this] { kernel::make_unit<unit>(this, *top); }, 5 * n * kernel::ns);
  EXPECT_EQ(r.log[1], r.log[0]);
  expect_same_counts(r.stats[1], r.stats[0]);
  // Records of some kinds were made and taken, but not of all (4 repeats of n kinds).
  EXPECT_GT(r.stats[1].replayed_cycles, 0u);
  EXPECT_LT(r.stats[1].replayed_cycles, 4u * n);
}

// Random networks: a clock, inputs that repeat a short pattern with deviations, and a chain
// of processes on random earlier signals with random wake kinds (some re-scheduling their
// output), a watcher that starts waiting late. Replay on and off give the same run.
struct random_network {
  static constexpr int inputs = 4, nodes = 8;
  KernelTest* t;
  std::uint32_t x;
  kernel::signal<std_ulogic> clk;
  std::vector<std::unique_ptr<kernel::signal<std_ulogic>>> in, node;
  std::vector<std::vector<kernel::signal<std_ulogic>*>> reads;

  std::uint32_t next() { return x = x * 1103515245u + 12345u, x >> 16; }
  random_network(KernelTest* test, kernel::instance& inst, std::uint32_t seed)
      : t(test), x(seed), clk(inst, "clk", '0'_sl) {
    using bit = kernel::signal<std_ulogic>;
    for (int k = 0; k < inputs; ++k) in.push_back(std::make_unique<bit>(inst, name("in", k), '0'_sl));
    for (int j = 0; j < nodes; ++j) node.push_back(std::make_unique<bit>(inst, name("n", j), '0'_sl));
    kernel::add_thread(inst, "clock", clock());
    kernel::add_thread(inst, "source", source());
    reads.resize(nodes);
    for (int j = 0; j < nodes; ++j) {
      std::vector<kernel::signal<std_ulogic>*> pool{&clk};
      for (auto& s : in) pool.push_back(s.get());
      for (int e = 0; e < j; ++e) pool.push_back(node[e].get());
      for (int r = 0; r < 2 + static_cast<int>(next() % 2); ++r) {
        kernel::signal<std_ulogic>* s = pool[next() % pool.size()];
        if (std::find(reads[j].begin(), reads[j].end(), s) == reads[j].end()) reads[j].push_back(s);
      }
      bodies[j] = {this, j};
      kernel::method_process& p = kernel::add_method<&body::run>(&bodies[j], inst, name("p", j));
      for (auto* s : reads[j]) p.sensitive_to(*s);
      node[j]->declare_driver(p);
      bool held = false;
      for (auto* s : reads[j]) {
        const std::uint32_t kind = next() % 3;
        if (s == &clk && kind == 2) {
          p.wake_on(*s, kernel::wake::rising);
        } else if (kind == 1) {
          p.wake_on(*s, kernel::wake::held);
          held = true;
        }
      }
      if (held && next() % 2 == 0) p.reschedules(*node[j]);
    }
    kernel::add_thread(inst, "watch", watch(next() % nodes));
  }
  static std::string name(const char* stem, int k) {
    std::string n = stem;
    n += std::to_string(k);
    return n;
  }
  kernel::task clock() {
    for (;;) {
      clk.assign(~clk.read());
      co_await kernel::wait_for(2 * kernel::ns);
    }
  }
  kernel::task source() {
    for (int step = 0;; ++step) {
      const std::uint32_t usual[] = {0b1010u, 0b0110u, 0b1111u, 0b1111u};
      const std::uint32_t pattern = next() % 8 == 0 ? next() : usual[step % 4];
      for (int k = 0; k < inputs; ++k) in[k]->assign(((pattern >> k) & 1) != 0 ? '1'_sl : '0'_sl);
      co_await kernel::wait_for(1 * kernel::ns);
    }
  }
  kernel::task watch(int j) {
    co_await kernel::wait_for(150 * kernel::ns);
    for (;;) {
      co_await kernel::wait_on(*node[j]);
      t->note(name("watch n", j) + "=" + to_char(node[j]->read()));
    }
  }
  // The process of node j: the parity of what it reads, and a log line of what it saw.
  struct body {
    random_network* net;
    int j;
    void run() const;
  };
  body bodies[nodes];
};

void random_network::body::run() const {
  std_ulogic v = '0'_sl;
  std::string seen = name("p", j);
  for (auto* s : net->reads[j]) {
    v = v ^ to_x01(s->read());
    seen += to_char(s->read());
    if (s->active()) seen += '*';
  }
  net->t->note(seen);
  net->node[j]->assign(v);
}

TEST_F(KernelTest, RandomNetworksRunAsTheWalkedOnes) {
  std::uint64_t replayed = 0;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    const auto r = run_both(
        *this, [this, seed] { kernel::make_unit<random_network>(this, *top, seed); }, 300 * kernel::ns);
    EXPECT_EQ(r.log[1], r.log[0]) << "seed " << seed;
    expect_same_counts(r.stats[1], r.stats[0]);
    replayed += r.stats[1].replayed_cycles;
  }
  EXPECT_GT(replayed, 1000u);
}

// Cycles that do not repeat for a long stretch, then do: after a pause their records are
// made and taken again.
TEST_F(KernelTest, CyclesThatStartRepeatingLateAreTakenFromRecords) {
  struct unit {
    std::array<kernel::signal<std_ulogic>, 8> s;
    int calls = 0;
    explicit unit(kernel::instance& inst) {
      for (std::size_t k = 0; k < s.size(); ++k) {
        std::string name = "s";
        name += std::to_string(k);
        s[k].declare(inst, name, '0'_sl);
      }
      kernel::add_thread(inst, "driver", driver());
      kernel::method_process& watch = kernel::add_method<&unit::watch>(this, inst, "watch", s[0]);
      for (std::size_t k = 1; k < s.size(); ++k) watch.sensitive_to(s[k]);
    }
    kernel::task driver() {
      std::uint32_t x = 1;
      for (int step = 0;; ++step) {
        // s0 always changes; for 10 000 steps the others change at random, then only s1.
        x = x * 1103515245u + 12345u;
        const std::uint32_t others = step < 10000 ? (x >> 16) : 1u;
        s[0].assign(~s[0].read());
        for (std::size_t k = 1; k < s.size(); ++k) {
          if (((others >> (k - 1)) & 1) != 0) s[k].assign(~s[k].read());
        }
        co_await kernel::wait_for(1 * kernel::ns);
      }
    }
    void watch() { ++calls; }
  };
  int calls[2];
  std::uint64_t replayed_then = 0, replayed = 0;
  for (const bool replay : {false, true}) {
    restart(*this, replay);
    auto& u = kernel::make_unit<unit>(*top);
    run_until(9999 * kernel::ns);
    replayed_then = kernel::stats().replayed_cycles;
    run_until(30000 * kernel::ns);
    calls[replay] = u.calls;
    replayed = kernel::stats().replayed_cycles;
  }
  EXPECT_EQ(calls[1], calls[0]);
  EXPECT_LT(replayed_then, 1000u);              // a few chance repeats at most
  EXPECT_GT(replayed - replayed_then, 10000u);  // most of the last 20 000
}

// reset() turns replay back on: a design that switched it off does not leave it off.
TEST_F(KernelTest, ResetTurnsCycleReplayBackOn) {
  run_design(*this, false);
  kernel::reset();
  top = &kernel::create_root("top", "top");
  kernel::make_unit<replay_design>(this, *top);
  run_until(200 * kernel::ns);
  EXPECT_GT(kernel::stats().replayed_cycles, 0u);
}

}  // namespace
