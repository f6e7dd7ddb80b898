// Signals of every value type, edges, ports bound by reference, force, and the instance tree.
#include "kernel_test_support.hpp"

namespace {

using fixed_pt::sfixed_array_t;
using fixed_pt::sfixed_t;

// Assigns `to` at 10 ns to a signal starting at `from`, and records what a process
// sensitive to it saw.
template <class T>
struct one_change {
  kernel::signal<T> s;
  T to;
  int runs = 0;
  bool saw_event = false;
  bool saw_rising = false, saw_falling = false;
  one_change(kernel::instance& inst, const T& from, const T& target) : s(inst, "s", from), to(target) {
    kernel::add_thread(inst, "driver", driver());
    // The method process runs once at the start of simulation and again on an event of s, so runs
    // is 1 when the assignment changed nothing and 2 when it made an event.
    kernel::add_method<&one_change::watch>(this, inst, "watch", s);
  }
  kernel::task driver() {
    co_await kernel::wait_for(10 * kernel::ns);
    // The driver finishes after this single assignment, which lets kernel::run() end by itself;
    // nothing else in the unit wakes the kernel.
    s.assign(to);
  }
  void watch() {
    ++runs;
    // The flags accumulate because event() holds just for the current cycle, while the tests look
    // at the unit after the run has ended.
    saw_event = saw_event || s.event();
    // The edge functions are called for std_ulogic alone; for the vector, fixed-point and real
    // instantiations this branch is discarded at compile time.
    if constexpr (std::is_same_v<T, std_ulogic>) {
      saw_rising = saw_rising || rising_edge(s);
      saw_falling = saw_falling || falling_edge(s);
    }
  }
};

struct edge_case {
  char from, to;
  bool rising, falling;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter as, say, 0->H
// instead of raw bytes.
void PrintTo(const edge_case& c, std::ostream* os) { *os << c.from << "->" << c.to; }

class EdgeTest : public KernelTest, public ::testing::WithParamInterface<edge_case> {};

TEST_P(EdgeTest, EdgesReadBothValuesThroughToX01) {
  const edge_case c = GetParam();
  std_ulogic from{}, to{};
  // Both characters must convert before a signal is built from them; ASSERT leaves the test body
  // at once if either fails.
  ASSERT_TRUE(from_char(c.from, from) && from_char(c.to, to));
  auto& u = kernel::make_unit<one_change<std_ulogic>>(*top, from, to);
  kernel::run();
  EXPECT_EQ(u.saw_rising, c.rising) << c.from << "->" << c.to;
  EXPECT_EQ(u.saw_falling, c.falling) << c.from << "->" << c.to;
  // An event does not need an edge: 0->Z changes the value and gives a second run, yet neither
  // edge flag is set. 1->1 leaves just the initial run.
  EXPECT_EQ(u.runs, c.from == c.to ? 1 : 2);
}

// Weak levels count as their strong ones, so L->H rises as 0->1 does. U, X and Z all read as X,
// and a change from or to X is no edge, hence the rows with two false flags.
INSTANTIATE_TEST_SUITE_P(Values, EdgeTest,
                         ::testing::Values(edge_case{'0', '1', true, false}, edge_case{'L', '1', true, false},
                                           edge_case{'0', 'H', true, false}, edge_case{'L', 'H', true, false},
                                           edge_case{'U', '1', false, false}, edge_case{'X', '1', false, false},
                                           edge_case{'Z', '1', false, false}, edge_case{'0', 'Z', false, false},
                                           edge_case{'1', '0', false, true}, edge_case{'H', 'L', false, true},
                                           edge_case{'1', 'U', false, false}, edge_case{'1', '1', false, false}));

TEST_F(KernelTest, EdgeIsVisibleOnlyInTheCycleOfTheEvent) {
  struct unit {
    kernel::signal<std_ulogic>& clk;
    std::vector<std::uint64_t> edge_deltas;
    unit(kernel::instance& inst, kernel::signal<std_ulogic>& c) : clk(c) { kernel::add_thread(inst, "poll", poll()); }
    kernel::task poll() {
      // Look at the edge in every delta of time 0 up to delta 3.
      for (int d = 0; d < 4; ++d) {
        if (rising_edge(clk)) edge_deltas.push_back(kernel::delta());
        // A zero wait resumes in the next delta of the same time, so the loop samples deltas 0, 1,
        // 2 and 3 in turn.
        co_await kernel::wait_for(0);
      }
    }
  };
  auto& c = kernel::make_unit<clock_gen>(*top, 10 * kernel::ns);
  auto& u = kernel::make_unit<unit>(*top, c.clk);
  // The clock loops without end, so the run needs a stop time; stopping at 0 still completes the
  // deltas of time 0.
  run_until(0);
  // The clock assigns '1' in delta 0, the signal takes it in delta 1, and by delta 2 the event is
  // over, although clk still reads '1'.
  EXPECT_EQ(u.edge_deltas, (std::vector<std::uint64_t>{1}));
}

TEST_F(KernelTest, VectorSignalHasOneEventForAnyElementChange) {
  const auto from = logic_array::from_string("0000000U");
  // U and X both read as X for edges, but an event compares the element values themselves, so this
  // single differing element is enough.
  auto& u = kernel::make_unit<one_change<logic_array>>(*top, from, logic_array::from_string("0000000X"));
  kernel::run();
  EXPECT_TRUE(u.saw_event);
  EXPECT_EQ(u.s.read().image(), "0000000X");
  EXPECT_EQ(u.s.last_value().image(), "0000000U");
}

TEST_F(KernelTest, VectorSignalWithEqualElementsHasNoEvent) {
  // 100 elements: the heap-stored form.
  const auto v = logic_array::downto(99, 0, '1'_sl);
  // The driver still assigns at 10 ns; since the value assigned equals the one held, watch is not
  // woken and keeps its single initial run.
  auto& u = kernel::make_unit<one_change<logic_array>>(*top, v, v);
  kernel::run();
  EXPECT_FALSE(u.saw_event);
  EXPECT_EQ(u.runs, 1);
}

TEST_F(KernelTest, LongVectorSignalSeesAChangeOfItsLastElement) {
  auto from = logic_array::downto(99, 0, '0'_sl);
  auto to = from;
  // Index 99 is the left bound of (99 downto 0). The other 99 elements stay equal, so a comparison
  // that covered just part of the heap storage could miss this change.
  to.set(99, '1'_sl);
  auto& u = kernel::make_unit<one_change<logic_array>>(*top, from, to);
  kernel::run();
  EXPECT_TRUE(u.saw_event);
  EXPECT_EQ(u.s.read().get(99), '1'_sl);
}

TEST_F(KernelTest, ArrayAssignmentTakesElementsFromTheLeftAndKeepsTheSignalsBounds) {
  // (3 downto 0) assigned a value (0 to 3).
  auto& u = kernel::make_unit<one_change<logic_array>>(*top, logic_array::downto(3, 0, '0'_sl),
                                                       logic_array::from_string("01XU", 0, direction::to));
  kernel::run();
  EXPECT_EQ(u.s.read().image(), "01XU");
  EXPECT_TRUE(u.s.read().descending());
  EXPECT_EQ(u.s.read().left(), 3);
  EXPECT_EQ(u.s.read().get(3), '0'_sl);
}

TEST_F(KernelTest, FixedPointSignalsOfOneAndTwoDimensions) {
  const sfixed_t zero(0, direction::downto, -15, '0'_sl);
  sfixed_t half = zero;
  // Bit -1 weighs 2^-1, so this is 0.5 with the sign bit at index 0 left clear.
  half.set(-1, '1'_sl);
  auto& x = kernel::make_unit<one_change<sfixed_t>>(*top, zero, half);

  const sfixed_array_t coeffs(0, direction::to, 32, 1, direction::downto, -15, '0'_sl);
  sfixed_array_t changed = coeffs;
  // row() gives access to the array's own storage, so this changes one element of 33 rows by 17
  // bits, in a middle row; the two-dimensional signal must see it as an event of the whole.
  changed.row(16).set(-3, '1'_sl);
  // Each one_change creates a signal "s" and processes "driver" and "watch", so separate child
  // instances give them distinct paths such as /top:s and /top/sub:s.
  kernel::instance& sub = top->add_child("sub", "sub");
  auto& h = kernel::make_unit<one_change<sfixed_array_t>>(sub, coeffs, changed);
  kernel::instance& sub2 = top->add_child("sub2", "sub2");
  auto& same = kernel::make_unit<one_change<sfixed_array_t>>(sub2, coeffs, coeffs);
  kernel::run();
  EXPECT_TRUE(x.saw_event);
  EXPECT_EQ(x.s.read(), half);
  EXPECT_TRUE(h.saw_event);
  EXPECT_EQ(h.s.read(), changed);
  EXPECT_EQ(h.s.last_value(), coeffs);
  EXPECT_FALSE(same.saw_event);
}

TEST_F(KernelTest, RealSignal) {
  auto& u = kernel::make_unit<one_change<double>>(*top, 0.0, 0.5);
  auto& v = kernel::make_unit<one_change<double>>(top->add_child("v", "v"), 0.25, 0.25);
  kernel::run();
  EXPECT_TRUE(u.saw_event);
  EXPECT_EQ(u.s.read(), 0.5);
  EXPECT_EQ(u.s.image(), "0.5");
  EXPECT_FALSE(v.saw_event);
}

// A signal whose last value is dropped updates and has its events as before, inline (at
// most 64 elements) and heap-stored alike.
TEST_F(KernelTest, SignalWithoutLastValueUpdatesAsBefore) {
  const std::pair<logic_array, logic_array> cases[] = {
      {logic_array::from_string("0000000U"), logic_array::from_string("0000000X")},
      {logic_array::downto(99, 0, '0'_sl), logic_array::downto(99, 0, '1'_sl)},
  };
  for (const auto& [from, to] : cases) {
    // Each pass starts from an empty kernel, and reset() is followed by a new root because top has
    // to point into the new tree before a unit is built on it.
    kernel::reset();
    top = &kernel::create_root("top", "top");
    auto& u = kernel::make_unit<one_change<logic_array>>(*top, from, to);
    // This has to come before kernel::run(), since dropping the last value after elaboration ends
    // the program.
    u.s.drop_last_value();
    kernel::run();
    EXPECT_TRUE(u.saw_event);
    EXPECT_EQ(u.s.read(), to);
    // One initial run and one for the event, the same count as for a signal that keeps its last
    // value.
    EXPECT_EQ(u.runs, 2);
  }
}

// Values given as codes and as arrays, binary or not, follow each other: every update is an
// event exactly when the value changes, and the code is readable exactly while the value is
// all '0' and '1' (with and without a kept last value).
TEST_F(KernelTest, CodesAndOtherValuesFollowEachOther) {
  struct unit {
    kernel::signal<logic_array> s;
    std::vector<std::string> seen;
    explicit unit(kernel::instance& inst) : s(inst, "s", logic_array::from_string("0101")) {
      kernel::add_thread(inst, "driver", driver());
      kernel::add_method<&unit::watch>(this, inst, "watch", s);
    }
    kernel::task driver() {
      // Assigned in the first delta with the value already held, so watch's initial run is the
      // only entry for 0101.
      s.assign_code(0b0101);  // the value held: no event
      co_await kernel::wait_for(1 * kernel::ns);
      s.assign_code(0b0011);
      co_await kernel::wait_for(1 * kernel::ns);
      // The U makes the code unreadable; the next assign_code must then replace a value that has
      // no code and still be seen as a change.
      s.assign(logic_array::from_string("00U1"));
      co_await kernel::wait_for(1 * kernel::ns);
      s.assign_code(0b0001);
      co_await kernel::wait_for(1 * kernel::ns);
      s.assign(logic_array::from_string("0001"));  // the same value as an array: no event
      co_await kernel::wait_for(1 * kernel::ns);
      s.assign(logic_array::from_string("1000"));
      co_await kernel::wait_for(1 * kernel::ns);
      s.assign_code(0b1000);  // no event
      co_await kernel::wait_for(1 * kernel::ns);
      // H reads as 1 for an edge but is a different element value from '1'. Going from 1000 to
      // 100H and on to 1001 therefore makes two events, and no code is readable in between.
      s.assign(logic_array::from_string("100H"));  // not '0' and '1' only
      co_await kernel::wait_for(1 * kernel::ns);
      s.assign_code(0b1001);
      co_await kernel::wait_forever();
    }
    void watch() {
      std::uint64_t code = 0;
      // The code is used only when read_code reports success; otherwise the entry holds the bare
      // image, as in "00U1".
      const bool binary = s.read_code(code);
      seen.push_back(s.read().image() + (binary ? " code " + std::to_string(code) : ""));
    }
  };
  for (const bool keep_last : {true, false}) {
    kernel::reset();
    top = &kernel::create_root("top", "top");
    auto& u = kernel::make_unit<unit>(*top);
    if (!keep_last) u.s.drop_last_value();
    kernel::run();
    // The leftmost element is the most significant bit: 1000 gives code 8 and 0011 gives 3.
    const std::vector<std::string> expected = {"0101 code 5", "0011 code 3", "00U1",       "0001 code 1",
                                               "1000 code 8", "100H",        "1001 code 9"};
    EXPECT_EQ(u.seen, expected) << "keep_last " << keep_last;
    // Nine assignments of which three repeat the held value leave six events; with the initial run
    // of watch that makes the seven entries above.
    EXPECT_EQ(kernel::stats().events, 6u);
  }
}

using KernelDeathTest = KernelTest;

TEST_F(KernelDeathTest, LastValueOfASignalThatDroppedItIsFatal) {
  kernel::signal<logic_array> s(*top, "v", logic_array::downto(3, 0, '0'_sl));
  s.drop_last_value();
  // EXPECT_EXIT runs the statement in a child process, so the exit with code 1 does not end this
  // test and the parent can go on using the kernel.
  EXPECT_EXIT(s.last_value(), ::testing::ExitedWithCode(1), "^program:error: signal /top:v keeps no last value\n$");
  // Running the kernel, even with no process in it, ends elaboration; the signal created after
  // this can no longer drop its last value.
  kernel::run();
  kernel::signal<logic_array> late(*top, "late", logic_array::downto(3, 0, '0'_sl));
  EXPECT_EXIT(late.drop_last_value(), ::testing::ExitedWithCode(1),
              "signal /top:late dropped its last value after elaboration\n$");
}

TEST_F(KernelDeathTest, ArrayAssignmentOfAnotherLengthIsFatal) {
  kernel::signal<logic_array> s(*top, "v", logic_array::downto(3, 0, '0'_sl));
  // The bounds (4 downto 0) hold five elements against four. Only the length has to agree;
  // differing bounds or directions of equal length are accepted.
  EXPECT_EXIT(s.assign(logic_array::downto(4, 0, '0'_sl)), ::testing::ExitedWithCode(1),
              "^program:error: length mismatch in assignment to signal /top:v: 5 elements for 4\n$");
}

// An instantiating unit with a '0' signal and a unit whose out port is that signal.
struct parent_unit {
  kernel::signal<std_ulogic> out_valid;
  kernel::signal<sfixed_t> y;
  std::vector<std::string> seen;
  explicit parent_unit(kernel::instance& inst)
      : out_valid(inst, "out_valid", '0'_sl), y(inst, "y", sfixed_t(0, direction::downto, -3, '0'_sl)) {
    // Sensitive to both signals, but when they change in the same delta watch runs once, so seen
    // gets one entry for the pair.
    kernel::add_method<&parent_unit::watch>(this, inst, "watch", out_valid, y);
  }
  void watch() { seen.push_back(std::string(1, to_char(out_valid.read())) + " " + y.read().image()); }
};

struct child_unit {
  kernel::signal<std_ulogic>& out_valid;  // out ports: the actuals themselves
  kernel::signal<sfixed_t>& y_out;
  kernel::signal<std_ulogic> tied;  // an in port tied to a constant: a signal of its own
  child_unit(kernel::instance& inst, kernel::signal<std_ulogic>& v, kernel::signal<sfixed_t>& y)
      : out_valid(v), y_out(y), tied(inst, "tied", '1'_sl) {
    // force acts at once, outside any process and before the run: it replaces the '0' given by the
    // parent in the current, last and driving values alike. Watch's initial run thus already sees
    // U.
    out_valid.force('U'_sl);
    y_out.force_fill('U'_sl);
    kernel::add_thread(inst, "drive", drive());
  }
  kernel::task drive() {
    co_await kernel::wait_for(5 * kernel::ns);
    out_valid.assign('1'_sl);
    // tied reads '1', which fills all four bits and gives the image 1111. Both assignments fall in
    // the same delta.
    y_out.assign(sfixed_t(0, direction::downto, -3, tied.read()));
  }
};

TEST_F(KernelTest, PortsShareTheActualsSignalAndOutPortsStartUndefined) {
  auto& p = kernel::make_unit<parent_unit>(*top);
  // The child binds references to the parent's signals, so the parent has to be built first and
  // must outlive the child's use of them.
  auto& c = kernel::make_unit<child_unit>(top->add_child("uut", "child"), p.out_valid, p.y);
  EXPECT_EQ(p.out_valid.read(), 'U'_sl);
  EXPECT_EQ(p.out_valid.last_value(), 'U'_sl);
  EXPECT_EQ(p.out_valid.driving_value(), 'U'_sl);
  EXPECT_EQ(p.y.read().image(), "UUUU");
  kernel::run();
  // Two entries show that the forced values caused no extra event: one is the initial run, the
  // other the assignments at 5 ns.
  EXPECT_EQ(p.seen, (std::vector<std::string>{"U UUUU", "1 1111"}));
  // No process assigns tied, so it has no driver and keeps its initial value. For out_valid, the
  // driver is the assigning thread, not the constructor code that forced it.
  EXPECT_EQ(c.tied.driver(), nullptr);
  EXPECT_EQ(c.tied.read(), '1'_sl);
  ASSERT_NE(p.out_valid.driver(), nullptr);
  EXPECT_EQ(p.out_valid.driver()->name(), "drive");
}

TEST_F(KernelTest, InstanceTreeRecordsSignalsAndProcessesInCreationOrder) {
  struct unit {
    kernel::signal<std_ulogic> a, b;
    explicit unit(kernel::instance& inst) : a(inst, "a", '0'_sl), b(inst, "b", '0'_sl) {
      kernel::add_method<&unit::nothing>(this, inst, "proc_pipe_reg", a);
      kernel::add_method<&unit::nothing>(this, inst, "proc_out_reg", b);
    }
    void nothing() {}
  };
  kernel::instance& uut = top->add_child("uut_fir_parallel", "fir_parallel");
  // A generate level is an ordinary instance with an empty unit name, and its index is simply part
  // of the name that find_child has to match exactly.
  kernel::instance& gen = uut.add_child("gen_stages(5)", "");
  kernel::instance& stage = gen.add_child("uut_stages", "fir_stage");
  kernel::make_unit<unit>(stage);
  EXPECT_EQ(kernel::root(), top);
  EXPECT_EQ(stage.path(), "/top/uut_fir_parallel/gen_stages(5)/uut_stages");
  EXPECT_EQ(stage.parent(), &gen);
  EXPECT_EQ(uut.find_child("gen_stages(5)"), &gen);
  EXPECT_EQ(uut.find_child("gen_stages(6)"), nullptr);
  ASSERT_EQ(stage.signals().size(), 2u);
  // Instance names are joined by '/', and a signal or process follows after ':'. Signals and
  // processes are indexed in creation order, so [1] is b.
  EXPECT_EQ(stage.signals()[1]->path(), "/top/uut_fir_parallel/gen_stages(5)/uut_stages:b");
  ASSERT_EQ(stage.processes().size(), 2u);
  EXPECT_EQ(stage.processes()[0]->path(), "/top/uut_fir_parallel/gen_stages(5)/uut_stages:proc_pipe_reg");
  // Ids count from 0 in creation order, starting afresh with the kernel reset in SetUp. The tree
  // can be inspected without a run.
  EXPECT_EQ(stage.processes()[1]->id(), 1u);
  EXPECT_EQ(kernel::signals().size(), 2u);
  EXPECT_EQ(stage.unit(), "fir_stage");
}

}  // namespace
