// numeric_std element by element: each operand is read into a list of bits (least significant
// first) through the '0'/'L' -> 0, '1'/'H' -> 1 rule, and the arithmetic ripples over them.
#include "numeric_std_reference.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "numeric_std_common.hpp"

namespace numeric_std::reference {

namespace {

using detail::compare_op;
using bit_list = std::vector<int>;  // element i is bit i (2^i), least significant first

constexpr int metavalue = -1;

template <class V>
constexpr bool is_signed_v = std::is_same_v<V, signed_>;

int bit_of(std_ulogic e) {
  switch (e) {
    case std_ulogic::zero:
    case std_ulogic::L: return 0;
    case std_ulogic::one:
    case std_ulogic::H: return 1;
    default: return metavalue;
  }
}

// The operand's bits, the rightmost element first.
bit_list read_bits(const logic_array& a) {
  const int n = a.length();
  bit_list bits(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) bits[static_cast<std::size_t>(i)] = bit_of(a.elem(n - 1 - i));
  return bits;
}

bool has_metavalue(const bit_list& bits) { return std::find(bits.begin(), bits.end(), metavalue) != bits.end(); }

// Extended at the top to n bits: copies of the top bit (signed) or zeros.
bit_list extend(bit_list bits, int n, bool is_signed) {
  const int fill = is_signed && !bits.empty() ? bits.back() : 0;
  bits.resize(static_cast<std::size_t>(n), fill);
  return bits;
}

// Ripple sum of two lists of equal length plus a carry into bit 0; the carry out is dropped.
bit_list ripple_add(const bit_list& a, const bit_list& b, int carry) {
  bit_list sum(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int s = a[i] + b[i] + carry;
    sum[i] = s & 1;
    carry = s >> 1;
  }
  return sum;
}

bit_list inverted(bit_list bits) {
  for (int& b : bits) b = 1 - b;
  return bits;
}

bit_list negated(const bit_list& bits) { return ripple_add(inverted(bits), bit_list(bits.size(), 0), 1); }

// A result (n-1 downto 0) whose element of index i is bit i.
template <class V>
V from_bit_list(const bit_list& bits) {
  const int n = static_cast<int>(bits.size());
  V r(n - 1, direction::downto, 0);
  for (int i = 0; i < n; ++i) r.set(i, bits[static_cast<std::size_t>(i)] ? std_ulogic::one : std_ulogic::zero);
  return r;
}

template <class V>
V add_or_subtract(const V& l, const V& r, bool subtract) {
  if (l.is_null() || r.is_null()) return detail::null_vector<V>();
  const int n = std::max(l.length(), r.length());
  const bit_list a = extend(read_bits(l), n, is_signed_v<V>);
  const bit_list b = extend(read_bits(r), n, is_signed_v<V>);
  if (has_metavalue(a) || has_metavalue(b)) return detail::filled<V>(n, std_ulogic::X);
  return from_bit_list<V>(subtract ? ripple_add(a, inverted(b), 1) : ripple_add(a, b, 0));
}

// The product modulo 2^n of two lists of n bits (schoolbook, one shifted sum per bit).
bit_list product(const bit_list& a, const bit_list& b) {
  bit_list p(a.size(), 0);
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (!b[i]) continue;
    bit_list shifted(a.size(), 0);
    for (std::size_t j = 0; i + j < a.size(); ++j) shifted[i + j] = a[j];
    p = ripple_add(p, shifted, 0);
  }
  return p;
}

template <class V>
V multiply(const V& l, const V& r) {
  if (l.is_null() || r.is_null()) return detail::null_vector<V>();
  // Both extended to the product's length, the product is exact modulo 2^n, which is exact.
  const int n = l.length() + r.length();
  const bit_list a = extend(read_bits(l), n, is_signed_v<V>);
  const bit_list b = extend(read_bits(r), n, is_signed_v<V>);
  if (has_metavalue(a) || has_metavalue(b)) return detail::filled<V>(n, std_ulogic::X);
  return from_bit_list<V>(product(a, b));
}

// -1, 0 or 1 as a is less than, equal to or greater than b (equal lengths).
int order(const bit_list& a, const bit_list& b, bool is_signed) {
  const std::size_t n = a.size();
  if (is_signed && a[n - 1] != b[n - 1]) return a[n - 1] ? -1 : 1;
  for (std::size_t i = n; i-- > 0;) {
    if (a[i] != b[i]) return a[i] ? 1 : -1;
  }
  return 0;
}

template <class V>
bool compare(const V& l, const V& r, compare_op op) {
  const bit_list a = read_bits(l);
  const bit_list b = read_bits(r);
  if (detail::compare_reported(a.empty() || b.empty(), has_metavalue(a) || has_metavalue(b), op, is_signed_v<V>))
    return detail::warned_result(op);
  const int n = std::max(l.length(), r.length());
  return holds(op, order(extend(a, n, is_signed_v<V>), extend(b, n, is_signed_v<V>), is_signed_v<V>));
}

// The decimal text of a bit list read as unsigned or two's complement, of any length.
std::string decimal_image(bit_list bits, bool is_signed) {
  const bool negative = is_signed && bits.back() == 1;
  if (negative) bits = negated(bits);  // exact: read as unsigned, the most negative code fits
  std::string digits;
  // Repeated division by 10, most significant bit first.
  while (std::find(bits.begin(), bits.end(), 1) != bits.end()) {
    int rest = 0;
    for (std::size_t i = bits.size(); i-- > 0;) {
      rest = rest * 2 + bits[i];
      bits[i] = rest / 10;
      rest %= 10;
    }
    digits += static_cast<char>('0' + rest);
  }
  if (digits.empty()) digits.push_back('0');
  if (negative) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}

template <class V>
integer to_integer_of(const V& arg) {
  constexpr bool sgn = is_signed_v<V>;
  const bit_list bits = read_bits(arg);
  if (bits.empty()) {
    detail::warn_to_integer_null(sgn);
    return 0;
  }
  if (has_metavalue(bits)) {
    detail::warn_to_integer_metavalue(sgn);
    return 0;
  }
  // A signed value fits when every bit from 31 up repeats the top bit, an unsigned one when
  // every bit from 31 up is 0; then the low 32 bits hold it.
  const int n = static_cast<int>(bits.size());
  const int top = sgn ? bits.back() : 0;
  for (int i = 31; i < n; ++i) {
    if (bits[static_cast<std::size_t>(i)] != top) detail::integer_out_of_range(decimal_image(bits, sgn), sgn);
  }
  long long value = 0;
  for (int i = std::min(n, 32) - 1; i >= 0; --i) value = value * 2 + bits[static_cast<std::size_t>(i)];
  if (sgn && n <= 32 && top) value -= 1LL << n;  // the top bit weighs -2^(n-1)
  if (sgn && n > 32 && top) value -= 1LL << 32;
  return static_cast<integer>(value);
}

}  // namespace

