// The testbench with the kernel's optimisations off: every held wake is a run and every cycle
// walks its sensitivity lists. The same design units as the testbench itself; only this entry
// point differs. For the test that compares the two.
#include "kernel/main.hpp"
#include "kernel/scheduler.hpp"

int main(int argc, char** argv) {
  kernel::set_held_wakes(false);
  kernel::set_cycle_replay(false);
  kernel::main_program(argc, argv);
}
