// The program: the platform's command line, the design's elaboration, the run and the exit
// status (main() itself is in entry.cpp).
#include "main.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "hierarchy.hpp"
#include "kernel.hpp"
#include "run_stats.hpp"
#include "trace.hpp"
#include "vcd.hpp"

namespace kernel {

namespace {

void print_statistics(const run_timing& timing) {
  report::write_stderr(statistics_text(stats(), timing, now(), initialised()));
}

// The help and the hierarchy on stdout; a failed write ends the program.
void write_stdout(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) report::stdout_failed(errno);
}

// What a run that ends early (a fatal error) still finishes: the dump and the statistics.
struct run_end_context {
  const options* opts;
  run_timing* timing;
  const stopwatch* simulation;
};

void finish_early_end(void* context) {
  const auto& c = *static_cast<run_end_context*>(context);
  if (observer* o = current_observer()) o->run_end();
  set_observer(nullptr);
  c.timing->simulation_seconds = c.simulation->seconds();
  if (c.opts->stats) print_statistics(*c.timing);
}

// A run that ends before its dump began leaves no dump file it did not have.
void discard_dump(void* vcd) { static_cast<vcd_writer*>(vcd)->discard(); }

// Elaborates, shows the hierarchy, runs with the traces and the dump asked for, and shows the
// statistics at the end. Displays that nobody asked for add nothing to the run: without them
// the scheduler has no observer.
void run_design(const options& opts, std::string_view program) {
  // The dump's file is opened before the elaboration creates the design's: a dump path that
  // cannot be written then costs no file of the design, and the design cannot open the
  // dump's file (by any name) as one of its own. It is truncated only once the run begins.
  std::optional<vcd_writer> vcd;
  if (opts.vcd_file && !opts.elab_only) {
    vcd.emplace(*opts.vcd_file);
    report::set_exit_hook(&discard_dump, &*vcd);
  }
  run_timing timing;
  const stopwatch elaboration;
  elaborate_design();
  timing.elaboration_seconds = elaboration.seconds();
  if (opts.hierarchy && root() != nullptr) write_stdout(hierarchy_text(*root()));
  if (opts.elab_only) {
    if (opts.stats) print_statistics(timing);
    return;
  }

  if (vcd) {
    vcd->start(root(), program);
    report::set_exit_hook(nullptr, nullptr);
  }
  std::optional<tracer> traces;
  if (opts.trace_signals || opts.trace_processes) traces.emplace(stdout, opts.trace_signals, opts.trace_processes);
  observer_list observers;
  if (vcd) observers.add(*vcd);
  if (traces) observers.add(*traces);
  if (observers.size() == 1) set_observer(&observers.front());
  else if (!observers.empty()) set_observer(&observers);

  run_limits limits;
  limits.stop_time = opts.stop_time;
  limits.max_deltas = opts.max_deltas;
  const stopwatch simulation;
  run_end_context early_end{&opts, &timing, &simulation};
  report::set_exit_hook(&finish_early_end, &early_end);
  run(limits);
  report::set_exit_hook(nullptr, nullptr);
  timing.simulation_seconds = simulation.seconds();
  set_observer(nullptr);
  if (vcd) vcd->close();
  if (opts.stats) print_statistics(timing);
}

// A standard stream started closed is opened on /dev/null: otherwise the next file opened
// would take its descriptor, and reports or traces would land in it.
void open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: fd itself, since those below it are open.
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) report::fatal("open: cannot open file /dev/null");
  }
}

}  // namespace

void main_program(int argc, const char* const* argv) {
  report::settings settings = report::current_settings();
  settings.program_name = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? program_basename(argv[0]) : design_name();
  report::configure(settings);
  open_closed_standard_streams();

  options opts;
  std::string error;
  if (!parse_options(argc, argv, opts, error)) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(settings.program_name.size()), settings.program_name.data(),
                 error.c_str());
    std::fprintf(stderr, "Try '%.*s --help' for more information.\n", static_cast<int>(settings.program_name.size()),
                 settings.program_name.data());
    report::exit_program(2);
  }
  settings.level = opts.stop_level;
  settings.expect_failure = opts.expect_failure;
  report::configure(settings);

  if (opts.help) {
    write_stdout(usage(settings.program_name));
    report::exit_program(0);
  }
  try {
    run_design(opts, settings.program_name);
  } catch (const std::exception& e) {
    report::fatal(std::string("uncaught exception: ") + e.what());
  }
  report::exit_program(0);
}

}  // namespace kernel
