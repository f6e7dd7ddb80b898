// The direct computation the whole-run benchmark compares against: the same file contract as
// the testbench (read "wav_in.dat", write one flushed 4-byte record per input record to
// "wav_out.dat", the first ntaps-1 records 0), the same bits, plain integer arithmetic and no
// simulation. Each record is one write(2) without a stdio buffer: the least the file contract
// (every record on the file as soon as it is made) allows.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int ntaps = 33;
constexpr std::array<std::int64_t, ntaps> h = {0,    -2,   -20,  -62,  -127, -194, -227, -178, 0,    340,  849,
                                               1499, 2225, 2941, 3547, 3953, 4096, 3953, 3547, 2941, 2225, 1499,
                                               849,  340,  0,    -178, -227, -194, -127, -62,  -20,  -2,   0};

// Requantisation of a signed code with `drop` fraction bits dropped into n bits: the sign on
// top and the bits below it (no two's-complement wrap), the magnitude truncated toward zero,
// and the most negative code turned into 0 when bits were dropped.
inline std::int64_t narrow(std::int64_t code, int drop, int n) {
  const bool negative = code < 0;
  const std::int64_t half_range = std::int64_t{1} << (n - 1);
  std::int64_t v = code >> drop;
  v = (negative ? -half_range : 0) + (v & (half_range - 1));
  if (drop > 0) {
    if (negative && (code & ((std::int64_t{1} << drop) - 1)) != 0) {
      v += 1;
      if (v == half_range) v = -half_range;
    }
    if (v == -half_range) v = 0;
  }
  return v;
}

// A two's-complement wrap into n bits.
inline std::int64_t wrap(std::int64_t v, int n) {
  const int shift = 64 - n;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << shift) >> shift;
}

// A product of n bits: the exact product's sign, then its bits one position up (codes of
// 2^-31), a '0' at the bottom.
inline std::int64_t place_product(std::int64_t p, int n) {
  const std::int64_t half_range = std::int64_t{1} << (n - 1);
  return (p < 0 ? -half_range : 0) + ((2 * p) & (half_range - 1));
}

// The products requantised into the tap's output format.
inline std::int64_t first_product(std::int64_t x16, std::int64_t h17) {
  const std::int64_t h16 = narrow(h17, 0, 16);  // the coefficient into (0 downto -15)
  return narrow(place_product(x16 * h16, 32), 16, 17);
}
inline std::int64_t stage_product(std::int64_t x17, std::int64_t h17, int out_bits) {
  return narrow(place_product(x17 * h17, 34), 16, out_bits);
}

std::int32_t filter(const std::array<std::int64_t, ntaps>& window) {
  // window[t] is the 16-bit code of input k-t.
  std::int64_t y = first_product(window[ntaps - 1], h[ntaps - 1]);  // 0 + product in (1 downto -15)
  for (int p = 1; p <= ntaps - 2; ++p) {
    const int t = ntaps - 1 - p;
    y = narrow(y + stage_product(window[t], h[t], 17), 0, 17);  // (2 downto -15) into (1 downto -15)
  }
  const std::int64_t sum = wrap(y + stage_product(window[0], h[0], 16), 17);
  return static_cast<std::int32_t>(narrow(sum, 0, 16));
}

bool read_record(std::FILE* f, std::int32_t& v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

bool write_record(int fd, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  ssize_t n;
  do {
    n = ::write(fd, b, sizeof b);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof b);
}

}  // namespace

int main() {
  std::FILE* in = std::fopen("wav_in.dat", "rb");
  if (!in) {
    std::fprintf(stderr, "fir_direct: cannot open wav_in.dat\n");
    return 1;
  }
  const int out = ::open("wav_out.dat", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    std::fprintf(stderr, "fir_direct: cannot open wav_out.dat\n");
    return 1;
  }
  std::array<std::int64_t, ntaps> window{};
  long count = 0;
  for (std::int32_t record; read_record(in, record); ++count) {
    for (int t = ntaps - 1; t > 0; --t) window[t] = window[t - 1];
    window[0] = wrap(record, 16);
    const std::int32_t y = count < ntaps - 1 ? 0 : filter(window);
    if (!write_record(out, y)) {
      std::fprintf(stderr, "fir_direct: write failed\n");
      return 1;
    }
  }
  std::fclose(in);
  return ::close(out) == 0 ? 0 : 1;
}
