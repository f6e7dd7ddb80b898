/*
 * Initialises the packages the stage needs, once; the flag is set first, so repeated calls return
 * at once.
 */
#include "fir_stage_pkg.hpp"

#include "fixed_pt/fixed_pt.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"

namespace fir_stage_pkg {

namespace {
bool g_initialised = false;
}

void init() {
  if (g_initialised) return;
  g_initialised = true;
  std_logic_1164::init();
  numeric_std::init();
  fixed_pt::init();
}

bool initialised() { return g_initialised; }

}  // namespace fir_stage_pkg
