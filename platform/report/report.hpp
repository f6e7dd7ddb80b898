// Assertion reports, the stop level, fatal errors and the program's final exit.
//
// Used by everything: the standard packages and the value libraries report through it, the
// kernel tells it the current time and whether the simulation is running, and main() sets
// the program name, the stop level and expect-failure from the command line.
#pragma once

#include <string_view>

#include "time.hpp"

namespace report {

enum class severity : unsigned char { note, warning, error, failure };

// "note", "warning", "error", "failure".
std::string_view severity_name(severity s);

// The level at or above which a report ends the run; none_level never stops.
enum class stop_level : unsigned char { note, warning, error, failure, none };

struct settings {
  // The program's main() sets it (from argv[0], or the design's name); a program that does
  // not, such as a test, reports under this neutral one.
  std::string_view program_name = "program";
  stop_level level = stop_level::failure;
  bool expect_failure = false;
};

void configure(const settings& s);
const settings& current_settings();

// The kernel publishes its clock here; reports read the time through it (0 when unset).
void set_time_source(const kernel::time_fs* now);
kernel::time_fs now();
// True from the start of the initialisation phase until the run ends; a fatal error while
// running adds the line "simulation failed".
void set_simulation_running(bool running);
bool simulation_running();

// An assertion report on stderr:
//   <unit>:<line>:<col>:@<time>:(assertion <severity>): <message>
// A report at or above the stop level then ends the run as a fatal error.
void assertion(std::string_view unit, int line, int column, severity sev, std::string_view message);

// A fatal error: "<program>:error: <message>", then "<program>:error: simulation failed" when
// the simulation is running, then the run ends with exit status 1.
[[noreturn]] void fatal(std::string_view message);
// "bound check failure at <path>:<line>".
[[noreturn]] void bound_check_failure(std::string_view path, int line);
// "bound check failed (#<n>)".
[[noreturn]] void bound_check_failed(long long n);
// A value outside the range of its type: "range failure: <what>".
[[noreturn]] void range_failure(std::string_view what);

// Standard output could not be written (error is the errno of the failed write): the fatal
// error "write: cannot write standard output: <reason>". Such a program ends with status 1
// whatever expect-failure says: the failure it expects is the design's, not the output's.
[[noreturn]] void stdout_failed(int error);
// Writes text on stderr, after flushing stdout so that the two streams keep their order. A
// failed flush then ends the program as stdout_failed does.
void write_stderr(std::string_view text);

// Ends the program: runs the exit hook (once), flushes stdout, stderr and every open C
// stream, then exits with status (0 and 1 swapped under expect-failure). When standard output
// could not be written, at any time, the error is reported here unless it was already, and
// the status is 1.
[[noreturn]] void exit_program(int status);
// What to finish before the program ends, whatever ends it (the end of a waveform dump, the
// statistics); nullptr removes it.
void set_exit_hook(void (*hook)(void*), void* context);
// The status exit_program would use for a plain status.
int final_status(int status);

}  // namespace report
