// Shared helpers of the fixed_pt core tests: values written as in the examples (elements from
// the high index down), values from real numbers, and report capture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fixed_pt/fixed_pt_core.hpp"

namespace core_test {

using namespace fixed_pt;
using std_logic_1164::operator""_sl;

// Elements from the high index down, e.g. uf("1011", 0) is (0 downto -3).
inline ufixed_t uf(std::string_view bits, int high) {
  return ufixed_t(logic_array::from_string(bits, high, direction::downto));
}
inline sfixed_t sf(std::string_view bits, int high) {
  return sfixed_t(logic_array::from_string(bits, high, direction::downto));
}

// The binary value of (high downto low) nearest to v, wrapped into the format.
inline std::uint64_t code_of(double v, int high, int low) {
  const auto k = static_cast<std::int64_t>(std::llround(std::ldexp(v, -low)));
  const int n = high - low + 1;
  const std::uint64_t mask = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  return static_cast<std::uint64_t>(k) & mask;
}
inline ufixed_t uval(double v, int high, int low) {
  return ufixed_t(logic_array::from_code(high, low, code_of(v, high, low)));
}
inline sfixed_t sval(double v, int high, int low) {
  return sfixed_t(logic_array::from_code(high, low, code_of(v, high, low)));
}

// The value of a binary descending fixed-point value.
inline double value_of(const ufixed_t& a) { return std::ldexp(static_cast<double>(a.code()), a.low()); }
inline double value_of(const sfixed_t& a) {
  const int n = a.length();
  std::uint64_t c = a.code();
  std::int64_t k = static_cast<std::int64_t>(c);
  if (n < 64 && ((c >> (n - 1)) & 1u)) k = static_cast<std::int64_t>(c | ~((std::uint64_t{1} << n) - 1));
  return std::ldexp(static_cast<double>(k), a.low());
}

// "high downto low: elements" for failure messages and exact comparisons.
inline std::string describe(const logic_array& a) {
  return std::to_string(a.left()) + (a.descending() ? " downto " : " to ") + std::to_string(a.right()) + ": " + a.image();
}

// The text of the package body's assertion report, whatever the time stamp.
inline std::string body_report_regex(int line, int column, std::string_view severity, std::string_view message) {
  std::string re = "fixed_pt_body:" + std::to_string(line) + ":" + std::to_string(column) +
                   ":@[0-9]+[a-z]+:\\(assertion " + std::string(severity) + "\\): ";
  for (char c : message) {
    if (std::string_view("()[]{}.*+?^$|\\").find(c) != std::string_view::npos) re += '\\';
    re += c;
  }
  return re;
}

// The run's fatal stop at a line of the package body.
inline std::string body_stop_regex(int line) {
  return "bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:" + std::to_string(line) + "\n";
}

// Runs f with stderr captured and returns what it printed.
template <class F>
std::string stderr_of(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

}  // namespace core_test
