// One-word helpers of the packed values: masks, shifts, sign extension and bit order of a
// 64-bit plane word, and the test and builder of a value that fits one word. Every packed path
// (logic arrays, numeric_std, fixed_pt) takes them from here.
#pragma once

#include <cstdint>

namespace word {

// The low n bits set (0 <= n <= 64).
constexpr std::uint64_t low_mask(int n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }
// The low n bits set for 1 <= n <= 64, without the test of low_mask (the fast paths' form).
constexpr std::uint64_t ones(int n) { return ~std::uint64_t{0} >> (64 - n); }
// Shifts that give 0 for a count of 64 or more.
constexpr std::uint64_t shl(std::uint64_t v, int n) { return n >= 64 ? 0 : v << n; }
constexpr std::uint64_t shr(std::uint64_t v, int n) { return n >= 64 ? 0 : v >> n; }
// Bit n of v (0 <= n <= 63).
constexpr bool bit(std::uint64_t v, int n) { return ((v >> n) & 1u) != 0; }
// The n-bit two's-complement code v as a signed 64-bit integer (1 <= n <= 64).
constexpr std::int64_t sign_extend(std::uint64_t v, int n) {
  return static_cast<std::int64_t>(v << (64 - n)) >> (64 - n);
}
// The low n bits of v in reverse order, the rest zero (1 <= n <= 64).
constexpr std::uint64_t reverse(std::uint64_t v, int n) {
  v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
  v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
  return __builtin_bswap64(v) >> (64 - n);
}

// The bounds and raw code of a descending all-binary value of at most 64 elements:
// V(binary_code{high, low, code}) builds (high downto low) whose raw code is the low bits of
// code, in place.
struct binary_code {
  int high;
  int low;
  std::uint64_t code;
};

// The descending all-binary value (high downto low) of at most 64 elements whose raw code is
// the low bits of code: the cheap way to build a result (no temporary to move).
template <class V>
[[gnu::always_inline]] inline V binary_value(int high, int low, std::uint64_t code) {
  return V(binary_code{high, low, code});
}

// A descending value of 1 to 64 elements, each '0', '1', 'L' or 'H': its code is its plane 0
// word ('L' and 'H' carry the bits of '0' and '1' there), the lowest index at bit 0.
template <class V>
inline bool one_word_defined(const V& v) {
  const int n = v.length();
  return v.descending() && n >= 1 && n <= 64 && v.inline_word(1) == ones(n) && v.inline_word(3) == 0;
}
// A one-word value whose valid bits are mask, every element '0' or '1'.
template <class V>
inline bool binary_word_of(const V& v, std::uint64_t mask) {
  return v.inline_word(1) == mask && (v.inline_word(2) | v.inline_word(3)) == 0;
}

}  // namespace word
