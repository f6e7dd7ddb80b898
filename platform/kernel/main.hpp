// The platform's program (target platform_main): decodes the options, configures the reports,
// calls elaborate_design(), runs, and ends the program with its exit status (it returns only
// through report::exit_program). main() calls it; so may a test binary that sets the
// kernel's switches first.
#pragma once

namespace kernel {

[[noreturn]] void main_program(int argc, const char* const* argv);

}  // namespace kernel
