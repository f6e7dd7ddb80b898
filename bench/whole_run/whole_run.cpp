// The whole-run benchmark: the testbench binary and the direct computation (fir_direct) run
// side by side on the same random input, each in a folder of its own, a few times each,
// alternating. Reports samples per second (median run), the median over the pairs of the
// ratio of the two, the peak memory of each (sampled from /proc while it runs), and checks
// that both wrote the same records.
//
//   bench_whole_run [samples] [pairs]      (defaults: 1000000, 3)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "random_samples.hpp"

namespace {

struct measurement {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

// The peak resident size of a running process (VmHWM of its own memory map), 0 once it is gone.
long peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// Runs binary with args in dir (stdout and stderr to /dev/null), timing it. Its peak memory is
// read from /proc while it runs: the resource usage the kernel reports at exit would include
// the memory of this launching process, which the child shares or copies until its exec.
measurement run_in(const std::filesystem::path& dir, const std::string& binary, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  measurement m;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // Zombies keep no memory map, so poll with WNOWAIT and read the peak before reaping.
    for (;;) {
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
      m.peak_kib = std::max(m.peak_kib, peak_resident_kib(pid));
      usleep(2000);
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    waitpid(pid, &status, 0);
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return m;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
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
  const int repeats = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("fir_whole_run_" + std::to_string(getpid()));
  std::filesystem::create_directories(root);

  const std::string stop = "--stop-time=" + std::to_string(260 + 10 * samples) + "ns";
  side sim{"simulation", TB_FIR_PARALLEL_BINARY, {stop}, root / "simulation", {}};
  side direct{"direct", FIR_DIRECT_BINARY, {}, root / "direct", {}};
  for (side* s : {&sim, &direct}) {
    std::filesystem::create_directories(s->dir);
    bench_support::write_random_samples(s->dir / "wav_in.dat", samples, 20240601u);
  }

  for (int r = 0; r < repeats; ++r)
    for (side* s : {&sim, &direct}) s->runs.push_back(run_in(s->dir, s->binary, s->args));

  std::printf("whole run, %ld random samples, %d alternating pairs, medians\n", samples, repeats);
  for (side* s : {&sim, &direct}) {
    std::vector<measurement> sorted = s->runs;
    std::sort(sorted.begin(), sorted.end(),
              [](const measurement& a, const measurement& b) { return a.seconds < b.seconds; });
    const measurement& median = sorted[sorted.size() / 2];
    std::printf("  %-10s  %8.3f s  %10.0f samples/s  peak %7ld KiB  exit %d\n", s->name, median.seconds,
                static_cast<double>(samples) / median.seconds, median.peak_kib, median.status);
  }
  std::vector<double> ratios;
  for (int r = 0; r < repeats; ++r) ratios.push_back(sim.runs[r].seconds / direct.runs[r].seconds);
  std::sort(ratios.begin(), ratios.end());
  std::printf("  ratio simulation / direct: median %.2f (pairs from %.2f to %.2f)\n", ratios[ratios.size() / 2],
              ratios.front(), ratios.back());

  const std::string a = read_file(sim.dir / "wav_out.dat");
  const std::string b = read_file(direct.dir / "wav_out.dat");
  const bool same = a == b && a.size() == static_cast<std::size_t>(samples) * 4;
  std::printf("  outputs %s (%zu bytes)\n", same ? "identical" : "DIFFER", a.size());
  std::filesystem::remove_all(root);
  return same ? 0 : 1;
}
