// Random formats with random tagged arguments: each case runs in a child process, which must
// finish cleanly, deterministically and in time, or stop with one of the package's defined
// fatal errors; never crash, hang or read outside the format (run under the sanitizers).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fmt_test_support.hpp"
#include "pck_fmt/pck_fmt.hpp"
#include "report/report.hpp"

using namespace pck_fmt;

namespace {

constexpr int c_mismatch_status = 3;  // two runs of the same case printed different things
constexpr unsigned c_seconds_per_case = 20;

struct fuzz_case {
  std::string format;
  std::vector<std::string> args;
};

class case_generator {
public:
  explicit case_generator(std::uint32_t seed) : rng_(seed) {}

  fuzz_case next() {
    fuzz_case c;
    const int length = pick(0, 200);
    while (static_cast<int>(c.format.size()) < length) c.format += token();
    c.format.resize(static_cast<std::size_t>(length));
    const int nargs = pick(0, 34);
    for (int k = 0; k < nargs; ++k) c.args.push_back(argument());
    return c;
  }

private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  char any_char() { return static_cast<char>(pick(0, 255)); }
  char one_of(std::string_view chars) {
    return chars[static_cast<std::size_t>(pick(0, static_cast<int>(chars.size()) - 1))];
  }

  std::string token() {
    const int kind = pick(0, 99);
    if (kind < 25) return std::string(1, one_of("%\\{}-0123456789rbdqsn "));
    if (kind < 32) return std::string(1, any_char());
    if (kind < 52) {  // a specifier, sometimes unexpected
      std::string t = "%";
      if (pick(0, 3) == 0) t += '-';
      for (int d = pick(0, 2); d > 0; --d) t += one_of("0123456789");
      if (pick(0, 5) == 0) t += '-';
      t += one_of("rbdqsrbdqsxS%{ ");
      return t;
    }
    if (kind < 62) return {'%', one_of("0112223"), '{'};  // a repeat group
    if (kind < 72) return "}";
    if (kind < 78) return {'\\', one_of("n\\%{}tq")};
    return std::string(1, one_of("abcxyz=,.:;"));
  }

  std::string vector_text(int length) {
    std::string elements;
    const bool binary = pick(0, 1) == 0;
    for (int k = 0; k < length; ++k) elements += binary ? one_of("01") : one_of("UX01ZWLH-");
    return elements;
  }

  std::string argument() {
    using std_logic_1164::logic_array;
    switch (pick(0, 13)) {
      case 0: return fo(fmt_test::u(vector_text(pick(0, 40))));
      case 1: return fo(fmt_test::s(vector_text(pick(0, 40))));
      case 2: return fo(fmt_test::slv(vector_text(pick(0, 70))));
      case 3: return fo(bit_vector::from_string(vector_text(pick(0, 20))));
      case 4: return fo(static_cast<std::int32_t>(rng_()));
      case 5: {
        constexpr std::int32_t extremes[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()};
        return fo(extremes[pick(0, 4)]);
      }
      case 6: return fo(time_value{static_cast<kernel::time_fs>(rng_()) * 1000});
      case 7: return fo(static_cast<std_logic_1164::std_ulogic>(pick(0, 8)));
      case 8: return pick(0, 1) ? fo(bit::one) : fo(pick(0, 1) == 1);
      case 9: return fo(any_char());
      case 10: {  // untagged text with percent signs, backslashes and braces
        std::string text = "t:";
        for (int k = pick(0, 6); k > 0; --k) text += one_of("ab%\\{}n");
        return text;
      }
      case 11: {  // rarely a short argument or a tag with a value of any length, which
                  // may stop the run with a bound check
        if (pick(0, 9) != 0) return fo(pick(-99, 99));
        if (pick(0, 2) == 0) return std::string(static_cast<std::size_t>(pick(0, 1)), any_char());
        std::string text = {one_of("USVIBLC"), ':'};
        for (int k = pick(0, 14); k > 0; --k) text += one_of(" 0123456789-TF1");
        return text;
      }
      case 12: return std::string(fmt_nil);
      default: return {any_char(), any_char()};
    }
  }

  std::mt19937 rng_;
};

// What one run prints: the file's bytes and the line left over.
std::string run_once(const fuzz_case& c) {
  // The format in a buffer of exactly its length, so that a read past it is caught.
  const std::size_t n = c.format.size();
  const std::unique_ptr<char[]> exact(new char[n == 0 ? 1 : n]);
  c.format.copy(exact.get(), n);
  char* bytes = nullptr;
  std::size_t size = 0;
  std::string result;
  {
    textio::text_file file(open_memstream(&bytes, &size), true);
    textio::line l;
    const std::vector<std::string_view> views(c.args.begin(), c.args.end());
    fprint_args(file, l, std::string_view(exact.get(), n), views);
    file.close();
    result.assign(bytes, size);
    result += "|line|" + l;
  }
  std::free(bytes);
  return result;
}

struct outcome {
  int exit_status = -1;  // -1 when the child ended by a signal
  int signal = 0;
  std::string stderr_text;
};

// Runs the case twice in a child process.
outcome run_in_child(const fuzz_case& c) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDERR_FILENO);
    alarm(c_seconds_per_case);
    const bool same = run_once(c) == run_once(c);
    _exit(same ? 0 : c_mismatch_status);
  }
  close(pipe_fds[1]);
  outcome o;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    o.stderr_text.append(buffer, static_cast<std::size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) o.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  return o;
}

std::string printable(const std::string& text) {
  std::string out;
  for (const unsigned char ch : text) {
    if (ch >= 32 && ch < 127) {
      out += static_cast<char>(ch);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      out += hex;
    }
  }
  return out;
}

// The fatal errors a format or an argument may lead to, each alone on stderr.
bool is_defined_stop(const std::string& stderr_text) {
  std::vector<std::string> messages = {
      "fprint: expanded format longer than 16777216 characters",
      "fprint: field width greater than 16777216",
      "overflow in exponentiation",
  };
  for (const int line : {158, 331, 332, 356, 357, 364, 369, 383, 384})
    messages.push_back(test_support::bound_stop(fmt_test::body_path, line));
  const std::string program(report::current_settings().program_name);
  for (const auto& m : messages)
    if (stderr_text == program + ":error: " + m + "\n") return true;
  return false;
}

}  // namespace

TEST(FprintFuzz, RandomFormatsAndArgumentsFinishOrStopCleanly) {
  case_generator generate(20240611u);
  for (int k = 0; k < 1500; ++k) {
    const fuzz_case c = generate.next();
    const outcome o = run_in_child(c);
    const bool clean = o.exit_status == 0 && o.stderr_text.empty();
    const bool defined_fatal = o.exit_status == 1 && is_defined_stop(o.stderr_text);
    if (!clean && !defined_fatal) {
      ADD_FAILURE() << "case " << k << ": format \"" << printable(c.format) << "\" with " << c.args.size()
                    << " arguments: exit " << o.exit_status << ", signal " << o.signal << ", stderr: " << o.stderr_text;
    }
  }
}
