// Shared fixture of the kernel tests: a fresh kernel with a top instance per test, and a log
// of what the processes saw.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixed_pt/fixed_pt_types.hpp"
#include "kernel/kernel.hpp"

using namespace std_logic_1164;

class KernelTest : public ::testing::Test {
protected:
  void SetUp() override {
    kernel::reset();
    top = &kernel::create_root("top", "top");
  }
  void TearDown() override { kernel::reset(); }

public:
  // "<what>@<time>+<delta>" at the current cycle.
  void note(const std::string& what) {
    log.push_back(what + "@" + kernel::time_image(kernel::now()) + "+" + std::to_string(kernel::delta()));
  }
  kernel::run_end run_until(kernel::time_fs t) {
    kernel::run_limits l;
    l.stop_time = t;
    return kernel::run(l);
  }

  kernel::instance* top = nullptr;
  std::vector<std::string> log;
};

// The counts of two runs that must be indistinguishable (cycles taken from records aside).
inline void expect_same_counts(const kernel::statistics& got, const kernel::statistics& want) {
  EXPECT_EQ(got.process_runs, want.process_runs);
  EXPECT_EQ(got.signal_updates, want.signal_updates);
  EXPECT_EQ(got.events, want.events);
  EXPECT_EQ(got.delta_cycles, want.delta_cycles);
  EXPECT_EQ(got.cycles, want.cycles);
}

// A clock: toggles clk every half period, the first rising edge in delta 1 of time 0.
struct clock_gen {
  kernel::signal<std_ulogic> clk;
  kernel::time_fs half;
  clock_gen(kernel::instance& inst, kernel::time_fs period) : clk(inst, "clk", '0'_sl), half(period / 2) {
    kernel::add_thread(inst, "clk_gen", body());
  }
  kernel::task body() {
    for (;;) {
      clk.assign(~clk.read());
      co_await kernel::wait_for(half);
    }
  }
};
