// Helpers shared by the fixed-point tests of comparisons, real conversions and text.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace ext_test {

// The report lines of a captured stderr without their time stamps:
// "unit:line:col:(assertion severity): message".
inline std::vector<std::string> reports_without_time(const std::string& err) {
  std::vector<std::string> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(":@");
    const auto paren = line.find(":(", at == std::string::npos ? 0 : at);
    if (at != std::string::npos && paren != std::string::npos) line.erase(at, paren - at);
    out.push_back(line);
  }
  return out;
}

}  // namespace ext_test
