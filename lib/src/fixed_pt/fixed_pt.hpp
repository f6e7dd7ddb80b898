// The fixed-point package: every declaration of fixed_pt, one header per area. Users include
// "fixed_pt/fixed_pt.hpp"; the body's own headers (fixed_pt_body.hpp) stay private to it.
#pragma once

#include "fixed_pt_arith.hpp"
#include "fixed_pt_compare.hpp"
#include "fixed_pt_core.hpp"
#include "fixed_pt_real.hpp"
#include "fixed_pt_slices.hpp"
#include "fixed_pt_text.hpp"
#include "fixed_pt_types.hpp"
