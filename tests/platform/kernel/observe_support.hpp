// Shared pieces of the display tests: running the built binaries in a fresh folder, and
// reading a value change dump back into (time, value) histories per variable.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_harness.hpp"

namespace observe_test {

inline const std::string tb_binary = TB_FIR_PARALLEL_BINARY;
inline const std::string kernel_design_binary = KERNEL_TEST_DESIGN_BINARY;

// One run of the testbench binary in a fresh folder holding "wav_in.dat" with records.
struct tb_run {
  test_support::scratch_dir dir;
  e2e::run_result result;
  tb_run(const std::vector<std::int32_t>& records, const std::vector<std::string>& args,
         const std::function<void()>& before_exec = {}) {
    e2e::write_file(dir.path() / "wav_in.dat", e2e::records_to_bytes(records));
    result = e2e::run_in(dir.path(), tb_binary, args, before_exec);
  }
  std::string file(const std::string& name) const { return e2e::read_file(dir.path() / name); }
};

// The lines of text that begin with prefix.
inline std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& l : e2e::split_lines(text))
    if (l.rfind(prefix, 0) == 0) found.push_back(l);
  return found;
}

inline bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : e2e::split_lines(text))
    if (l == line) return true;
  return false;
}

// A dump read back: declarations by full name ("tb_fir_parallel.uut_fir_parallel.x(0)"), and
// for each identifier the values written, with the time they were written at. The values
// under $dumpvars are marked initial.
struct vcd_change {
  std::int64_t time;
  std::string value;  // "1", "x", "b0101", "r0.5"
  bool initial;
};

struct vcd_variable {
  std::string type;
  int width = 0;
  std::string id;
  std::string range;  // "[0:-15]" or empty
};

struct vcd_file {
  std::vector<std::string> header_commands;  // "$date", "$version", "$timescale 1 fs $end", ...
  std::vector<std::string> scopes;           // full scope names in declaration order
  std::map<std::string, vcd_variable> variables;
  std::map<std::string, std::vector<vcd_change>> changes;  // by identifier
  std::vector<std::int64_t> times;                         // every #<time>, in order
  std::vector<std::string> errors;                         // lines that did not parse

  const vcd_variable* find(const std::string& name) const {
    const auto it = variables.find(name);
    return it == variables.end() ? nullptr : &it->second;
  }
  const std::vector<vcd_change>& history(const std::string& name) const {
    static const std::vector<vcd_change> none;
    const vcd_variable* v = find(name);
    if (v == nullptr) return none;
    const auto it = changes.find(v->id);
    return it == changes.end() ? none : it->second;
  }
  // The value at the end of the time step at t (the last one written at or before t).
  std::optional<std::string> value_at(const std::string& name, std::int64_t t) const {
    std::optional<std::string> v;
    for (const vcd_change& c : history(name))
      if (c.time <= t) v = c.value;
    return v;
  }
  // The value held while time approaches t (the last one written before t).
  std::optional<std::string> value_before(const std::string& name, std::int64_t t) const {
    std::optional<std::string> v;
    for (const vcd_change& c : history(name))
      if (c.time < t) v = c.value;
    return v;
  }
};

inline vcd_file parse_vcd(const std::string& text) {
  vcd_file f;
  std::istringstream in(text);
  std::vector<std::string> scope;
  std::int64_t now = -1;
  bool definitions = true;
  bool initial = false;
  const auto full = [&](const std::string& name) {
    std::string s;
    for (const std::string& p : scope) s += p + ".";
    return s + name;
  };
  for (std::string word; in >> word;) {
    if (definitions) {
      if (word == "$scope") {
        std::string kind, name, end;
        in >> kind >> name >> end;
        if (kind != "module" || end != "$end") f.errors.push_back("scope " + name);
        scope.push_back(name);
        f.scopes.push_back(full("").substr(0, full("").size() - 1));
      } else if (word == "$upscope") {
        std::string end;
        in >> end;
        if (scope.empty()) f.errors.push_back("upscope");
        else scope.pop_back();
      } else if (word == "$var") {
        vcd_variable v;
        std::string name, next;
        in >> v.type >> v.width >> v.id >> name >> next;
        if (next != "$end") {
          v.range = next;
          in >> next;
        }
        if (next != "$end") f.errors.push_back("var " + name);
        f.variables[full(name)] = v;
      } else if (word == "$enddefinitions") {
        std::string end;
        in >> end;
        definitions = false;
      } else if (word == "$timescale") {
        std::string rest, w;
        while (in >> w && w != "$end") rest += " " + w;
        f.header_commands.push_back("$timescale" + rest + " $end");
      } else if (word[0] == '$') {
        for (std::string w; in >> w && w != "$end";) {
        }
        f.header_commands.push_back(word);
      } else {
        f.errors.push_back(word);
      }
      continue;
    }
    if (word == "$dumpvars") {
      initial = true;
    } else if (word == "$end") {
      initial = false;
    } else if (word[0] == '#') {
      now = std::stoll(word.substr(1));
      f.times.push_back(now);
    } else if (word[0] == 'b' || word[0] == 'r') {
      std::string id;
      in >> id;
      f.changes[id].push_back({now, word, initial});
    } else {
      f.changes[word.substr(1)].push_back({now, word.substr(0, 1), initial});
    }
  }
  if (!scope.empty()) f.errors.push_back("unclosed scope");
  return f;
}

// "b0000001111101000" for the 16-bit two's-complement code v.
inline std::string vcd_bits(std::int32_t v, int width) {
  std::string s = "b";
  for (int k = width - 1; k >= 0; --k) s += ((static_cast<std::uint32_t>(v) >> k) & 1u) ? '1' : '0';
  return s;
}

}  // namespace observe_test
