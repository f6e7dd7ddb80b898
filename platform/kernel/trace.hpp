// Traces (--trace-signals, --trace-processes): one line on the output per signal event or
// per process run, with the time and the delta cycle:
//   @60ns+1 /tb_fir_parallel:clk = '1'
//   @60ns+1 run /tb_fir_parallel:tb_fo
// and the fan-out that lets traces and a waveform dump observe the same run.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "process.hpp"
#include "scheduler.hpp"
#include "signal_base.hpp"

namespace kernel {

// "@<time>+<delta>" of the current cycle.
std::string trace_time();

// A value as a trace shows it: '1' for a logic element, "01UX" for a vector, 0.5 for a
// real, ("0101", "0110") for the rows of a two-dimensional value.
std::string trace_value(const signal_base& s);

// Writes its lines on out, the program's standard output: a failed write ends the program
// (report::stdout_failed).
class tracer final : public observer {
public:
  tracer(std::FILE* out, bool signals, bool processes) : out_(out), signals_(signals), processes_(processes) {}

  void signal_event(const signal_base& s) override;
  void process_run(const process_base& p) override;

private:
  void write_line(const std::string& line);

  std::FILE* out_;
  bool signals_;
  bool processes_;
};

// Passes every hook on to each of its observers, in the order they were added.
class observer_list final : public observer {
public:
  void add(observer& o) { list_.push_back(&o); }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }
  observer& front() const { return *list_.front(); }

  void cycle_begin(time_fs now, std::uint64_t delta) override {
    for (observer* o : list_) o->cycle_begin(now, delta);
  }
  void signal_event(const signal_base& s) override {
    for (observer* o : list_) o->signal_event(s);
  }
  void process_run(const process_base& p) override {
    for (observer* o : list_) o->process_run(p);
  }
  void run_end() override {
    for (observer* o : list_) o->run_end();
  }

private:
  std::vector<observer*> list_;
};

}  // namespace kernel
