#include "elaborate.hpp"

#include <string_view>

#include "kernel/kernel.hpp"

namespace {
// The top unit: its instance and the program take its name.
constexpr std::string_view top_unit = "tb_fir_parallel";
}  // namespace

// The platform calls these: the name when the command line gives none, and the elaboration,
// once, after decoding the command line.
std::string_view design_name() { return top_unit; }
void elaborate_design() { elaborate_tb_fir_parallel(tb_fir_parallel_generics{}); }

tb_fir_parallel& elaborate_tb_fir_parallel(const tb_fir_parallel_generics& generics) {
  kernel::instance& top = kernel::create_root(top_unit, top_unit);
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
