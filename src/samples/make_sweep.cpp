// Writes the test signal src/samples/sweep.dat: a linear frequency sweep from 20 Hz to the
// Nyquist frequency over 3 seconds at 16 kHz, at 70 % of full scale, plus a small uniform
// noise, as raw 32-bit little-endian samples (the testbench's input format).
//
//   make_sweep [file] [samples]      (defaults: sweep.dat, 48000)
//
// Deterministic: the noise comes from a fixed-seed linear congruential generator, the phase
// is accumulated in double precision and each sample is rounded to the nearest integer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double sample_rate = 16000.0;
constexpr double start_hz = 20.0;
constexpr double stop_hz = sample_rate / 2.0;
constexpr double amplitude = 0.7 * 32767.0;
constexpr int noise_span = 1024;  // noise uniform in [-512, 511]

struct lcg {
  std::uint32_t state = 12345u;
  // The high bits of a 32-bit LCG (Numerical Recipes constants).
  int next_noise() {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 22) - noise_span / 2;
  }
};

bool write_sample(std::FILE* f, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                  static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  return std::fwrite(bytes, 1, 4, f) == 4;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "sweep.dat";
  const long samples = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 48000;
  std::FILE* f = std::fopen(name, "wb");
  if (!f) {
    std::fprintf(stderr, "make_sweep: cannot open %s\n", name);
    return 1;
  }
  lcg noise;
  const double duration = static_cast<double>(samples) / sample_rate;
  const double sweep_rate = (stop_hz - start_hz) / duration;  // Hz per second
  double phase = 0.0;                                         // in cycles
  for (long k = 0; k < samples; ++k) {
    const double t = static_cast<double>(k) / sample_rate;
    const double freq = start_hz + sweep_rate * t;
    const double s = amplitude * std::sin(2.0 * 3.141592653589793 * phase);
    const auto v = static_cast<std::int32_t>(std::lround(s)) + noise.next_noise();
    if (!write_sample(f, v)) {
      std::fprintf(stderr, "make_sweep: write failed\n");
      std::fclose(f);
      return 1;
    }
    phase += freq / sample_rate;
    phase -= std::floor(phase);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
