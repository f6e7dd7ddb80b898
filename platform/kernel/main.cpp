// main(): the platform's command line, the design's elaboration, the run and the exit status.
#include <cstdio>
#include <exception>
#include <string>

#include "kernel.hpp"

namespace kernel {

void main_program(int argc, const char* const* argv) {
  report::settings settings = report::current_settings();
  if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') settings.program_name = program_basename(argv[0]);
  report::configure(settings);

  options opts;
  std::string error;
  if (!parse_options(argc, argv, opts, error)) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(settings.program_name.size()),
                 settings.program_name.data(), error.c_str());
    std::fprintf(stderr, "Try '%.*s --help' for more information.\n",
                 static_cast<int>(settings.program_name.size()), settings.program_name.data());
    report::exit_program(2);
  }
  settings.level = opts.stop_level;
  settings.expect_failure = opts.expect_failure;
  report::configure(settings);

  if (opts.help) {
    std::fputs(usage(settings.program_name).c_str(), stdout);
    report::exit_program(0);
  }
  try {
    elaborate_design();
    if (opts.elab_only) report::exit_program(0);
    run_limits limits;
    limits.stop_time = opts.stop_time;
    limits.max_deltas = opts.max_deltas;
    run(limits);
  } catch (const std::exception& e) {
    report::fatal(std::string("uncaught exception: ") + e.what());
  }
  report::exit_program(0);
}

}  // namespace kernel

int main(int argc, char** argv) { kernel::main_program(argc, argv); }
