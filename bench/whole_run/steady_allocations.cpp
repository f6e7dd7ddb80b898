// Heap allocations of the simulation in its steady state: the default testbench runs in this
// process on random samples; operator new is replaced by a counting one, and the counts over
// two equally long stretches of the run (after the first thousand clocks) must both be 0.
//
//   steady_allocations [clocks per stretch]      (default 20000)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "counting_new.hpp"
#include "elaborate.hpp"
#include "kernel/kernel.hpp"
#include "random_samples.hpp"

int main(int argc, char** argv) {
  const long clocks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  const long warm_up = 1000;
  const long samples = warm_up + 2 * clocks + 10;
  const auto dir = std::filesystem::temp_directory_path() / ("fir_steady_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  bench_support::write_random_samples("wav_in.dat", samples, 7u);
  // Reports of the first 32 records go to stderr; keep the measurement's output readable.
  if (!std::freopen("/dev/null", "w", stderr)) return 2;

  elaborate_tb_fir_parallel(tb_fir_parallel_generics{});
  const kernel::time_fs period = 10 * kernel::ns;
  kernel::time_fs t = 60 * kernel::ns + warm_up * period;
  kernel::run({t, 5000});
  std::uint64_t counts[2];
  for (std::uint64_t& count : counts) {
    const std::uint64_t before = bench_support::allocations();
    t += clocks * period;
    kernel::run({t, 5000});
    count = bench_support::allocations() - before;
  }
  std::printf("heap allocations over two stretches of %ld clocks after %ld clocks: %llu, %llu\n", clocks, warm_up,
              static_cast<unsigned long long>(counts[0]), static_cast<unsigned long long>(counts[1]));
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return counts[0] == 0 && counts[1] == 0 ? 0 : 1;
}
