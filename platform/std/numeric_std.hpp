// numeric_std: signed and unsigned vectors and their arithmetic.
//
// A `signed_` or `unsigned_` value is a logic vector read as a binary number, its leftmost
// element most significant (two's complement for `signed_`), whatever its index direction.
//
// Result bounds:
//   - arithmetic, resize, to_signed, to_unsigned: (n-1 downto 0);
//   - a null operand gives the null result (0 downto 1);
//   - concatenation: (0 to n-1); two null operands give the right operand.
// Elements other than '0','1','L','H' ("metavalues"):
//   - `+`, `-`, `*`, `abs`, unary `-` give an all-'X' result without a report;
//   - 'L' and 'H' read as '0' and '1';
//   - comparisons and to_integer report a warning and return FALSE (TRUE for `/=`) or 0.
// Warnings go through report::assertion with unit "numeric_std", a fixed line per site and
// column 7, e.g. NUMERIC_STD."<": metavalue detected, returning FALSE.
//
// Every operation takes a packed fast path for operands of up to 64 elements and falls back
// to the per-element path of numeric_std_reference.hpp for longer ones. `+`, `*` and
// to_integer take their most common case inline (descending operands of one word, every
// element '0', '1', 'L' or 'H'; see the end of this header) and call the complete operation
// out of line for everything else.
#pragma once

#include <cstdint>
#include <utility>

#include "logic_array.hpp"
#include "word.hpp"

