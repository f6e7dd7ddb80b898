// The parts of kernel::signal<T> that do not depend on T: the fatal errors of its assignments
// and the images of its values.
#include "signal.hpp"

#include <cstdio>
#include <string>

#include "report/report.hpp"

namespace kernel::detail {

void length_mismatch(const signal_base& s, int expected, int got) {
  report::fatal("length mismatch in assignment to signal " + s.path() + ": " + std::to_string(got) + " elements for " +
                std::to_string(expected));
}

void no_last_value(const signal_base& s) { report::fatal("signal " + s.path() + " keeps no last value"); }

void dropped_after_elaboration(const signal_base& s) {
  report::fatal("signal " + s.path() + " dropped its last value after elaboration");
}

std::string image_of(std_logic_1164::std_ulogic v) { return std::string{'\'', std_logic_1164::to_char(v), '\''}; }

std::string image_of(const std_logic_1164::logic_array& v) { return v.image(); }

std::string image_of(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace kernel::detail
