// Signal and process traces: the exact lines of a small design in-process, and known events
// of the testbench's timeline printed by the binary.
#include "kernel/trace.hpp"

#include <cstdio>
#include <cstdlib>

#include "fixed_pt/fixed_pt_types.hpp"
#include "kernel/kernel.hpp"
#include "observe_support.hpp"

namespace {

using namespace std_logic_1164;
using observe_test::has_line;
using observe_test::lines_starting;

// Checks the trace text at two levels. A four-signal design runs inside the test process with its
// trace captured in memory and compared whole, while the testbench binary runs separately and is
// searched for known lines. Here stim drives the signals and follow wakes on s, so one short run
// yields start-up runs, a timed wake, value events and a run caused by an event. The in-process
// runs share the global kernel state, so traced_run resets it before and after.
struct traced_unit {
  kernel::signal<std_ulogic> s;
  kernel::signal<logic_array> v;
  kernel::signal<double> r;
  kernel::signal<fixed_pt::sfixed_array_t> m;
  explicit traced_unit(kernel::instance& inst)
      : s(inst, "s", '0'_sl),
        v(inst, "v", logic_array(1, direction::downto, 0)),
        r(inst, "r", 0.0),
        m(inst, "m", fixed_pt::sfixed_array_t(0, direction::to, 1, 0, direction::downto, -1, '0'_sl)) {
    kernel::add_thread(inst, "stim", stim());
    // Sensitive to s alone, so it runs at start-up and again in the delta where s changes, 2ns+1;
    // the event on v at 0ms+1 does not wake it.
    kernel::add_method<&traced_unit::follow>(this, inst, "follow", s);
  }
  kernel::task stim() {
    v.assign(logic_array::from_string("0Z"));
    co_await kernel::wait_for(2 * kernel::ns);
    s.assign('1'_sl);
    r.assign(0.25);
    // The signal is assigned as a whole: copy the current value, replace row 0 and write it back.
    // Row 1 keeps its zeros, giving one event, ("1X", "00").
    fixed_pt::sfixed_array_t next = m.read();
    next.row(0) = fixed_pt::sfixed_t(logic_array::from_string("1X", 0, direction::downto));
    m.assign(next);
    // With both processes waiting and no clock, nothing remains scheduled, which lets the run
    // without a stop time return.
    co_await kernel::wait_forever();
  }
  void follow() {}
};

// Runs the small design under a tracer writing into memory.
std::string traced_run(bool signals, bool processes) {
  kernel::reset();
  kernel::make_unit<traced_unit>(kernel::create_root("top", "top"));
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  {
    // The inner scope destroys the tracer while its stream is still open, after it has been
    // detached from the kernel.
    kernel::tracer t(out, signals, processes);
    kernel::set_observer(&t);
    kernel::run();
    kernel::set_observer(nullptr);
  }
  // Closing the stream brings buffer and size up to date, so they are read only afterwards; the
  // buffer then belongs to the caller and must be freed.
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  kernel::reset();
  return text;
}

TEST(Tracer, LinesCarryTimeDeltaPathAndValue) {
  const struct {
    const char* name;
    bool signals, processes;
    std::string expected;
  } cases[] = {
      {"both", true, true,
       "@0ms+0 run /top:stim\n"
       "@0ms+0 run /top:follow\n"
       "@0ms+1 /top:v = \"0Z\"\n"
       "@2ns+0 run /top:stim\n"
       "@2ns+1 /top:s = '1'\n"
       "@2ns+1 /top:r = 0.25\n"
       "@2ns+1 /top:m = (\"1X\", \"00\")\n"
       "@2ns+1 run /top:follow\n"},
      {"signals", true, false,
       "@0ms+1 /top:v = \"0Z\"\n"
       "@2ns+1 /top:s = '1'\n"
       "@2ns+1 /top:r = 0.25\n"
       "@2ns+1 /top:m = (\"1X\", \"00\")\n"},
      {"processes", false, true,
       "@0ms+0 run /top:stim\n"
       "@0ms+0 run /top:follow\n"
       "@2ns+0 run /top:stim\n"
       "@2ns+1 run /top:follow\n"},
  };
  // The single-flag cases are the "both" text with the other kind of line removed: filtering
  // leaves times and delta numbers alone.
  for (const auto& c : cases) EXPECT_EQ(traced_run(c.signals, c.processes), c.expected) << c.name;
}

TEST(TestbenchTrace, SignalEventsOfTheTimeline) {
  // 1000 is binary 1111101000, padded to 16 bits in x_in, and 1000/32768 = 0.030517578125 in xi
  // one delta later.
  const observe_test::tb_run run({1000}, {"--trace-signals", "--stop-time=60ns"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.err;
  const std::string& out = run.result.out;
  for (const char* line : {
           "@0ms+1 /tb_fir_parallel:clk = '1'",
           "@5ns+1 /tb_fir_parallel:clk = '0'",
           "@40ns+1 /tb_fir_parallel:clk = '1'",
           "@40ns+1 /tb_fir_parallel:srst = '0'",  // the same delta as edge 40
           "@60ns+1 /tb_fir_parallel:clk = '1'",
           "@60ns+1 /tb_fir_parallel:x_in = \"0000001111101000\"",  // record 0, 1000, with edge 60
           "@60ns+1 /tb_fir_parallel:in_valid = '1'",
           "@60ns+2 /tb_fir_parallel:xi = 0.030517578125",
       })
    EXPECT_TRUE(has_line(out, line)) << line;
  // Deltas at 60 ns still run, but the clock's next fall at 65 ns lies beyond the limit.
  EXPECT_TRUE(lines_starting(out, "@65ns").empty());  // the stop time
  for (const std::string& l : e2e::split_lines(out)) EXPECT_EQ(l.find(" run "), std::string::npos) << l;
}

TEST(TestbenchTrace, ProcessRunsOfTheTimeline) {
  const observe_test::tb_run run({1000}, {"--trace-processes", "--stop-time=60ns"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.err;
  const std::vector<std::string> init = lines_starting(run.result.out, "@0ms+0 ");
  // Guards the begin() + 5 below.
  ASSERT_GE(init.size(), 5u);
  const std::vector<std::string> first(init.begin(), init.begin() + 5);
  EXPECT_EQ(first,
            (std::vector<std::string>{"@0ms+0 run /tb_fir_parallel:xi_monitor",
                                      "@0ms+0 run /tb_fir_parallel:yo_monitor", "@0ms+0 run /tb_fir_parallel:tb_clk",
                                      "@0ms+0 run /tb_fir_parallel:tb", "@0ms+0 run /tb_fir_parallel:tb_fo"}));
  EXPECT_EQ(init.back(), "@0ms+0 run /tb_fir_parallel/uut_fir_parallel/uut_last_stage:proc_out_reg");
  EXPECT_TRUE(has_line(run.result.out, "@60ns+0 run /tb_fir_parallel:tb"));
  // tb wakes by time in delta 0, tb_fo one delta later.
  EXPECT_TRUE(has_line(run.result.out, "@60ns+1 run /tb_fir_parallel:tb_fo"));
  for (const std::string& l : e2e::split_lines(run.result.out)) EXPECT_EQ(l.find(" = "), std::string::npos) << l;
}

TEST(TestbenchTrace, ADumpAlongsideLeavesTheTraceUnchanged) {
  const std::vector<std::string> args{"--trace-signals", "--trace-processes", "--stop-time=100ns"};
  std::vector<std::string> with_dump = args;
  with_dump.push_back("--vcd=wave.vcd");
  const observe_test::tb_run plain({1, 2, 3}, args);
  const observe_test::tb_run dumped({1, 2, 3}, with_dump);
  ASSERT_EQ(dumped.result.exit_status, 0) << dumped.result.err;
  // Without this, two empty traces would compare equal.
  EXPECT_FALSE(plain.result.out.empty());
  EXPECT_EQ(dumped.result.out, plain.result.out);
  const observe_test::vcd_file vcd = observe_test::parse_vcd(dumped.file("wave.vcd"));
  EXPECT_TRUE(vcd.errors.empty());
  // The clock rises at multiples of 10 ns, so a 1 here shows the dump includes the stop time
  // itself.
  EXPECT_EQ(vcd.value_at("tb_fir_parallel.clk", 100 * kernel::ns), "1");
}

}  // namespace
