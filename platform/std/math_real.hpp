// math_real: real (binary64) mathematics, and the exact powers of two of the platform's
// exponentiation operators.
#pragma once

#include <cmath>
#include <cstdint>

namespace math_real {

inline constexpr double math_pi = 3.14159265358979323846;
inline constexpr double math_2_pi = 2.0 * math_pi;
inline constexpr double math_pi_over_2 = math_pi / 2.0;
inline constexpr double math_e = 2.71828182845904523536;

// The C library's binary64 functions (radians for sin and cos).
inline double floor(double x) { return std::floor(x); }
inline double ceil(double x) { return std::ceil(x); }
inline double sin(double x) { return std::sin(x); }
inline double cos(double x) { return std::cos(x); }
inline double sqrt(double x) { return std::sqrt(x); }
// Halves away from zero.
inline double round(double x) { return std::round(x); }
inline double trunc(double x) { return std::trunc(x); }

// 2.0 ** n, exact for every power of two that binary64 holds (subnormals included):
// 0.0 below 2**-1074, +inf above 2**1023.
double pow2(int n);

// 2 ** n on 32-bit integers. A result that does not fit (n >= 31) or a negative n (no
// integer result) is a fatal error: "overflow in exponentiation" /
// "negative exponent in exponentiation".
std::int32_t int_pow2(std::int32_t n);
// base ** n on 32-bit integers, with the same fatal errors.
std::int32_t int_pow(std::int32_t base, std::int32_t n);

// Package initialisation, guarded by its flag.
void init();
bool initialised();

}  // namespace math_real
