// The simulation kernel: time, signals, processes, the simulation cycle, typed binary files,
// the instance tree and the command line.
//
// A design is elaborated by the function elaborate_design() (declared below, defined by each
// design binary), which main() calls once after decoding the command line. A design unit is a
// class whose members are its signals and whose member functions are its processes:
//
//   struct counter {
//     kernel::instance& inst;
//     kernel::signal<std_ulogic>& clk;                 // in port: the actual's signal itself
//     kernel::signal<numeric_std::unsigned_> count;    // own signal
//     counter(kernel::instance& i, kernel::signal<std_ulogic>& c)
//         : inst(i), clk(c), count(i, "count", numeric_std::unsigned_(7, direction::downto, 0, '0'_sl)) {
//       kernel::add_method<&counter::proc_count>(this, inst, "proc_count", clk);
//       kernel::add_thread(inst, "stim", stim());
//     }
//     void proc_count() { if (rising_edge(clk)) count.assign(...); }
//     kernel::task stim() {
//       co_await kernel::wait_for(40 * kernel::ns);
//       co_await kernel::wait_until([this] { return rising_edge(clk); }, clk);
//       co_await kernel::wait_forever();
//     }
//   };
//
//   void elaborate_design() {
//     kernel::instance& top = kernel::create_root("tb", "tb");
//     auto& tb = kernel::make_unit<testbench>(top);            // lives for the whole run
//     kernel::instance& sub = top.add_child("uut", "counter");
//     kernel::make_unit<counter>(sub, tb.clk);
//   }
//
// Rules the kernel keeps:
//  - Every process runs once at initialisation (time 0), in registration order.
//  - assign() takes effect one delta cycle later; an event only when the value changes.
//  - A port is bound by reference (signal<T>& to the actual); a port tied to a constant or
//    left open gets a signal of its own with no driver; force()/force_fill() set the value,
//    last value and driving value at elaboration (out ports start as 'U').
//  - Each signal has at most one driving process (checked); no resolution of several drivers.
//  - Packages initialise themselves once through their own init() guarded by a flag set on
//    entry; units call the inits they need at the start of their elaboration.
//  - Fatal errors (report::fatal) end the program at once; every int_file write is flushed.
#pragma once

#include <string_view>

#include "instance.hpp"
#include "int_file.hpp"
#include "options.hpp"
#include "process.hpp"
#include "report/report.hpp"
#include "report/time.hpp"
#include "scheduler.hpp"
#include "signal.hpp"
#include "signal_base.hpp"
#include "wait.hpp"

// Defined by the design binary: builds the design (instances, signals, processes, files).
void elaborate_design();
// Defined by the design binary: the program's name in its messages when argv[0] gives none
// (otherwise main() takes argv[0]'s last path component).
std::string_view design_name();
