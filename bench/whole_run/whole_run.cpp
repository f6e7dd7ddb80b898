// The whole-run benchmark: the testbench binary and the direct computation (fir_direct) run
// side by side on the same random input, each in a folder of its own, a few times each,
// alternating. Reports samples per second (best run), the ratio of the two, the peak memory of
// each (getrusage of the child), and checks that both wrote the same records.
//
//   bench_whole_run [samples] [repeats]      (defaults: 1000000, 3)
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

struct measurement {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

// Runs binary with args in dir (stdout and stderr to /dev/null), timing it and reading its
// peak resident size from its own resource usage.
measurement run_in(const std::filesystem::path& dir, const std::string& binary, const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  measurement m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_kib = usage.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void write_random_input(const std::filesystem::path& p, long samples) {
  std::mt19937 gen(20240601u);
  std::uniform_int_distribution<std::int32_t> dist(-32768, 32767);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(samples) * 4);
  for (long k = 0; k < samples; ++k) {
    const auto u = static_cast<std::uint32_t>(dist(gen));
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(u >> (8 * b)));
  }
  std::ofstream(p, std::ios::binary) << bytes;
}

struct side {
  const char* name;
  std::string binary;
  std::vector<std::string> args;
  std::filesystem::path dir;
  std::vector<measurement> runs;
};

}  // namespace

int main(int argc, char** argv) {
  const long samples = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("fir_whole_run_" + std::to_string(getpid()));
  std::filesystem::create_directories(root);

  const std::string stop = "--stop-time=" + std::to_string(260 + 10 * samples) + "ns";
  side sim{"simulation", TB_FIR_PARALLEL_BINARY, {stop}, root / "simulation", {}};
  side direct{"direct", FIR_DIRECT_BINARY, {}, root / "direct", {}};
  for (side* s : {&sim, &direct}) {
    std::filesystem::create_directories(s->dir);
    write_random_input(s->dir / "wav_in.dat", samples);
  }

  for (int r = 0; r < repeats; ++r)
    for (side* s : {&sim, &direct}) s->runs.push_back(run_in(s->dir, s->binary, s->args));

  std::printf("whole run, %ld random samples, best of %d runs each\n", samples, repeats);
  double best[2] = {0, 0};
  int i = 0;
  for (side* s : {&sim, &direct}) {
    const auto fastest = std::min_element(s->runs.begin(), s->runs.end(),
                                          [](const measurement& a, const measurement& b) { return a.seconds < b.seconds; });
    best[i++] = fastest->seconds;
    std::printf("  %-10s  %8.3f s  %10.0f samples/s  peak %7ld KiB  exit %d\n", s->name, fastest->seconds,
                static_cast<double>(samples) / fastest->seconds, fastest->peak_kib, fastest->status);
  }
  std::printf("  ratio simulation / direct: %.2f\n", best[0] / best[1]);

  const std::string a = read_file(sim.dir / "wav_out.dat");
  const std::string b = read_file(direct.dir / "wav_out.dat");
  const bool same = a == b && a.size() == static_cast<std::size_t>(samples) * 4;
  std::printf("  outputs %s (%zu bytes)\n", same ? "identical" : "DIFFER", a.size());
  std::filesystem::remove_all(root);
  return same ? 0 : 1;
}
