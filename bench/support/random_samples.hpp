// Helpers shared by the benchmarks: an input file of random samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace bench_support {

// n random 16-bit samples as 32-bit little-endian records, the same for the same seed.
inline void write_random_samples(const std::filesystem::path& p, long n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<std::int32_t> dist(-32768, 32767);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(n) * 4);
  for (long k = 0; k < n; ++k) {
    const auto u = static_cast<std::uint32_t>(dist(gen));
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(u >> (8 * b)));
  }
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace bench_support
