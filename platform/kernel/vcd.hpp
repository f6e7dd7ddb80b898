// The value change dump (--vcd=FILE): every signal of the design, one scope per instance.
//
// The header declares the instance tree as nested `$scope module` sections (instances with
// no signal anywhere below them are left out) and one variable per signal: a logic element
// is a 1-bit wire, a vector a wire of its length with its own bounds ("[0:-15]"), each row of
// a two-dimensional value a wire of its own named with the row index ("coeff_in(3)"), a real
// a `real` variable. The values after elaboration follow under `$dumpvars` at #0; then, for
// each time step, `#<time in fs>` and every variable whose value at the end of the step
// differs from the one last written (the changes of time 0 follow `$dumpvars` directly; a
// step with no such variable writes nothing). Logic elements are written 0 ('0', 'L'), 1 ('1', 'H'),
// z ('Z') and x ('U', 'X', 'W', '-').
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "instance.hpp"
#include "int_file.hpp"
#include "report/time.hpp"
#include "scheduler.hpp"
#include "signal_base.hpp"
#include "std/std_logic.hpp"

namespace kernel {

// The identifier code of variable n: digits '!' to '~', least significant first.
std::string vcd_identifier(std::size_t n);

// The character of a logic element in a dump: '0', '1', 'x' or 'z'.
char vcd_char(std_logic_1164::std_ulogic v);

// A dump is opened in two steps, so that the design's files are safe from it. The first,
// before the elaboration, opens path for writing without truncating it (the fatal error "open:
// cannot open file <path>" when that fails, before the design has created or truncated
// anything) and reserves the file when it is a regular one: the design cannot open it as a
// typed file of its own. The second, start(), truncates it and writes the header.
class vcd_writer final : public observer {
public:
  // Opens path, an existing file as it is or a new one.
  explicit vcd_writer(const std::string& path);
  // Truncates the file and writes the header and the current values of the signals under
  // root (none when root is null). version names the program in the header.
  void start(const instance* root, std::string_view version);
  // Both steps at once.
  vcd_writer(const std::string& path, const instance* root, std::string_view version);
  ~vcd_writer() override;
  // Before start(): removes the file again if the first step created it (the run ends
  // before its dump began, and leaves no file it did not have).
  void discard();
  vcd_writer(const vcd_writer&) = delete;
  vcd_writer& operator=(const vcd_writer&) = delete;

  void cycle_begin(time_fs now, std::uint64_t delta) override;
  void signal_event(const signal_base& s) override;
  // Writes the last step and flushes the file.
  void run_end() override;
  // Closes the file after run_end().
  void close();

  // Every write, flush and close is checked: a failure is the fatal error "write: cannot
  // write file <path>: <reason>", after which the writer writes nothing more (the end of a
  // run that a fatal error ends still calls run_end()).

private:
  struct variable {
    std::string id;
    std::string last;  // the value last written, as its dump token ("1", "b01x", "r0.5")
  };
  struct dumped_signal {
    const signal_base* signal;
    std::size_t first_variable;
    std::size_t variables;
    bool changed = false;  // in the time step being run
  };

  void declare_scope(const instance& inst);
  void declare_signal(const signal_base& s);
  void write_initial_values();
  // Writes the variables whose signals changed in the step at step_time_ and whose value
  // now differs from the one last written.
  void write_step();
  // Appends to out_ the variables of d whose value differs from the one last written.
  void append_changes(const dumped_signal& d);
  void write_out();
  [[noreturn]] void write_failed(int error);

  std::string path_;
  int fd_ = -1;  // open from the first step; file_ wraps it from start()
  std::FILE* file_ = nullptr;
  file_id id_;  // the file reserved, when reserved_
  bool reserved_ = false;
  bool created_ = false;  // by the first step
  bool failed_ = false;
  std::string out_;  // text waiting for the next write_out
  std::vector<variable> variables_;
  std::vector<dumped_signal> signals_;
  std::unordered_map<const signal_base*, std::size_t> index_;
  std::vector<std::size_t> changed_;  // signals_ entries with changed set, in event order
  time_fs step_time_ = 0;
  time_fs written_time_ = 0;         // the last #<time> in the file
  std::vector<std::string> tokens_;  // scratch for one signal's value tokens
};

}  // namespace kernel
