/*
 * Tries units from coarsest to finest, so 1500000 fs fails ms, us and ns and prints "1500ps".
 */
#include "time.hpp"

namespace kernel {

std::string time_image(time_fs t) {
  static constexpr struct {
    time_fs unit;
    const char* name;
  } units[] = {{ms, "ms"}, {us, "us"}, {ns, "ns"}, {ps, "ps"}, {fs, "fs"}};
  for (const auto& u : units) {
    if (t % u.unit == 0) return std::to_string(t / u.unit) + u.name;
  }
  return std::to_string(t) + "fs";
}

}  // namespace kernel
