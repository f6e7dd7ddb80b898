#include "report.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace report {

namespace {
// Constant-initialised: a static initialiser of another file may configure it.
constinit settings g_settings;
const kernel::time_fs* g_now = nullptr;
bool g_running = false;
void (*g_exit_hook)(void*) = nullptr;
void* g_exit_context = nullptr;
bool g_ending = false;  // a fatal error or the exit is under way
// The first failure to write standard output: whether there was one, its errno (0 when only
// the stream's error flag tells of it) and whether its message was printed.
bool g_stdout_failed = false;
int g_stdout_error = 0;
bool g_stdout_reported = false;

void note_stdout_failure(int error) {
  if (g_stdout_failed) return;
  g_stdout_failed = true;
  g_stdout_error = error;
}

// Flushes stdout; false (and the failure noted) when that or an earlier write failed. The
// reason of an earlier failure is unknown here: stdio keeps only the error flag.
bool flush_stdout() {
  const bool flushed = std::fflush(stdout) == 0;
  const int error = flushed ? 0 : errno;
  if (flushed && !std::ferror(stdout)) return true;
  note_stdout_failure(error);
  return false;
}

std::string stdout_message() {
  std::string m = "write: cannot write standard output";
  if (g_stdout_error != 0) {
    m += ": ";
    m += std::strerror(g_stdout_error);
  }
  return m;
}

void print_error_line(std::string_view message) {
  std::string text(g_settings.program_name);
  text += ":error: ";
  text.append(message);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}
}  // namespace

void write_stderr(std::string_view text) {
  const bool out_ok = flush_stdout();
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (!out_ok) stdout_failed(g_stdout_error);
}

void stdout_failed(int error) {
  note_stdout_failure(error);
  if (g_ending) exit_program(1);  // the exit reports it, after the error under way
  g_stdout_reported = true;
  fatal(stdout_message());
}

std::string_view severity_name(severity s) {
  switch (s) {
    case severity::note: return "note";
    case severity::warning: return "warning";
    case severity::error: return "error";
    case severity::failure: return "failure";
  }
  return "failure";
}

void configure(const settings& s) { g_settings = s; }
const settings& current_settings() { return g_settings; }

void set_time_source(const kernel::time_fs* now) { g_now = now; }
kernel::time_fs now() { return g_now ? *g_now : 0; }
void set_simulation_running(bool running) { g_running = running; }
bool simulation_running() { return g_running; }

void assertion(std::string_view unit, int line, int column, severity sev, std::string_view message) {
  std::string text;
  text.reserve(unit.size() + message.size() + 64);
  text.append(unit);
  text += ':';
  text += std::to_string(line);
  text += ':';
  text += std::to_string(column);
  text += ":@";
  text += kernel::time_image(now());
  text += ":(assertion ";
  text.append(severity_name(sev));
  text += "): ";
  text.append(message);
  text += '\n';
  write_stderr(text);
  if (g_settings.level != stop_level::none && static_cast<int>(sev) >= static_cast<int>(g_settings.level)) {
    fatal(std::string("assertion of severity ") + std::string(severity_name(sev)) + " at or above the stop level");
  }
}

void fatal(std::string_view message) {
  g_ending = true;
  std::string text;
  text.append(g_settings.program_name);
  text += ":error: ";
  text.append(message);
  text += '\n';
  if (g_running) {
    text.append(g_settings.program_name);
    text += ":error: simulation failed\n";
  }
  write_stderr(text);
  exit_program(1);
}

void bound_check_failure(std::string_view path, int line) {
  fatal(std::string("bound check failure at ") + std::string(path) + ":" + std::to_string(line));
}

void bound_check_failed(long long n) { fatal("bound check failed (#" + std::to_string(n) + ")"); }

void range_failure(std::string_view what) { fatal(std::string("range failure: ") + std::string(what)); }

int final_status(int status) {
  if (g_settings.expect_failure) {
    if (status == 0) return 1;
    if (status == 1) return 0;
  }
  return status;
}

void set_exit_hook(void (*hook)(void*), void* context) {
  g_exit_hook = hook;
  g_exit_context = context;
}

void exit_program(int status) {
  g_ending = true;
  if (void (*hook)(void*) = g_exit_hook) {
    g_exit_hook = nullptr;  // a fatal error inside the hook must not run it again
    hook(g_exit_context);
  }
  flush_stdout();  // before std::cout's flush, which would swallow the reason of a failure
  std::cout.flush();
  if (!flush_stdout() && !g_stdout_reported) {
    g_stdout_reported = true;
    print_error_line(stdout_message());
  }
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(g_stdout_failed ? 1 : final_status(status));
}

}  // namespace report
