// The data path's arithmetic on defined values: the product and the sum of two (1 downto -15)
// values, as every tap of the filter computes them.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "fixed_pt/fixed_pt.hpp"

namespace {

using namespace fixed_pt;

// A few different (1 downto -15) operands, so that no result is a constant.
std::array<sfixed_t, 8> tap_operands() {
  constexpr std::uint64_t codes[] = {0x00001, 0x1ffff, 0x10000, 0x0ffff, 0x0a5a5, 0x15a5a, 0x08000, 0x18001};
  std::array<sfixed_t, 8> values;
  for (std::size_t k = 0; k < values.size(); ++k) {
    values[k] = sfixed_t(logic_array::from_code(1, -15, codes[k]));
  }
  return values;
}

void BM_product_17x17(benchmark::State& state) {
  const auto v = tap_operands();
  std::size_t k = 0;
  for (auto _ : state) {
    sfixed_t p = v[k & 7] * v[(k + 3) & 7];
    benchmark::DoNotOptimize(p);
    ++k;
  }
}
BENCHMARK(BM_product_17x17);

void BM_sum_17_17(benchmark::State& state) {
  const auto v = tap_operands();
  std::size_t k = 0;
  for (auto _ : state) {
    sfixed_t s = v[k & 7] + v[(k + 5) & 7];
    benchmark::DoNotOptimize(s);
    ++k;
  }
}
BENCHMARK(BM_sum_17_17);

// The last tap: a (1 downto -15) partial sum plus a (0 downto -15) product share.
void BM_sum_17_16(benchmark::State& state) {
  const auto v = tap_operands();
  const sfixed_t narrow(logic_array::from_code(0, -15, 0x4321));
  std::size_t k = 0;
  for (auto _ : state) {
    sfixed_t s = v[k & 7] + narrow;
    benchmark::DoNotOptimize(s);
    ++k;
  }
}
BENCHMARK(BM_sum_17_16);

// The same with the formats fixed in advance, the result written in place (a stage's use).
void BM_product_17x17_fixed_formats(benchmark::State& state) {
  const auto v = tap_operands();
  const sfixed_product multiply(v[0], v[0]);
  sfixed_t p = multiply.proto();
  std::size_t k = 0;
  for (auto _ : state) {
    multiply.apply(v[k & 7], v[(k + 3) & 7], p);
    benchmark::DoNotOptimize(p);
    ++k;
  }
}
BENCHMARK(BM_product_17x17_fixed_formats);

void BM_sum_17_17_fixed_formats(benchmark::State& state) {
  const auto v = tap_operands();
  const sfixed_sum add(v[0], v[0]);
  sfixed_t s = add.proto();
  std::size_t k = 0;
  for (auto _ : state) {
    add.apply(v[k & 7], v[(k + 5) & 7], s);
    benchmark::DoNotOptimize(s);
    ++k;
  }
}
BENCHMARK(BM_sum_17_17_fixed_formats);

// The general per-element path on the same operands, for scale.
void BM_product_17x17_general(benchmark::State& state) {
  const auto v = tap_operands();
  std::size_t k = 0;
  for (auto _ : state) {
    sfixed_t p = detail::mul_general(v[k & 7], v[(k + 3) & 7]);
    benchmark::DoNotOptimize(p);
    ++k;
  }
}
BENCHMARK(BM_product_17x17_general);

}  // namespace
