// An independent model of the filter's output, in plain integer arithmetic on raw codes.
//
// It follows the fixed-point rules the filter is built on, written out directly rather than
// through the fixed-point library under test:
//   - a product of two signed codes is exact, placed one position above the exact product's
//     lowest bit (one '0' below), its sign kept on top;
//   - dropping fraction bits truncates toward zero, and a result equal to the most negative
//     code then becomes 0;
//   - narrowing without saturation keeps the sign on top and the bits below the new top
//     (not a two's-complement wrap);
//   - a sum of two values with different top indices is formed without an extra bit and wraps.
// Formats are (high downto low); a value is code * 2^low.
#pragma once

#include <cstdint>
#include <vector>

namespace fir_reference {

struct value {
  std::int64_t code;
  int high;
  int low;
  int length() const { return high - low + 1; }
};

// code read as a two's-complement number of n bits.
inline std::int64_t wrap(std::int64_t code, int n) {
  const std::uint64_t mask = n >= 64 ? ~0ULL : (1ULL << n) - 1;
  std::uint64_t u = static_cast<std::uint64_t>(code) & mask;
  if (n < 64 && (u >> (n - 1)) & 1) u |= ~mask;
  return static_cast<std::int64_t>(u);
}

// Requantisation with truncation and without saturation.
inline value requantise(value a, int high, int low) {
  const int n = high - low + 1;
  const bool negative = a.code < 0;
  std::int64_t code = a.code;
  bool dropped_one = false;
  const bool drops_fraction = a.low < low;
  if (drops_fraction) {
    const int k = low - a.low;
    dropped_one = (code & ((std::int64_t{1} << k) - 1)) != 0;
    code >>= k;  // arithmetic: floor
  } else {
    code *= std::int64_t{1} << (a.low - low);
  }
  if (a.high > high) {
    // The sign on top, then the bits below the new top.
    const std::int64_t below = code & ((std::int64_t{1} << (n - 1)) - 1);
    code = (negative ? -(std::int64_t{1} << (n - 1)) : 0) + below;
  }
  if (negative && dropped_one) code = wrap(code + 1, n);  // magnitude truncated toward zero
  if (drops_fraction && code == -(std::int64_t{1} << (n - 1))) code = 0;
  return {code, high, low};
}

inline value multiply(value a, value b) {
  int high = a.high + b.high;
  if ((a.high == 0 || b.high == 0) && high > 0) high -= 1;
  const int n = a.length() + b.length();
  const int low = high - n + 1;
  const int shift = (a.low + b.low) - low;
  const std::int64_t p = a.code * b.code;
  const std::int64_t below = (p * (std::int64_t{1} << shift)) & ((std::int64_t{1} << (n - 1)) - 1);
  return {(p < 0 ? -(std::int64_t{1} << (n - 1)) : 0) + below, high, low};
}

inline value add(value a, value b) {
  const int high = (a.high > b.high ? a.high : b.high) + (a.high == b.high ? 1 : 0);
  const int low = a.low < b.low ? a.low : b.low;
  const std::int64_t sum = a.code * (std::int64_t{1} << (a.low - low)) + b.code * (std::int64_t{1} << (b.low - low));
  return {wrap(sum, high - low + 1), high, low};
}

// The testbench's formats: input and output (0 downto -15), stage (1 downto -15).
struct formats {
  int in_high = 0, in_low = -15;
  int stage_high = 1, stage_low = -15;
  int out_high = 0, out_low = -15;
};

// One tap: the sample and coefficient in the tap's input format, the product and the sum in
// its output format.
inline value tap(value sum_in, value sample, value coefficient, int in_high, int in_low, int out_high, int out_low) {
  const value x = requantise(sample, in_high, in_low);
  const value h = requantise(coefficient, in_high, in_low);
  const value y = requantise(sum_in, in_high, in_low);
  const value product = requantise(multiply(x, h), out_high, out_low);
  return requantise(add(y, product), out_high, out_low);
}

// The filter's output code for the newest sample window: window[t] is input code k-t
// (16-bit codes), coefficients[t] the 17-bit code of row t; ntaps = coefficients.size() >= 2.
inline std::int64_t output(const std::vector<std::int64_t>& window, const std::vector<std::int64_t>& coefficients,
                           formats f = {}) {
  const int ntaps = static_cast<int>(coefficients.size());
  auto sample = [&](int t) { return value{window[static_cast<std::size_t>(t)], f.in_high, f.in_low}; };
  auto coef = [&](int t) { return value{coefficients[static_cast<std::size_t>(t)], f.stage_high, f.stage_low}; };
  // First tap: the oldest sample, coefficient ntaps-1, a zero partial sum in the input format.
  value sum =
      tap({0, f.in_high, f.in_low}, sample(ntaps - 1), coef(ntaps - 1), f.in_high, f.in_low, f.stage_high, f.stage_low);
  for (int p = 1; p <= ntaps - 2; ++p) {
    const int t = ntaps - 1 - p;
    const value x = requantise(sample(t), f.stage_high, f.stage_low);  // passed on by the first tap
    sum = tap(sum, x, coef(t), f.stage_high, f.stage_low, f.stage_high, f.stage_low);
  }
  const value x = requantise(sample(0), f.stage_high, f.stage_low);
  return tap(sum, x, coef(0), f.stage_high, f.stage_low, f.out_high, f.out_low).code;
}

// The 16-bit input code of an input record: its low 16 bits, two's complement.
inline std::int64_t input_code(std::int32_t record) { return wrap(record, 16); }

// Every output record of a run over the input records: the first ntaps-1 are 0 (their sums
// take in products of the still undefined input word).
inline std::vector<std::int32_t> run(const std::vector<std::int32_t>& records,
                                     const std::vector<std::int64_t>& coefficients) {
  const int ntaps = static_cast<int>(coefficients.size());
  std::vector<std::int32_t> out;
  std::vector<std::int64_t> window(static_cast<std::size_t>(ntaps));
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (k + 1 < static_cast<std::size_t>(ntaps)) {
      out.push_back(0);
      continue;
    }
    for (int t = 0; t < ntaps; ++t)
      window[static_cast<std::size_t>(t)] = input_code(records[k - static_cast<std::size_t>(t)]);
    out.push_back(static_cast<std::int32_t>(output(window, coefficients)));
  }
  return out;
}

// The testbench's quantised low-pass coefficients, row 0 first.
inline const std::vector<std::int64_t>& lowpass_33() {
  static const std::vector<std::int64_t> codes = {0,    -2,   -20,  -62,  -127, -194, -227, -178, 0,    340,  849,
                                                  1499, 2225, 2941, 3547, 3953, 4096, 3953, 3547, 2941, 2225, 1499,
                                                  849,  340,  0,    -178, -227, -194, -127, -62,  -20,  -2,   0};
  return codes;
}

}  // namespace fir_reference
