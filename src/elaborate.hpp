// The design's elaboration entry and the default bindings of its component instances.
#pragma once

#include "fir_parallel.hpp"
#include "tb_fir_parallel.hpp"

// What elaborate_design does, with any generic values: the top instance, the testbench's
// elaboration, then the default binding of uut_fir_parallel.
tb_fir_parallel& elaborate_tb_fir_parallel(const tb_fir_parallel_generics& generics);

// The default binding of uut_fir_parallel: creates the filter's instance from the map the
// testbench recorded, elaborates it and applies its own default binding (the taps).
fir_parallel& bind_uut_fir_parallel(tb_fir_parallel& tb);
