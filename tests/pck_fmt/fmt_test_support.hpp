// Helpers of the pck_fmt tests: building values and capturing what fprint writes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pck_fmt/pck_fmt.hpp"
#include "test_support.hpp"

namespace fmt_test {

inline numeric_std::unsigned_ u(std::string_view elements) {
  return numeric_std::unsigned_(std_logic_1164::logic_array::from_string(elements));
}
inline numeric_std::signed_ s(std::string_view elements) {
  return numeric_std::signed_(std_logic_1164::logic_array::from_string(elements));
}
inline std_logic_1164::std_logic_vector slv(std::string_view elements) {
  return std_logic_1164::std_logic_vector(std_logic_1164::logic_array::from_string(elements));
}

// The records a text file received, read back from a temporary file.
class captured_file {
public:
  captured_file() : file_(std::tmpfile(), true) {}
  textio::text_file& file() { return file_; }

  // Every record written so far (a record is the text before a line feed).
  std::vector<std::string> records() const {
    std::FILE* f = file_.handle();
    std::fflush(f);
    const long end = std::ftell(f);
    std::rewind(f);
    std::string all(static_cast<std::size_t>(end), '\0');
    const std::size_t n = std::fread(all.data(), 1, all.size(), f);
    all.resize(n);
    std::fseek(f, 0, SEEK_END);
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t nl = all.find('\n'); nl != std::string::npos; nl = all.find('\n', start)) {
      result.push_back(all.substr(start, nl - start));
      start = nl + 1;
    }
    return result;
  }

private:
  textio::text_file file_;
};

// What one fprint call leaves: the records written and the text left in the line.
struct printed {
  std::vector<std::string> records;
  std::string line;
};

template <class... Args>
printed print(std::string_view format, const Args&... args) {
  captured_file out;
  textio::line l;
  pck_fmt::fprint(out.file(), l, format, args...);
  return {out.records(), l};
}

inline printed print_list(std::string initial_line, std::string_view format, const std::vector<std::string>& args) {
  captured_file out;
  textio::line l = std::move(initial_line);
  const std::vector<std::string_view> views(args.begin(), args.end());
  pck_fmt::fprint_args(out.file(), l, format, views);
  return {out.records(), l};
}

// The unit the package body's bound-check stops name, and the regular expression of such a
// stop at a line.
inline constexpr std::string_view body_path = "../../../lib/src/pck_fmt/PCK_FMT_BODY";
inline std::string body_stop(int line) { return test_support::bound_stop_regex(body_path, line); }

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

using test_support::then;

}  // namespace fmt_test
