/*
 * Turns the scheduler's counters and the measured times into the statistics text, one formatted
 * line per figure.
 */
#include "run_stats.hpp"

#include <cstdio>

namespace kernel {

namespace {

std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f s", s);
  return buf;
}

void add_line(std::string& out, const char* name, const std::string& value) {
  out += "  ";
  out += name;
  out += ": ";
  out += value;
  out += '\n';
}

}  // namespace

std::uint64_t time_steps(const statistics& s, bool initialised) {
  if (!initialised) return 0;
  // Cycles that are not delta cycles each moved time forward, and the initialisation phase, which
  // is not counted as a cycle, adds one: 10 cycles with 7 delta cycles give 1 + 3 = 4 time steps.
  return 1 + (s.cycles - s.delta_cycles);
}

std::string statistics_text(const statistics& s, const run_timing& t, time_fs end_time, bool initialised) {
  std::string out = "statistics:\n";
  add_line(out, "elaboration time", seconds_text(t.elaboration_seconds));
  add_line(out, "simulation time", seconds_text(t.simulation_seconds));
  add_line(out, "simulated up to", time_image(end_time));
  add_line(out, "time steps", std::to_string(time_steps(s, initialised)));
  add_line(out, "delta cycles", std::to_string(s.delta_cycles));
  add_line(out, "simulation cycles", std::to_string(s.cycles));
  add_line(out, "process runs", std::to_string(s.process_runs));
  add_line(out, "signal updates", std::to_string(s.signal_updates));
  add_line(out, "events", std::to_string(s.events));
  return out;
}

}  // namespace kernel
