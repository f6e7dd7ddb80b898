// Data-path operations of the fixed_pt core on defined values.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "fixed_pt/fixed_pt_core.hpp"

namespace {

using namespace fixed_pt;

// A small ring of inputs so that the branch predictor does not learn one value.
template <class T>
struct inputs {
  std::array<T, 64> values;
  std::size_t next = 0;
  // The index runs on and is never reset; the mask wraps it, which works only because 64 is a
  // power of two, so the array size and the mask must change together. The reference points into
  // this object.
  const T& get() { return values[next++ & 63]; }
};

inputs<sfixed_t> products() {
  inputs<sfixed_t> in;
  std::uint64_t x = 0x9e3779b97f4a7c15ull;
  for (auto& v : in.values) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // A (2 downto -31) value has 34 elements, and the shift by 30 leaves exactly the upper 34 bits
    // of x. The low bits of such a generator repeat with short periods.
    v = sfixed_t(logic_array::from_code(2, -31, x >> 30));
  }
  return in;
}

void BM_reshape_product_to_stage_format(benchmark::State& state) {
  auto in = products();
  // From (2 downto -31) this drops 16 fraction bits and one integer bit, so both the rounding and
  // the saturation mode have something to act on.
  const sfixed_t proto = sproto(17, 1);  // (1 downto -15)
  // Argument 0 is the rounding mode and 1 the saturation mode, in the order of the Args rows
  // below.
  const auto rnd = static_cast<round_mode_t>(state.range(0));
  const auto sat = static_cast<saturate_mode_t>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(reshape(in.get(), proto, rnd, sat));
}
BENCHMARK(BM_reshape_product_to_stage_format)
    ->ArgNames({"rnd", "sat"})
    ->Args({static_cast<int>(round_mode_t::none), static_cast<int>(saturate_mode_t::none)})
    ->Args({static_cast<int>(round_mode_t::round_nearest), static_cast<int>(saturate_mode_t::saturate)})
    ->Args({static_cast<int>(round_mode_t::round_convergent), static_cast<int>(saturate_mode_t::saturate)});

// The modes left out, as the filter writes it: the inline truncating path.
void BM_reshape_default_modes(benchmark::State& state) {
  auto in = products();
  const sfixed_t proto = sproto(17, 1);
  for (auto _ : state) benchmark::DoNotOptimize(reshape(in.get(), proto));
}
BENCHMARK(BM_reshape_default_modes);

void BM_reshape_pair_form(benchmark::State& state) {
  auto in = products();
  for (auto _ : state) benchmark::DoNotOptimize(to_sfixed(in.get(), 17, 1));
}
BENCHMARK(BM_reshape_pair_form);

void BM_reshaper_precomputed(benchmark::State& state) {
  auto in = products();
  // The source format given here must be that of products(). Built before the loop, so that only
  // apply is timed.
  const sfixed_reshaper to_stage(sfixed_t(2, direction::downto, -31), sproto(17, 1));
  sfixed_t out = sproto(17, 1);
  for (auto _ : state) {
    to_stage.apply(in.get(), out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_reshaper_precomputed);

void BM_reshape_general_path(benchmark::State& state) {
  auto in = products();
  const sfixed_t proto = sproto(17, 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(detail::reshape_general(in.get(), proto, round_mode_t::none, saturate_mode_t::none));
}
BENCHMARK(BM_reshape_general_path);

void BM_to_sfixed_integer_proto(benchmark::State& state) {
  const sfixed_t proto = sproto(16, 0);  // (0 downto -15)
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(to_sfixed(k, proto));
    // The step is odd, so k takes all 32768 values before it repeats: 0, 7919, 15838, 23757,
    // 31676, then 39595 wraps to 6827.
    k = (k + 7919) & 0x7fff;
  }
}
BENCHMARK(BM_to_sfixed_integer_proto);

void BM_to_integer_sfixed(benchmark::State& state) {
  inputs<sfixed_t> in;
  // The largest code, 63 * 1021 = 64323, still fits 16 bits; from i = 33 (33693) the sign bit is
  // set, so negative values are covered too.
  for (std::size_t i = 0; i < in.values.size(); ++i) in.values[i] = sfixed_t(logic_array::from_code(0, -15, i * 1021));
  for (auto _ : state) benchmark::DoNotOptimize(to_integer(in.get()));
}
BENCHMARK(BM_to_integer_sfixed);

void BM_to_sfixed_row(benchmark::State& state) {
  sfixed_array_t coeffs(0, direction::to, 32, 1, direction::downto, -15, std_ulogic::zero);
  int row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(to_sfixed(coeffs, row));
    // Row 32 is the last index of the array (0 to 32).
    row = row == 32 ? 0 : row + 1;
  }
}
BENCHMARK(BM_to_sfixed_row);

}  // namespace
