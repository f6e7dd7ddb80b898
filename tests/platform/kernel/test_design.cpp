// Small designs for the command-line tests, chosen by the environment variable
// KERNEL_TEST_DESIGN (the platform's options are the only ones on the command line).
//   clock      a 10 ns clock, forever
//   quiet      one process that runs at time 0 and waits forever
//   report     the clock and a report of severity $REPORT_SEVERITY (default error) at 40 ns
//   oscillate  at 60 ns two processes start toggling each other with no delay
//   bound      a bound check failure at 30 ns
//   copy       copies in.dat to out.dat record by record, one per clock edge
// Elaboration prints "elaborated" on stdout.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "kernel/kernel.hpp"

using std_logic_1164::std_ulogic;
using namespace std_logic_1164;

namespace {

struct clock_unit {
  kernel::signal<std_ulogic> clk;
  explicit clock_unit(kernel::instance& inst) : clk(inst, "clk", '0'_sl) {
    kernel::add_thread(inst, "clk_gen", clk_gen());
  }
  kernel::task clk_gen() {
    for (;;) {
      clk.assign(~clk.read());
      co_await kernel::wait_for(5 * kernel::ns);
    }
  }
};

struct quiet_unit {
  explicit quiet_unit(kernel::instance& inst) { kernel::add_thread(inst, "idle", idle()); }
  kernel::task idle() { co_await kernel::wait_forever(); }
};

report::severity severity_from_env() {
  const char* s = std::getenv("REPORT_SEVERITY");
  const std::string_view v = s ? s : "error";
  if (v == "note") return report::severity::note;
  if (v == "warning") return report::severity::warning;
  if (v == "failure") return report::severity::failure;
  return report::severity::error;
}

struct report_unit {
  report::severity sev;
  explicit report_unit(kernel::instance& inst) : sev(severity_from_env()) {
    kernel::add_thread(inst, "reporter", reporter());
  }
  kernel::task reporter() {
    co_await kernel::wait_for(40 * kernel::ns);
    report::assertion("test_unit", 12, 3, sev, "boom");
    co_await kernel::wait_forever();
  }
};

struct oscillator_unit {
  kernel::signal<std_ulogic> a, b;
  explicit oscillator_unit(kernel::instance& inst) : a(inst, "a", '0'_sl), b(inst, "b", '0'_sl) {
    kernel::add_thread(inst, "starter", starter());
    kernel::add_method<&oscillator_unit::follow>(this, inst, "follow", a);
  }
  kernel::task starter() {
    co_await kernel::wait_for(60 * kernel::ns);
    a.assign('1'_sl);
    for (;;) {
      co_await kernel::wait_on(b);
      a.assign(~a.read());
    }
  }
  void follow() { b.assign(a.read()); }
};

struct bound_unit {
  explicit bound_unit(kernel::instance& inst) { kernel::add_thread(inst, "checker", checker()); }
  kernel::task checker() {
    co_await kernel::wait_for(30 * kernel::ns);
    report::bound_check_failure("../../../src/test_unit", 42);
  }
};

struct copy_unit {
  kernel::signal<std_ulogic>& clk;
  kernel::int_file in, out;
  copy_unit(kernel::instance& inst, kernel::signal<std_ulogic>& c) : clk(c) {
    in.open("in.dat", kernel::file_mode::read);
    out.open("out.dat", kernel::file_mode::write);
    kernel::add_method<&copy_unit::on_clock>(this, inst, "copier", clk);
  }
  void on_clock() {
    if (!rising_edge(clk) || in.end_of_file()) return;
    out.write(in.read());
  }
};

}  // namespace

std::string_view design_name() { return "kernel_test_design"; }

void elaborate_design() {
  const char* which_env = std::getenv("KERNEL_TEST_DESIGN");
  const std::string_view which = which_env ? which_env : "clock";
  kernel::instance& top = kernel::create_root("test_top", "test_top");
  std::puts("elaborated");
  if (which == "quiet") {
    kernel::make_unit<quiet_unit>(top);
  } else if (which == "report") {
    kernel::make_unit<clock_unit>(top);
    kernel::make_unit<report_unit>(top);
  } else if (which == "oscillate") {
    kernel::make_unit<oscillator_unit>(top);
  } else if (which == "bound") {
    kernel::make_unit<bound_unit>(top);
  } else if (which == "copy") {
    auto& c = kernel::make_unit<clock_unit>(top);
    kernel::make_unit<copy_unit>(top.add_child("copier", "copy_unit"), c.clk);
  } else {
    kernel::make_unit<clock_unit>(top);
  }
}
