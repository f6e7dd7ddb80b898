/*
 * Builds the design top down: root instance, testbench, then the filter inside it. The testbench
 * must exist first because it supplies the filter's generics and ports.
 */
#include "elaborate.hpp"

#include "kernel/kernel.hpp"

// The platform calls this once, after decoding its command line.
void elaborate_design() { elaborate_tb_fir_parallel(tb_fir_parallel_generics{}); }

tb_fir_parallel& elaborate_tb_fir_parallel(const tb_fir_parallel_generics& generics) {
  kernel::instance& top = kernel::create_root("tb_fir_parallel", "tb_fir_parallel");
  tb_fir_parallel& tb = kernel::make_unit<tb_fir_parallel>(top, generics);
  bind_uut_fir_parallel(tb);
  return tb;
}

fir_parallel& bind_uut_fir_parallel(tb_fir_parallel& tb) {
  kernel::instance& inst = tb.instance().add_child("uut_fir_parallel", "fir_parallel");
  fir_parallel& filter = kernel::make_unit<fir_parallel>(inst, tb.uut_generics(), tb.uut_ports());
  tb.set_uut(filter);
  // Constructing the filter records its tap maps; the taps themselves exist only after this call.
  filter.bind();
  return filter;
}
