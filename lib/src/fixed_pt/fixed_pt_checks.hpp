// Internal helpers of the package body: its stops and reports, and plane-word helpers.
#pragma once

#include <cstdint>
#include <string_view>

#include "report/report.hpp"
#include "std/logic_array.hpp"

namespace fixed_pt {

// The bound-check failure naming the package body and the line of the failed check.
[[noreturn]] inline void bound_stop(int line) {
  report::bound_check_failure("../../../lib/src/fixed_pt/fixed_pt_body", line);
}

// An assertion report of the package body (the computation goes on).
inline void body_report(int line, int column, report::severity sev, std::string_view message) {
  report::assertion("fixed_pt_body", line, column, sev, message);
}

namespace bits {
// The low n bits set (n in 0..64).
constexpr std::uint64_t mask(int n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }
// Shifts that give 0 for a count of 64 or more.
constexpr std::uint64_t shl(std::uint64_t v, int n) { return n >= 64 ? 0 : v << n; }
constexpr std::uint64_t shr(std::uint64_t v, int n) { return n >= 64 ? 0 : v >> n; }
constexpr bool bit(std::uint64_t v, int n) { return ((v >> n) & 1u) != 0; }
// The low n bits of v in reverse order (n in 1..64).
constexpr std::uint64_t reverse(std::uint64_t v, int n) {
  v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
  v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
  v = __builtin_bswap64(v);
  return v >> (64 - n);
}
// The n-bit two's-complement code v as a signed 64-bit integer (n in 1..64).
constexpr std::int64_t sign_extend(std::uint64_t v, int n) {
  return static_cast<std::int64_t>(v << (64 - n)) >> (64 - n);
}
}  // namespace bits

// A descending all-binary value (high downto low) of at most 64 elements whose raw code is the
// low bits of code. Built in place (no temporary to move), for the fast paths.
template <class Fixed>
[[gnu::always_inline]] inline Fixed binary_value(int high, int low, std::uint64_t code) {
  return Fixed(std_logic_1164::binary_code{high, low, code});
}

}  // namespace fixed_pt
