/*
 * Turns the command line into an options record. parse_options passes the arguments in order to
 * parse_one, which splits off the value, matches the name exactly and stores the converted result.
 * The first failure ends the parse with its message in error, while fields set by earlier
 * arguments keep their new values. When a valued option is repeated, the later one wins.
 */
#include "options.hpp"

#include <charconv>
#include <cstdio>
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

// One "--name=value" or "--name" argument.
bool parse_one(std::string_view arg, options& out, std::string& error) {
  // Only the first '=' splits, so "--vcd=a=b" names the file "a=b". Without one, eq is npos and
  // substr takes the whole argument as the name.
  const std::size_t eq = arg.find('=');
  const std::string_view name = arg.substr(0, eq);
  const bool has_value = eq != std::string_view::npos;
  const std::string_view value = has_value ? arg.substr(eq + 1) : std::string_view();

  // Tells a missing value from an empty one: "--stop-time" fails here, while "--stop-time=" passes
  // and is then refused as an invalid value.
  const auto need_value = [&]() {
    if (!has_value) error = "option " + quoted(name) + " needs a value";
    return has_value;
  };
  // The result is false in every case, so a caller can set the message and return failure in one
  // expression.
  const auto bad_value = [&]() {
    error = "invalid value " + quoted(value) + " for option " + quoted(name);
    return false;
  };
  // Even "--stats=" is refused, since the '=' alone counts as giving a value.
  const auto flag = [&](bool& field) {
    if (has_value) {
      error = "option " + quoted(name) + " takes no value";
      return false;
    }
    field = true;
    return true;
  };

  if (name == "--stop-time") {
    if (!need_value()) return false;
    out.stop_time = parse_time(value);
    return out.stop_time ? true : bad_value();
  }
  if (name == "--stop-level") {
    if (!need_value()) return false;
    return parse_stop_level(value, out.stop_level) ? true : bad_value();
  }
  if (name == "--max-deltas") {
    if (!need_value()) return false;
    // Parsing into a local leaves max_deltas untouched when the value is refused; zero is refused
    // as well.
    std::uint64_t n = 0;
    if (!parse_count(value, n) || n == 0) return bad_value();
    out.max_deltas = n;
    return true;
  }
  if (name == "--expect-failure") return flag(out.expect_failure);
  if (name == "--elab-only") return flag(out.elab_only);
  if (name == "--help") return flag(out.help);
  if (name == "--vcd") {
    if (!need_value()) return false;
    if (value.empty()) return bad_value();
    out.vcd_file = std::string(value);
    return true;
  }
  if (name == "--hierarchy") return flag(out.hierarchy);
  if (name == "--trace-signals") return flag(out.trace_signals);
  if (name == "--trace-processes") return flag(out.trace_processes);
  if (name == "--stats") return flag(out.stats);
  // A lone "-" is reported as an unexpected argument, because an option needs at least one
  // character after the dash.
  error = (arg.size() > 1 && arg[0] == '-') ? "unknown option " + quoted(arg) : "unexpected argument " + quoted(arg);
  return false;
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
  // Starts at 1 because argv[0] holds the program name; with no further arguments the options keep
  // the values they came with.
  for (int i = 1; i < argc; ++i) {
    if (!parse_one(argv[i], out, error)) return false;
  }
  return true;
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
