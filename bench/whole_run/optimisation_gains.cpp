// What each optimisation of the kernel's cycle saves on the testbench: the default testbench
// runs in this process on random samples with the held wakes and the cycle records each on
// or off, in alternating rounds; the median time per simulated sample of each setting is
// printed beside the setting with both off.
//
//   optimisation_gains [samples] [rounds]         (defaults: 20000, 5)
//   optimisation_gains --only=SETTING [samples]   one run of one setting (for callgrind):
//                                                 both, held, records or none
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "elaborate.hpp"
#include "kernel/kernel.hpp"
#include "random_samples.hpp"

namespace {

struct setting {
  const char* name;
  bool held_wakes;
  bool cycle_records;
  std::vector<double> seconds;
};

// Elaborates and runs the testbench over every sample; the seconds of the run.
double run_once(const setting& s, long samples) {
  kernel::reset();
  kernel::set_held_wakes(s.held_wakes);
  kernel::set_cycle_replay(s.cycle_records);
  elaborate_tb_fir_parallel(tb_fir_parallel_generics{});
  const auto start = std::chrono::steady_clock::now();
  kernel::run({(260 + 10 * samples) * kernel::ns, 5000});
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<setting> settings = {
      {"both", true, true, {}}, {"held", true, false, {}}, {"records", false, true, {}}, {"none", false, false, {}}};
  const char* only = nullptr;
  int arg = 1;
  if (argc > 1 && std::strncmp(argv[1], "--only=", 7) == 0) {
    only = argv[1] + 7;
    arg = 2;
  }
  const long samples = argc > arg ? std::strtol(argv[arg], nullptr, 10) : 20000;
  const int rounds = std::max(1, argc > arg + 1 ? std::atoi(argv[arg + 1]) : 5);

  const auto dir = std::filesystem::temp_directory_path() / ("fir_gains_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  bench_support::write_random_samples("wav_in.dat", samples, 7u);
  // Reports of the first 32 records go to stderr; keep the measurement's output readable.
  if (!std::freopen("/dev/null", "w", stderr)) return 2;

  int status = 0;
  if (only != nullptr) {
    const auto s =
        std::find_if(settings.begin(), settings.end(), [&](const setting& x) { return x.name == std::string(only); });
    if (s == settings.end()) {
      std::printf("unknown setting %s (both, held, records, none)\n", only);
      status = 2;
    } else {
      std::printf("%s: %.3f s for %ld samples\n", s->name, run_once(*s, samples), samples);
    }
  } else {
    for (int r = 0; r < rounds; ++r) {
      for (setting& s : settings) s.seconds.push_back(run_once(s, samples));
    }
    const double none = median(settings.back().seconds) / static_cast<double>(samples);
    std::printf("optimisations of the cycle, %ld random samples, %d rounds, medians\n", samples, rounds);
    for (const setting& s : settings) {
      const double per_sample = median(s.seconds) / static_cast<double>(samples);
      std::printf("  %-8s held wakes %-3s cycle records %-3s  %7.3f us/sample  %5.2f x faster than none\n", s.name,
                  s.held_wakes ? "on" : "off", s.cycle_records ? "on" : "off", per_sample * 1e6, none / per_sample);
    }
  }
  kernel::reset();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return status;
}