unsigned_ add(const unsigned_& l, const unsigned_& r) { return add_or_subtract(l, r, false); }
signed_ add(const signed_& l, const signed_& r) { return add_or_subtract(l, r, false); }
unsigned_ sub(const unsigned_& l, const unsigned_& r) { return add_or_subtract(l, r, true); }
signed_ sub(const signed_& l, const signed_& r) { return add_or_subtract(l, r, true); }
unsigned_ mul(const unsigned_& l, const unsigned_& r) { return multiply(l, r); }
signed_ mul(const signed_& l, const signed_& r) { return multiply(l, r); }

signed_ abs(const signed_& arg) {
  if (arg.is_null()) return detail::null_vector<signed_>();
  const bit_list bits = read_bits(arg);
  if (has_metavalue(bits)) return detail::filled<signed_>(arg.length(), std_ulogic::X);
  return from_bit_list<signed_>(bits.back() ? negated(bits) : bits);
}

signed_ neg(const signed_& arg) {
  if (arg.is_null()) return detail::null_vector<signed_>();
  const bit_list bits = read_bits(arg);
  if (has_metavalue(bits)) return detail::filled<signed_>(arg.length(), std_ulogic::X);
  return from_bit_list<signed_>(negated(bits));
}

signed_ resize(const signed_& arg, natural new_size) {
  if (new_size < 0) detail::negative_natural(new_size);
  if (new_size == 0) return detail::null_vector<signed_>();
  signed_ r(new_size - 1, direction::downto, 0, std_ulogic::zero);
  const int n = arg.length();
  if (n == 0) return r;
  // Element i of the result: the argument's element i from the right while it exists below
  // the result's top, else the sign (the argument's leftmost element).
  const int kept = new_size >= n ? n : new_size - 1;
  for (int i = 0; i < new_size; ++i) r.set(i, i < kept ? arg.elem(n - 1 - i) : arg.elem(0));
  return r;
}

