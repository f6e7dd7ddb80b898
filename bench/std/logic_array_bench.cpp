// The value type's own costs on one-word values (the filter's 17-element words): copy,
// assignment, construction with a fill and from a raw code.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "std/logic_array.hpp"

namespace {

using std_logic_1164::direction;
using std_logic_1164::logic_array;

std::array<logic_array, 8> words() {
  std::array<logic_array, 8> v;
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (auto& w : v) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    w = logic_array::from_code(1, -15, x >> 40);
  }
  return v;
}

void one_word_copy(benchmark::State& state) {
  const auto v = words();
  std::size_t k = 0;
  for (auto _ : state) {
    // The copy is constructed and destroyed in each iteration, so the time covers both.
    logic_array c(v[k++ & 7]);
    benchmark::DoNotOptimize(c);
  }
}

void one_word_assignment(benchmark::State& state) {
  const auto v = words();
  // Starting from v[0] gives the target the same bounds as every source, so no assignment in the
  // loop changes its length.
  logic_array target = v[0];
  std::size_t k = 0;
  for (auto _ : state) {
    target = v[k++ & 7];
    benchmark::DoNotOptimize(target);
  }
}

void one_word_filled(benchmark::State& state) {
  int high = 1;
  for (auto _ : state) {
    logic_array c(high, direction::downto, -15, std_logic_1164::std_ulogic::zero);
    benchmark::DoNotOptimize(c);
    // Passing the bound itself makes the compiler assume it may have changed. Otherwise it could
    // treat high as the constant 1 and fold the length computation out of the measured
    // constructor.
    benchmark::DoNotOptimize(high);
  }
}

void one_word_from_code(benchmark::State& state) {
  std::uint64_t code = 0x12345;
  for (auto _ : state) {
    logic_array c(std_logic_1164::binary_code{1, -15, code});
    benchmark::DoNotOptimize(c);
    // A code that changes on each pass keeps the construction from being computed once and reused.
    code += 0x9E37;
  }
}

}  // namespace

BENCHMARK(one_word_copy);
BENCHMARK(one_word_assignment);
BENCHMARK(one_word_filled);
BENCHMARK(one_word_from_code);
