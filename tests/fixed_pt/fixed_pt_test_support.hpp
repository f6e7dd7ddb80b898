// Helpers shared by the fixed-point tests: values written as in the examples (elements from the
// high index down), values from real numbers and exact bit strings, descriptions, and report
// capture and matching.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fixed_pt/fixed_pt.hpp"
#include "test_support.hpp"

namespace fixed_pt_test {

using namespace fixed_pt;
using std_logic_1164::operator""_sl;

// Elements from the high index down, e.g. uf("1011", 0) is (0 downto -3).
template <class T>
T fx(std::string_view bits, int high) {
  return T(logic_array::from_string(bits, high, direction::downto));
}
inline ufixed_t uf(std::string_view bits, int high) { return fx<ufixed_t>(bits, high); }
inline sfixed_t sf(std::string_view bits, int high) { return fx<sfixed_t>(bits, high); }

// The elements of an exact value in (high downto low), two's complement when negative.
inline std::string bits_of(double value, int high, int low) {
  const auto code = static_cast<long long>(std::ldexp(value, -low));
  std::string s;
  for (int i = high; i >= low; --i) s += ((static_cast<unsigned long long>(code) >> (i - low)) & 1u) ? '1' : '0';
  return s;
}

// The binary value of (high downto low) nearest to v, wrapped into the format.
inline std::uint64_t code_of(double v, int high, int low) {
  const auto k = static_cast<std::int64_t>(std::llround(std::ldexp(v, -low)));
  const int n = high - low + 1;
  return static_cast<std::uint64_t>(k) & word::low_mask(n);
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
  return std::ldexp(static_cast<double>(word::sign_extend(a.code(), a.length())), a.low());
}

using test_support::describe;

// The text of the package body's assertion report, whatever the time stamp.
inline std::string body_report_regex(int line, int column, std::string_view severity, std::string_view message) {
  std::string re = "fixed_pt_body:" + std::to_string(line) + ":" + std::to_string(column) +
                   ":@[0-9]+[a-z]+:\\(assertion " + std::string(severity) + "\\): ";
  return re + test_support::regex_escaped(message);
}

// The run's fatal stop at a line of the package body.
inline std::string body_stop_regex(int line) {
  return test_support::bound_stop_regex("../../../lib/src/fixed_pt/fixed_pt_body", line) + "\n";
}

// Runs f with stderr captured and returns what it printed.
template <class F>
std::string stderr_of(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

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

}  // namespace fixed_pt_test
