// The fixed-point package: every declaration of fixed_pt, one header per area.
#pragma once

#include "fixed_pt_types.hpp"

#if __has_include("fixed_pt_core.hpp")
#include "fixed_pt_core.hpp"
#endif
#if __has_include("fixed_pt_arith.hpp")
#include "fixed_pt_arith.hpp"
#endif
#if __has_include("fixed_pt_real.hpp")
#include "fixed_pt_real.hpp"
#endif
#if __has_include("fixed_pt_compare.hpp")
#include "fixed_pt_compare.hpp"
#endif
#if __has_include("fixed_pt_slices.hpp")
#include "fixed_pt_slices.hpp"
#endif
#if __has_include("fixed_pt_text.hpp")
#include "fixed_pt_text.hpp"
#endif
