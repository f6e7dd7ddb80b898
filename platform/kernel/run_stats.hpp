// The statistics display (--stats): wall-clock times of elaboration and simulation, and the
// scheduler's counters, printed on stderr when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "report/time.hpp"
#include "scheduler.hpp"

namespace kernel {

struct run_timing {
  double elaboration_seconds = 0;
  double simulation_seconds = 0;
};

// Distinct simulated times at which the run executed (the initialisation phase at time 0
// counts as one); 0 before the initialisation phase.
std::uint64_t time_steps(const statistics& s, bool initialised);

// The display: a heading line, then one "  <name>: <value>" line per figure.
std::string statistics_text(const statistics& s, const run_timing& t, time_fs end_time, bool initialised);

// Measures wall-clock seconds from its creation.
class stopwatch {
public:
  stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace kernel