unsigned_ resize(const unsigned_& arg, natural new_size) {
  if (new_size < 0) detail::negative_natural(new_size);
  if (new_size == 0) return detail::null_vector<unsigned_>();
  unsigned_ r(new_size - 1, direction::downto, 0, std_ulogic::zero);
  const int n = arg.length();
  for (int i = 0; i < std::min(n, new_size); ++i) r.set(i, arg.elem(n - 1 - i));
  return r;
}

bool eq(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::eq); }
bool eq(const signed_& l, const signed_& r) { return compare(l, r, compare_op::eq); }
bool ne(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::ne); }
bool ne(const signed_& l, const signed_& r) { return compare(l, r, compare_op::ne); }
bool lt(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::lt); }
bool lt(const signed_& l, const signed_& r) { return compare(l, r, compare_op::lt); }
bool le(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::le); }
bool le(const signed_& l, const signed_& r) { return compare(l, r, compare_op::le); }
bool gt(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::gt); }
bool gt(const signed_& l, const signed_& r) { return compare(l, r, compare_op::gt); }
bool ge(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::ge); }
bool ge(const signed_& l, const signed_& r) { return compare(l, r, compare_op::ge); }

natural to_integer(const unsigned_& arg) { return to_integer_of(arg); }
integer to_integer(const signed_& arg) { return to_integer_of(arg); }

unsigned_ to_unsigned(natural arg, natural size) {
  if (arg < 0) detail::negative_natural(arg);
  if (size < 0) detail::negative_natural(size);
  if (size == 0) return detail::null_vector<unsigned_>();
  bit_list bits(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) bits[static_cast<std::size_t>(i)] = i < 31 ? (arg >> i) & 1 : 0;
  // Truncated when a 1 of arg lies at or above bit size.
  for (int i = size; i < 31; ++i) {
    if ((arg >> i) & 1) {
      detail::warn_to_unsigned_truncated();
      break;
    }
  }
  return from_bit_list<unsigned_>(bits);
}

signed_ to_signed(integer arg, natural size) {
  if (size < 0) detail::negative_natural(size);
  if (size == 0) return detail::null_vector<signed_>();
  const int sign = arg < 0 ? 1 : 0;
  bit_list bits(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) bits[static_cast<std::size_t>(i)] = i < 32 ? (arg >> i) & 1 : sign;
  // Truncated when a bit of arg at or above the result's top differs from its sign.
  for (int i = size - 1; i < 32; ++i) {
    if (((arg >> i) & 1) != sign) {
      detail::warn_to_signed_truncated();
      break;
    }
  }
  return from_bit_list<signed_>(bits);
}

}  // namespace numeric_std::reference

namespace numeric_std::detail {

bool reference_compare(const unsigned_& l, const unsigned_& r, compare_op op) { return reference::compare(l, r, op); }
bool reference_compare(const signed_& l, const signed_& r, compare_op op) { return reference::compare(l, r, op); }

}  // namespace numeric_std::detail
