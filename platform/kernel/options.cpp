#include "options.hpp"

#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <iterator>
#include <limits>

namespace kernel {

namespace {

constexpr struct {
  std::string_view name;
  time_fs unit;
} time_units[] = {{"fs", fs}, {"ps", ps}, {"ns", ns}, {"us", us}, {"ms", ms}, {"sec", sec}};

constexpr struct {
  std::string_view name;
  report::stop_level level;
} stop_levels[] = {{"note", report::stop_level::note},
                   {"warning", report::stop_level::warning},
                   {"error", report::stop_level::error},
                   {"failure", report::stop_level::failure},
                   {"none", report::stop_level::none}};

// The whole text must be digits: "12x" fails because conversion stops before the x, and a number
// beyond 64 bits fails through ec.
bool parse_count(std::string_view text, std::uint64_t& out) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool parse_stop_level(std::string_view text, report::stop_level& out) {
  for (const auto& l : stop_levels) {
    if (l.name == text) {
      out = l.level;
      return true;
    }
  }
  return false;
}

std::string quoted(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  q.append(s);
  q += '\'';
  return q;
}

// The long options in the order of the help text; val is the option's index in the table
// plus one (never 0, '?' or ':', which getopt_long returns for itself).
enum option_id : int {
  opt_stop_time = 1,
  opt_stop_level,
  opt_max_deltas,
  opt_expect_failure,
  opt_elab_only,
  opt_help,
  opt_vcd,
  opt_hierarchy,
  opt_trace_signals,
  opt_trace_processes,
  opt_stats,
};

constexpr ::option long_options[] = {
    {"stop-time", required_argument, nullptr, opt_stop_time},
    {"stop-level", required_argument, nullptr, opt_stop_level},
    {"max-deltas", required_argument, nullptr, opt_max_deltas},
    {"expect-failure", no_argument, nullptr, opt_expect_failure},
    {"elab-only", no_argument, nullptr, opt_elab_only},
    {"help", no_argument, nullptr, opt_help},
    {"vcd", required_argument, nullptr, opt_vcd},
    {"hierarchy", no_argument, nullptr, opt_hierarchy},
    {"trace-signals", no_argument, nullptr, opt_trace_signals},
    {"trace-processes", no_argument, nullptr, opt_trace_processes},
    {"stats", no_argument, nullptr, opt_stats},
    {nullptr, 0, nullptr, 0},
};
constexpr std::size_t n_long_options = std::size(long_options) - 1;

constexpr bool vals_are_positions() {
  for (std::size_t k = 0; k < n_long_options; ++k)
    if (long_options[k].val != static_cast<int>(k) + 1) return false;
  return long_options[n_long_options].name == nullptr;
}
static_assert(vals_are_positions(), "every option's val is its position in the table plus one");

// "--name" of the option getopt_long reported as val.
std::string full_name(int val) {
  if (val < 1 || static_cast<std::size_t>(val) > n_long_options) return "--?";
  return std::string("--") + long_options[val - 1].name;
}

// The value of option val, checked; false with error set when it is not one the option takes.
bool take_value(int val, std::string_view value, options& out, std::string& error) {
  bool ok = true;
  switch (val) {
    case opt_stop_time:
      out.stop_time = parse_time(value);
      ok = out.stop_time.has_value();
      break;
    case opt_stop_level: ok = parse_stop_level(value, out.stop_level); break;
    case opt_max_deltas: {
      std::uint64_t n = 0;
      ok = parse_count(value, n) && n != 0;
      if (ok) out.max_deltas = n;
      break;
    }
    case opt_vcd:
      ok = !value.empty();
      if (ok) out.vcd_file = std::string(value);
      break;
    default: break;
  }
  if (!ok) error = "invalid value " + quoted(value) + " for option " + quoted(full_name(val));
  return ok;
}

// The flag field of a no-value option, or nullptr for an option with a value.
bool* flag_of(int val, options& out) {
  switch (val) {
    case opt_expect_failure: return &out.expect_failure;
    case opt_elab_only: return &out.elab_only;
    case opt_help: return &out.help;
    case opt_hierarchy: return &out.hierarchy;
    case opt_trace_signals: return &out.trace_signals;
    case opt_trace_processes: return &out.trace_processes;
    case opt_stats: return &out.stats;
    default: return nullptr;
  }
}

}  // namespace

// Reads an integer, optional blanks and a unit, so "100ns" and "100 ns" give the same time. A
// sign, a fraction, a missing unit or anything after the unit yields nullopt.
std::optional<time_fs> parse_time(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  std::uint64_t count = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + digits, count);
  // The range holds nothing but digits, so what can fail here is a count too large for 64 bits.
  if (ec != std::errc() || end != text.data() + digits) return std::nullopt;
  std::string_view unit = text.substr(digits);
  while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  for (const auto& u : time_units) {
    if (u.name != unit) continue;
    // Dividing first detects overflow without causing it. With a maximum of 1000 and a unit of 300
    // the limit would be 3: a count of 3 gives 900, while 4 is refused before it could reach 1200.
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<time_fs>::max() / u.unit);
    if (count > limit) return std::nullopt;
    return static_cast<time_fs>(count) * u.unit;
  }
  return std::nullopt;
}

