// Internal helpers of the package body: its stops and reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "kernel/report.hpp"
#include "std/logic_array.hpp"
#include "std/word.hpp"

namespace fixed_pt {

// The bound-check failure naming the package body and the line of the failed check.
[[noreturn]] inline void bound_stop(int line) {
  report::bound_check_failure("../../../lib/src/fixed_pt/fixed_pt_body", line);
}

// An assertion report of the package body (the computation goes on).
inline void body_report(int line, int column, report::severity sev, std::string_view message) {
  report::assertion("fixed_pt_body", line, column, sev, message);
}

}  // namespace fixed_pt
