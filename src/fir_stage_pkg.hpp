// fir_stage_pkg: the stage's structure type (it has no effect on the stage built).
#pragma once

#include <cstdint>

namespace fir_stage_pkg {

enum class fir_stage_mode_t : std::uint8_t { transposed, systolic };

void init();
bool initialised();

}  // namespace fir_stage_pkg