namespace numeric_std {

using std_logic_1164::direction;
using std_logic_1164::logic_array;
using std_logic_1164::std_ulogic;

// The platform's scalar types: both 32-bit; a natural is never negative.
using integer = std::int32_t;
using natural = std::int32_t;

// `signed` and `unsigned` are C++ keywords: the types carry a trailing underscore.
struct signed_ : logic_array {
  using logic_array::logic_array;
  signed_() = default;
  explicit signed_(const logic_array& a) : logic_array(a) {}
  explicit signed_(logic_array&& a) : logic_array(std::move(a)) {}
};

struct unsigned_ : logic_array {
  using logic_array::logic_array;
  unsigned_() = default;
  explicit unsigned_(const logic_array& a) : logic_array(a) {}
  explicit unsigned_(logic_array&& a) : logic_array(std::move(a)) {}
};

// ---- Arithmetic: operands brought to the longer length, carry dropped -------------------------
inline unsigned_ operator+(const unsigned_& l, const unsigned_& r);
inline signed_ operator+(const signed_& l, const signed_& r);
unsigned_ operator+(const unsigned_& l, natural r);  // r as to_unsigned(r, l'length)
unsigned_ operator+(natural l, const unsigned_& r);
signed_ operator+(const signed_& l, integer r);  // r as to_signed(r, l'length)
signed_ operator+(integer l, const signed_& r);

unsigned_ operator-(const unsigned_& l, const unsigned_& r);
signed_ operator-(const signed_& l, const signed_& r);
unsigned_ operator-(const unsigned_& l, natural r);
unsigned_ operator-(natural l, const unsigned_& r);
signed_ operator-(const signed_& l, integer r);
signed_ operator-(integer l, const signed_& r);

// Exact products: l'length + r'length elements.
inline unsigned_ operator*(const unsigned_& l, const unsigned_& r);
inline signed_ operator*(const signed_& l, const signed_& r);

// Same length as the argument; the most negative code gives itself.
signed_ abs(const signed_& arg);
signed_ operator-(const signed_& arg);

// ---- Resizing (elements are moved unchanged, metavalues included) -------------------------------
// Signed: sign extension, or the sign element kept above the low new_size-1 elements.
signed_ resize(const signed_& arg, natural new_size);
// Unsigned: zero extension, or the low new_size elements kept.
unsigned_ resize(const unsigned_& arg, natural new_size);

// ---- Comparisons by value (different lengths allowed) -------------------------------------------
// A null operand: warning "... null argument detected, returning FALSE" (TRUE for /=);
// a metavalue: warning "... metavalue detected, returning FALSE" (TRUE for /=).
bool operator==(const unsigned_& l, const unsigned_& r);
bool operator==(const signed_& l, const signed_& r);
bool operator!=(const unsigned_& l, const unsigned_& r);
bool operator!=(const signed_& l, const signed_& r);
bool operator<(const unsigned_& l, const unsigned_& r);
bool operator<(const signed_& l, const signed_& r);
bool operator<=(const unsigned_& l, const unsigned_& r);
bool operator<=(const signed_& l, const signed_& r);
bool operator>(const unsigned_& l, const unsigned_& r);
bool operator>(const signed_& l, const signed_& r);
bool operator>=(const unsigned_& l, const unsigned_& r);
bool operator>=(const signed_& l, const signed_& r);

// ---- Conversions --------------------------------------------------------------------------------
// 'L'/'H' read as '0'/'1'. A null argument: warning "NUMERIC_STD.TO_INTEGER: null detected,
// returning 0"; a metavalue: "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0".
// A value outside natural / integer is a fatal range failure.
inline natural to_integer(const unsigned_& arg);
inline integer to_integer(const signed_& arg);

// The low size bits of arg (two's complement for to_signed); size 0 gives the null vector.
// A value that does not fit: warning "NUMERIC_STD.TO_UNSIGNED: vector truncated" /
// "NUMERIC_STD.TO_SIGNED: vector truncated". A negative arg of to_unsigned or a negative
// size is a fatal range failure.
unsigned_ to_unsigned(natural arg, natural size);
signed_ to_signed(integer arg, natural size);

// to_x01 / to_ux01 of every element, bounds (1 to n) as in std_logic_1164.
unsigned_ to_x01(const unsigned_& arg);
signed_ to_x01(const signed_& arg);
unsigned_ to_ux01(const unsigned_& arg);
signed_ to_ux01(const signed_& arg);

// ---- Concatenation ------------------------------------------------------------------------------
// Elements of l from the left, then those of r; bounds (0 to n-1).
unsigned_ operator&(const unsigned_& l, const unsigned_& r);
signed_ operator&(const signed_& l, const signed_& r);
unsigned_ operator&(const unsigned_& l, std_ulogic r);
unsigned_ operator&(std_ulogic l, const unsigned_& r);
signed_ operator&(const signed_& l, std_ulogic r);
signed_ operator&(std_ulogic l, const signed_& r);

// Package initialisation, guarded by its flag (initialises std_logic_1164 first).
void init();
bool initialised();

// ---- The inline one-word cases ------------------------------------------------------------------
namespace detail {

// The complete operations, for any operands.
unsigned_ add_any(const unsigned_& l, const unsigned_& r);
signed_ add_any(const signed_& l, const signed_& r);
unsigned_ mul_any(const unsigned_& l, const unsigned_& r);
signed_ mul_any(const signed_& l, const signed_& r);
natural to_integer_any(const unsigned_& arg);
integer to_integer_any(const signed_& arg);

}  // namespace detail

inline unsigned_ operator+(const unsigned_& l, const unsigned_& r) {
  if (word::one_word_defined(l) && word::one_word_defined(r)) {
    const int n = l.length() > r.length() ? l.length() : r.length();
    return word::binary_value<unsigned_>(n - 1, 0, l.inline_word(0) + r.inline_word(0));
  }
  return detail::add_any(l, r);
}

inline signed_ operator+(const signed_& l, const signed_& r) {
  if (word::one_word_defined(l) && word::one_word_defined(r)) {
    const int n = l.length() > r.length() ? l.length() : r.length();
    const std::int64_t a = word::sign_extend(l.inline_word(0), l.length());
    const std::int64_t b = word::sign_extend(r.inline_word(0), r.length());
    return word::binary_value<signed_>(n - 1, 0, static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
  }
  return detail::add_any(l, r);
}

// The exact product of two codes whose lengths add up to at most 64 fits one 64-bit word.
inline unsigned_ operator*(const unsigned_& l, const unsigned_& r) {
  if (word::one_word_defined(l) && word::one_word_defined(r) && l.length() + r.length() <= 64)
    return word::binary_value<unsigned_>(l.length() + r.length() - 1, 0, l.inline_word(0) * r.inline_word(0));
  return detail::mul_any(l, r);
}

inline signed_ operator*(const signed_& l, const signed_& r) {
  if (word::one_word_defined(l) && word::one_word_defined(r) && l.length() + r.length() <= 64) {
    const std::int64_t p =
        word::sign_extend(l.inline_word(0), l.length()) * word::sign_extend(r.inline_word(0), r.length());
    return word::binary_value<signed_>(l.length() + r.length() - 1, 0, static_cast<std::uint64_t>(p));
  }
  return detail::mul_any(l, r);
}

// A value outside natural / integer takes the complete operation, which stops the run.
inline natural to_integer(const unsigned_& arg) {
  if (word::one_word_defined(arg) && arg.inline_word(0) <= static_cast<std::uint64_t>(INT32_MAX))
    return static_cast<natural>(arg.inline_word(0));
  return detail::to_integer_any(arg);
}

inline integer to_integer(const signed_& arg) {
  if (word::one_word_defined(arg)) {
    const std::int64_t v = word::sign_extend(arg.inline_word(0), arg.length());
    if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<integer>(v);
  }
  return detail::to_integer_any(arg);
}

}  // namespace numeric_std
