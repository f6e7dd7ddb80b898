// The platform's command line. The design defines no options of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/report.hpp"
#include "report/time.hpp"

namespace kernel {

struct options {
  std::optional<time_fs> stop_time;                             // --stop-time=TIME
  report::stop_level stop_level = report::stop_level::failure;  // --stop-level=LEVEL
  std::uint64_t max_deltas = 5000;                              // --max-deltas=N
  bool expect_failure = false;                                  // --expect-failure
  bool elab_only = false;                                       // --elab-only
  bool help = false;                                            // --help
  std::optional<std::string> vcd_file;                          // --vcd=FILE
  bool hierarchy = false;                                       // --hierarchy
  bool trace_signals = false;                                   // --trace-signals
  bool trace_processes = false;                                 // --trace-processes
  bool stats = false;                                           // --stats
};

// Decodes argv[1..argc-1] into out. On a malformed or unknown option returns false and sets
// error to a one-line message naming it.
bool parse_options(int argc, const char* const* argv, options& out, std::string& error);

// "100ns", "5 us", "0fs", "2sec": a non-negative integer and one of fs, ps, ns, us, ms, sec.
std::optional<time_fs> parse_time(std::string_view text);

// The --help text.
std::string usage(std::string_view program);

// The last path component of argv[0].
std::string_view program_basename(std::string_view argv0);

}  // namespace kernel
