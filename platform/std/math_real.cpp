#include "math_real.hpp"

#include "report/report.hpp"

namespace math_real {

namespace {
bool init_flag = false;

[[noreturn]] void overflow() { report::fatal("overflow in exponentiation"); }
[[noreturn]] void negative_exponent() { report::fatal("negative exponent in exponentiation"); }
}  // namespace

double pow2(int n) {
  // ldexp scales exactly; below the smallest subnormal it gives 0.0, above the largest
  // finite power +inf.
  return std::ldexp(1.0, n);
}

std::int32_t int_pow2(std::int32_t n) {
  if (n < 0) negative_exponent();
  if (n >= 31) overflow();
  return std::int32_t{1} << n;
}

std::int32_t int_pow(std::int32_t base, std::int32_t n) {
  if (n < 0) negative_exponent();
  // Bases 0, 1 and -1 never overflow, however large n is.
  if (base == 0) return n == 0 ? 1 : 0;
  if (base == 1) return 1;
  if (base == -1) return n % 2 == 0 ? 1 : -1;
  std::int64_t result = 1;
  for (std::int32_t k = 0; k < n; ++k) {  // |base| >= 2: at most 31 steps before overflow
    result *= base;
    if (result > INT32_MAX || result < INT32_MIN) overflow();
  }
  return static_cast<std::int32_t>(result);
}

void init() { init_flag = true; }
bool initialised() { return init_flag; }

}  // namespace math_real