bool parse_options(int argc, const char* const* argv, options& out, std::string& error) {
  // getopt_long keeps its state in globals: optind = 0 makes it start afresh on every call.
  // "+" stops at the first argument that is not an option instead of moving it to the end
  // (so argv is never reordered and what follows it is never taken as an option); ":" returns
  // ':' for a missing value. opterr = 0: only our own messages are printed.
  optind = 0;
  opterr = 0;
  char* const* args = const_cast<char* const*>(argv);  // read only under "+": nothing is permuted
  for (;;) {
    const int at = optind == 0 ? 1 : optind;  // the argument getopt_long is about to read
    const int val = ::getopt_long(argc, args, "+:", long_options, nullptr);
    if (val == -1) {
      if (at >= argc) return true;
      // "--" or the first argument that is not an option: the program takes no operands.
      const std::string_view arg = argv[at];
      error = arg == "--" ? "unknown option " + quoted(arg) : "unexpected argument " + quoted(arg);
      return false;
    }
    if (val == ':') {
      error = "option " + quoted(full_name(optopt)) + " needs a value";
      return false;
    }
    if (val == '?') {
      // A value given to an option that takes none names the option; anything else (a name
      // that begins no option or several, a short option: there are none) is unknown as typed.
      const std::string_view arg = argv[at];
      const bool named = optopt != 0 && arg.substr(0, 2) == "--";
      error = named ? "option " + quoted(full_name(optopt)) + " takes no value" : "unknown option " + quoted(arg);
      return false;
    }
    if (bool* flag = flag_of(val, out)) {
      *flag = true;
    } else if (!take_value(val, optarg == nullptr ? std::string_view() : std::string_view(optarg), out, error)) {
      return false;
    }
  }
}

std::string usage(std::string_view program) {
  // The unit names, level names and defaults below are plain text, so a change to the tables above
  // or to a default must be repeated here.
  std::string text = "Usage: " + std::string(program) + " [OPTION]...\n";
  text +=
      "Elaborate the design and run its simulation.\n"
      "\n"
      "  --stop-time=TIME    end the run after the cycles at TIME: an integer and one of\n"
      "                      fs, ps, ns, us, ms, sec (e.g. 100ns)\n"
      "  --stop-level=LEVEL  end the run at a report of LEVEL or above: note, warning,\n"
      "                      error, failure (default) or none\n"
      "  --max-deltas=N      consecutive delta cycles allowed at one time (default 5000)\n"
      "  --expect-failure    exit with status 0 on failure and 1 on success\n"
      "  --elab-only         elaborate (opening the files) and exit\n"
      "  --vcd=FILE          write every signal's changes to FILE as a value change dump\n"
      "  --hierarchy         print the instance tree with its signals and processes\n"
      "                      after elaboration\n"
      "  --trace-signals     print every signal event with its time and delta cycle\n"
      "  --trace-processes   print every process run with its time and delta cycle\n"
      "  --stats             print the run's statistics on stderr at its end\n"
      "  --help              show this help and exit\n"
      "\n"
      "Exit status: 0 when the run ends at the stop time or has nothing left to do,\n"
      "1 after a fatal error, 2 for a bad command line.\n";
  return text;
}

std::string_view program_basename(std::string_view argv0) {
  // "/opt/bin/sim" gives "sim", a name without a slash is returned whole, and the result is a view
  // into argv0, which must outlive it.
  const std::size_t slash = argv0.find_last_of('/');
  return slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
}

}  // namespace kernel
