// The numeric_std operations the filter runs on every clock, on defined 17- and 34-element
// signed vectors (the stage and product widths of the filter).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "std/numeric_std.hpp"

namespace {

using numeric_std::signed_;

// A few different operand values so that the loop does not see one constant.
std::vector<signed_> operands(int length) {
  std::vector<signed_> v;
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (int k = 0; k < 8; ++k) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    v.push_back(signed_(std_logic_1164::logic_array::from_code(length - 1, 0, x >> 7)));
  }
  return v;
}

void signed_add(benchmark::State& state) {
  const auto v = operands(static_cast<int>(state.range(0)));
  std::size_t k = 0;
  for (auto _ : state) {
    signed_ r = v[k & 7] + v[(k + 3) & 7];
    benchmark::DoNotOptimize(r);
    ++k;
  }
}

void signed_multiply(benchmark::State& state) {
  const auto v = operands(static_cast<int>(state.range(0)));
  std::size_t k = 0;
  for (auto _ : state) {
    signed_ r = v[k & 7] * v[(k + 5) & 7];
    benchmark::DoNotOptimize(r);
    ++k;
  }
}

void signed_to_integer(benchmark::State& state) {
  // to_integer of a 34-element vector must fit an integer: keep its value small.
  auto v = operands(static_cast<int>(state.range(0)));
  for (auto& s : v) s = numeric_std::resize(numeric_std::resize(s, 17), static_cast<int>(state.range(0)));
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numeric_std::to_integer(v[k & 7]));
    ++k;
  }
}

void signed_add_with_metavalue(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const signed_ u(std_logic_1164::logic_array::downto(n - 1, 0));  // all 'U'
  const auto v = operands(n);
  std::size_t k = 0;
  for (auto _ : state) {
    signed_ r = u + v[k & 7];
    benchmark::DoNotOptimize(r);
    ++k;
  }
}

}  // namespace

BENCHMARK(signed_add)->Arg(17)->Arg(34);
BENCHMARK(signed_multiply)->Arg(17)->Arg(34);
BENCHMARK(signed_to_integer)->Arg(17)->Arg(34);
BENCHMARK(signed_add_with_metavalue)->Arg(17)->Arg(34);
