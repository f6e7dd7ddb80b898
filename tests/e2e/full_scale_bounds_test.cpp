// End-to-end runs whose last output is exactly the largest or the smallest 16-bit value: both
// bounds are valid outputs, written like any other record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fir_reference.hpp"
#include "run_harness.hpp"

namespace {

using records = std::vector<std::int32_t>;

constexpr std::size_t ntaps = 33;
constexpr std::size_t centre = ntaps / 2;
const std::string metavalue_warning = ":(assertion warning): NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0";

// The exact sum of the window ending at the last record, each product truncated toward zero.
std::int64_t window_sum(const records& input) {
  const std::vector<std::int64_t>& h = fir_reference::lowpass_33();
  std::int64_t sum = 0;
  for (std::size_t t = 0; t < ntaps; ++t) {
    const std::int64_t p = h[t] * input[input.size() - 1 - t];
    sum += p < 0 ? -((-p) >> 15) : p >> 15;
  }
  return sum;
}

// 33 full-scale records, each of the sign of its coefficient (opposite to it when bound is
// negative), and a centre record, nearest zero, that brings the sum to the bound exactly.
std::optional<records> window_summing_to(std::int64_t bound) {
  const std::vector<std::int64_t>& h = fir_reference::lowpass_33();
  const bool follow = bound > 0;
  records input(ntaps);
  for (std::size_t t = 0; t < ntaps; ++t) input[ntaps - 1 - t] = (h[t] < 0) == follow ? -32768 : 32767;
  for (std::int32_t magnitude = 0; magnitude <= 32768; ++magnitude) {
    for (const std::int32_t c : {magnitude, -magnitude}) {
      if (c < -32768 || c > 32767) continue;
      input[centre] = c;
      if (window_sum(input) == bound) return input;
    }
  }
  return std::nullopt;
}

class TbFirParallelBounds : public testing::TestWithParam<std::int32_t> {
protected:
  test_support::scratch_dir dir_;
};

TEST_P(TbFirParallelBounds, LastOutputOnTheBound) {
  const std::int32_t bound = GetParam();
  const std::optional<records> input = window_summing_to(bound);
  ASSERT_TRUE(input.has_value()) << "no centre record brings the sum to " << bound;
  const records want = fir_reference::run(*input, fir_reference::lowpass_33());
  ASSERT_EQ(want.back(), bound) << "the model must land on the bound, not wrap onto it";

  e2e::write_file(dir_.path() / "wav_in.dat", e2e::records_to_bytes(*input));
  const std::string stop = std::to_string(260 + 10 * ntaps) + "ns";
  const e2e::run_result r = e2e::run_in(dir_.path(), TB_FIR_PARALLEL_BINARY, {"--stop-time=" + stop});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  ASSERT_TRUE(r.wav_out.has_value());
  EXPECT_EQ(e2e::bytes_to_records(*r.wav_out), want);
  EXPECT_EQ(r.wav_out->size(), 4 * ntaps);

  // Only the metavalue warnings of the first 32 edges and "Test finished".
  const std::vector<std::string> lines = e2e::split_lines(r.err);
  ASSERT_EQ(lines.size(), ntaps) << r.err;
  for (std::size_t k = 0; k + 1 < ntaps; ++k) {
    const std::string at = ":@" + std::to_string(80 + 10 * k) + "ns" + metavalue_warning;
    EXPECT_TRUE(lines[k].ends_with(at)) << lines[k];
  }
  EXPECT_EQ(lines.back(), test_support::assertion_line("tb_fir_parallel", 173, 16, stop, "error", "Test finished"));
}

INSTANTIATE_TEST_SUITE_P(FullScale, TbFirParallelBounds, testing::Values(32767, -32768),
                         [](const testing::TestParamInfo<std::int32_t>& param_info) {
                           return param_info.param > 0 ? std::string("Largest") : std::string("Smallest");
                         });

}  // namespace
