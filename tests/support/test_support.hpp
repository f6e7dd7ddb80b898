// Helpers shared by the test trees: building expected texts (repeated characters, report
// lines, bound-check stops), showing an array's bounds and elements, and a scratch folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

// head followed by n copies of c: then("1", 3, '0') is "1000".
inline std::string then(std::string_view head, std::size_t n, char c) {
  std::string text(head);
  text.append(n, c);
  return text;
}

// "left downto right: elements" (or "left to right: ...") of any array with bounds and an
// image, for failure messages and exact comparisons.
template <class Array>
std::string describe(const Array& a) {
  return std::to_string(a.left()) + (a.descending() ? " downto " : " to ") + std::to_string(a.right()) + ": " + a.image();
}

// text with every character that is special in a regular expression escaped.
inline std::string regex_escaped(std::string_view text) {
  std::string re;
  for (const char c : text) {
    if (std::string_view("()[]{}.*+?^$|\\").find(c) != std::string_view::npos) re += '\\';
    re += c;
  }
  return re;
}

// An assertion report line without its line end:
// "<unit>:<line>:<column>:@<time>:(assertion <severity>): <message>".
inline std::string assertion_line(std::string_view unit, int line, int column, std::string_view time,
                                  std::string_view severity, std::string_view message) {
  std::string text(unit);
  text.append(":").append(std::to_string(line)).append(":").append(std::to_string(column));
  text.append(":@").append(time).append(":(assertion ").append(severity).append("): ").append(message);
  return text;
}

// The message of the run's stop at a bound check of a unit ("../../../src/unit"), and the
// same as a regular expression.
inline std::string bound_stop(std::string_view unit_path, int line) {
  return "bound check failure at " + std::string(unit_path) + ":" + std::to_string(line);
}
inline std::string bound_stop_regex(std::string_view unit_path, int line) {
  return regex_escaped(bound_stop(unit_path, line));
}

// A fresh temporary folder, removed with everything in it at the end of its scope.
class scratch_dir {
public:
  explicit scratch_dir(std::string_view prefix = "tests") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot create a folder from " + tmpl);
    path_ = tmpl;
  }
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace test_support
