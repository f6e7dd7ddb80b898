/*
 * Formats assertion and fatal messages and ends the process. An assertion at or above the stop
 * level goes on to fatal, which writes its message and then calls exit_program, so the exit hook's
 * work follows the error text. Settings, clock pointer, running flag and hook are globals shared
 * by these steps.
 */
#include "report.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace kernel {

std::string time_image(time_fs t) {
  static constexpr struct {
    time_fs unit;
    const char* name;
  } units[] = {{ms, "ms"}, {us, "us"}, {ns, "ns"}, {ps, "ps"}, {fs, "fs"}};
  // The units run from coarse to fine, and the first that divides t exactly wins: 1500 ps is no
  // whole number of ns, so it prints as "1500ps", while 2000 ps prints as "2ns". Zero divides by
  // the first unit and gives "0ms".
  for (const auto& u : units) {
    if (t % u.unit == 0) return std::to_string(t / u.unit) + u.name;
  }
  return std::to_string(t) + "fs";
}

}  // namespace kernel

namespace report {

namespace {
settings g_settings;
const kernel::time_fs* g_now = nullptr;
bool g_running = false;
void (*g_exit_hook)(void*) = nullptr;
void* g_exit_context = nullptr;

void write_stderr(const std::string& line) {
  // Earlier stdout text goes out first, which keeps the order when both streams share a
  // destination.
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace

std::string_view severity_name(severity s) {
  switch (s) {
    case severity::note: return "note";
    case severity::warning: return "warning";
    case severity::error: return "error";
    case severity::failure: return "failure";
  }
  return "failure";
}

// The copy holds program_name as a view, so its characters must outlive every later report.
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
  // The casts rely on both enums listing their levels in the same order: with the level at error
  // (2), a warning (1) continues and a failure (3) stops.
  if (g_settings.level != stop_level::none &&
      static_cast<int>(sev) >= static_cast<int>(g_settings.level)) {
    fatal(std::string("assertion of severity ") + std::string(severity_name(sev)) +
          " at or above the stop level");
  }
}

void fatal(std::string_view message) {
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

void bound_check_failed(long long n) {
  fatal("bound check failed (#" + std::to_string(n) + ")");
}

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
  if (void (*hook)(void*) = g_exit_hook) {
    g_exit_hook = nullptr;  // a fatal error inside the hook must not run it again
    hook(g_exit_context);
  }
  // _Exit flushes nothing itself and skips static destructors, so buffered output must leave here,
  // after the hook has added its own.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(final_status(status));
}

}  // namespace report
