// numeric_std: the warnings, the packed fast paths and the choice between them and the
// per-element path.
#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>

#include "numeric_std_common.hpp"
#include "numeric_std_reference.hpp"
#include "report/report.hpp"

namespace numeric_std::detail {

namespace {

// Source lines of numeric_std's warnings, one per site (column 7 for all of them). They
// appear in every warning's location and tests compare them: keep them stable.
struct compare_lines {
  // The table below fills these fields by position, so their order is part of its layout.
  int unsigned_null, unsigned_metavalue, signed_null, signed_metavalue;
};
// Indexed by the numeric value of compare_op, so the rows must stand in the order of its
// enumerators; a swapped row would still compile and report another operator's line.
constexpr compare_lines compare_line_table[] = {
    /* "="  */ {1705, 1710, 1723, 1728},
    /* "/=" */ {1787, 1792, 1805, 1810},
    /* "<"  */ {1404, 1409, 1422, 1427},
    /* "<=" */ {1486, 1491, 1504, 1509},
    /* ">"  */ {1240, 1245, 1258, 1263},
    /* ">=" */ {1568, 1573, 1586, 1591},
};
constexpr int to_integer_unsigned_null_line = 2893;
constexpr int to_integer_unsigned_metavalue_line = 2898;
constexpr int to_integer_signed_null_line = 2912;
constexpr int to_integer_signed_metavalue_line = 2917;
constexpr int to_unsigned_truncated_line = 2960;
constexpr int to_signed_truncated_line = 2990;
constexpr int warning_column = 7;

constexpr std::string_view unit = "numeric_std";

// Callers return a fallback value after this, so they count on a warning coming back to them.
void warn(int line, std::string_view message) {
  report::assertion(unit, line, warning_column, report::severity::warning, message);
}

// The index is not checked: a new compare_op needs a row in the table as well as a case in
// op_name.
const compare_lines& lines_of(compare_op op) { return compare_line_table[static_cast<int>(op)]; }

// Builds, for example, NUMERIC_STD."<=": null argument detected, followed by the result. The
// suffix asks warned_result, which compare also returns, so the text and the actual answer agree.
std::string compare_message(compare_op op, std::string_view what) {
  std::string m = "NUMERIC_STD.\"";
  m.append(op_name(op));
  m += "\": ";
  m.append(what);
  m += warned_result(op) ? ", returning TRUE" : ", returning FALSE";
  return m;
}

}  // namespace

std::string_view op_name(compare_op op) {
  switch (op) {
    case compare_op::eq: return "=";
    case compare_op::ne: return "/=";
    case compare_op::lt: return "<";
    case compare_op::le: return "<=";
    case compare_op::gt: return ">";
    case compare_op::ge: return ">=";
  }
  // Reached just for a value outside the enumerators; the switch has no default.
  return "=";
}

void warn_compare_null(compare_op op, bool is_signed) {
  const compare_lines& l = lines_of(op);
  warn(is_signed ? l.signed_null : l.unsigned_null, compare_message(op, "null argument detected"));
}

void warn_compare_metavalue(compare_op op, bool is_signed) {
  const compare_lines& l = lines_of(op);
  warn(is_signed ? l.signed_metavalue : l.unsigned_metavalue, compare_message(op, "metavalue detected"));
}

void warn_to_integer_null(bool is_signed) {
  warn(is_signed ? to_integer_signed_null_line : to_integer_unsigned_null_line,
       "NUMERIC_STD.TO_INTEGER: null detected, returning 0");
}

void warn_to_integer_metavalue(bool is_signed) {
  warn(is_signed ? to_integer_signed_metavalue_line : to_integer_unsigned_metavalue_line,
       "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0");
}

void warn_to_unsigned_truncated() { warn(to_unsigned_truncated_line, "NUMERIC_STD.TO_UNSIGNED: vector truncated"); }

void warn_to_signed_truncated() { warn(to_signed_truncated_line, "NUMERIC_STD.TO_SIGNED: vector truncated"); }

// Takes the value as text so that one function serves both the unsigned and the signed 64-bit
// words of the conversions below.
void integer_out_of_range(const std::string& value_image, bool is_signed) {
  report::range_failure(
      "to_integer: value " + value_image +
      (is_signed ? " outside integer range -2147483648 to 2147483647" : " outside natural range 0 to 2147483647"));
}

// Serves negative values and negative sizes alike; long long lets the offending number be printed
// unchanged.
void negative_natural(long long value) {
  report::range_failure("value " + std::to_string(value) + " outside natural range 0 to 2147483647");
}

// Gives at most one warning per comparison, and null wins: a null operand beside one holding 'X'
// is reported as null. On true the caller must return warned_result(op) without looking at the
// element bits.
bool compare_reported(bool any_null, bool any_metavalue, compare_op op, bool is_signed) {
  if (any_null) {
    warn_compare_null(op, is_signed);
    return true;
  }
  if (any_metavalue) {
    warn_compare_metavalue(op, is_signed);
    return true;
  }
  return false;
}

}  // namespace numeric_std::detail

namespace numeric_std {

namespace {

using detail::compare_op;
using word::low_mask;

// The longest operand the fast paths accept. It has to match logic_array's inline limit, because
// bits_of reads a single plane word and would miss the elements past the 64th.
constexpr int word_bits = 64;

// Any type other than signed_ counts as unsigned, so a further vector type would silently get zero
// extension and unsigned ordering.
template <class V>
constexpr bool is_signed_v = std::is_same_v<V, signed_>;

// The value bits of a defined operand of 1 to 64 elements, the rightmost (least significant)
// element at bit 0: plane 0 holds the bit of '0', '1', 'L' and 'H' alike.
std::uint64_t bits_of(const logic_array& a) { return a.rightmost_first(0); }


// A defined operand's value brought to n bits (n <= 64), sign- or zero-extended.
template <class V>
std::uint64_t extended(const V& a, int n) {
  const std::uint64_t bits = bits_of(a);
  if constexpr (is_signed_v<V>) {
    // sign_extend fills up to bit 63 and the mask cuts back to n bits: "1010" (-6) brought to 6
    // bits becomes 111010.
    return static_cast<std::uint64_t>(word::sign_extend(bits, a.length())) & low_mask(n);
  } else {
    // Storage keeps the bits above the length zero, so the word is already zero-extended. This
    // holds for n no smaller than the length, which add_or_subtract ensures by taking the longer
    // one.
    return bits;
  }
}

// A binary result (n-1 downto 0) holding the low n bits of code (n <= 128).
template <class V>
V binary_two_words(int n, unsigned __int128 code) {
  // For n from 65 to 128, since word 1 must exist. Filling with '0' sets plane 1 and clears planes
  // 2 and 3, so writing plane 0 is enough to turn elements into '1'.
  V r(n - 1, direction::downto, 0, std_ulogic::zero);
  r.set_plane_word(0, 0, static_cast<std::uint64_t>(code));
  // set_plane_word masks the last word, which drops product bits above n and keeps the tail zero
  // as comparisons of whole words need.
  r.set_plane_word(0, 1, static_cast<std::uint64_t>(code >> word_bits));
  return r;
}

// Callers pass sums, differences and negations without masking them, and rely on the bits above n
// being dropped here; that is what makes results wrap modulo 2**n.
template <class V>
V from_bits(int n, unsigned __int128 code) {
  if (n <= word_bits) return word::binary_value<V>(n - 1, 0, static_cast<std::uint64_t>(code));
  return binary_two_words<V>(n, code);
}

bool both_defined(const logic_array& l, const logic_array& r) { return l.all_defined() && r.all_defined(); }

// The order of the tests matters: null operands give a null result whatever the other length is,
// then long operands go to the reference forms, and the rest is checked for metavalues before its
// bits are used.
template <class V>
V add_or_subtract(const V& l, const V& r, bool subtract) {
  if (l.is_null() || r.is_null()) return detail::null_vector<V>();
  // The result is as long as the longer operand and has no carry element: "1111" + "0001" is
  // "0000".
  const int n = std::max(l.length(), r.length());
  if (n > word_bits) return subtract ? reference::sub(l, r) : reference::add(l, r);
  // One undefined element turns the whole result into 'X'. 'L' and 'H' pass as defined, and plane
  // 0 already holds their 0 or 1.
  if (!both_defined(l, r)) return detail::filled<V>(n, std_ulogic::X);
  const std::uint64_t a = extended(l, n);
  const std::uint64_t b = extended(r, n);
  // Unsigned 64-bit arithmetic wraps, so a borrow needs no special case: for 4 elements 1 - 2
  // gives a word of ones, whose low four bits are "1111". Signed operands use the same step
  // because they were sign-extended first.
  return from_bits<V>(n, subtract ? a - b : a + b);
}

template <class V>
V multiply(const V& l, const V& r) {
  if (l.is_null() || r.is_null()) return detail::null_vector<V>();
  // The lengths add up so that no product is cut: the signed "10" * "10" is -2 * -2 = 4, which
  // needs the four elements "0100".
  const int n = l.length() + r.length();
  // Tests the operands and not n: two 64-element factors still give a product that fits 128 bits.
  if (l.length() > word_bits || r.length() > word_bits) return reference::mul(l, r);
  if (!both_defined(l, r)) return detail::filled<V>(n, std_ulogic::X);
  // One factor is cast to 128 bits before multiplying, which makes the multiplication itself 128
  // bits wide. Multiplying first and casting afterwards would lose the upper half.
  if constexpr (is_signed_v<V>) {
    const __int128 p =
        static_cast<__int128>(word::sign_extend(bits_of(l), l.length())) * word::sign_extend(bits_of(r), r.length());
    return from_bits<V>(n, static_cast<unsigned __int128>(p));
  } else {
    return from_bits<V>(n, static_cast<unsigned __int128>(bits_of(l)) * bits_of(r));
  }
}

// -1, 0 or 1 as l is less than, equal to or greater than r.
int order(std::int64_t l, std::int64_t r) { return (l > r) - (l < r); }
// Two overloads keep the orderings apart: 64 ones are -1 as a signed word but the largest value as
// an unsigned one. Comparing instead of subtracting avoids overflow and wrapping.
int order(std::uint64_t l, std::uint64_t r) { return (l > r) - (l < r); }

template <class V>
bool compare(const V& l, const V& r, compare_op op) {
  // Unlike the arithmetic, length is tested before null, so a null operand paired with one of more
  // than 64 elements is left to reference_compare.
  if (l.length() > word_bits || r.length() > word_bits) return detail::reference_compare(l, r, op);
  if (detail::compare_reported(l.is_null() || r.is_null(), !both_defined(l, r), op, is_signed_v<V>))
    return detail::warned_result(op);
  // Values are compared, not element patterns, so lengths may differ: unsigned "0011" equals "11",
  // and signed "11" equals "1111" because both are -1.
  if constexpr (is_signed_v<V>) {
    return holds(op, order(word::sign_extend(bits_of(l), l.length()), word::sign_extend(bits_of(r), r.length())));
  } else {
    return holds(op, order(bits_of(l), bits_of(r)));
  }
}

}  // namespace

// ---- Arithmetic ---------------------------------------------------------------------------------
unsigned_ detail::add_any(const unsigned_& l, const unsigned_& r) { return add_or_subtract(l, r, false); }
signed_ detail::add_any(const signed_& l, const signed_& r) { return add_or_subtract(l, r, false); }
unsigned_ operator-(const unsigned_& l, const unsigned_& r) { return add_or_subtract(l, r, true); }
signed_ operator-(const signed_& l, const signed_& r) { return add_or_subtract(l, r, true); }

// The integer first takes the vector's length. Adding 20 to a 4-element vector therefore warns
// about truncation and adds 4, and a null vector gives a null result without a warning.
unsigned_ operator+(const unsigned_& l, natural r) { return l + to_unsigned(r, l.length()); }
unsigned_ operator+(natural l, const unsigned_& r) { return to_unsigned(l, r.length()) + r; }
// Truncation can change the sign here: 8 in 4 elements is "1000", so after the warning -8 is
// added.
signed_ operator+(const signed_& l, integer r) { return l + to_signed(r, l.length()); }
signed_ operator+(integer l, const signed_& r) { return to_signed(l, r.length()) + r; }
unsigned_ operator-(const unsigned_& l, natural r) { return l - to_unsigned(r, l.length()); }
unsigned_ operator-(natural l, const unsigned_& r) { return to_unsigned(l, r.length()) - r; }
signed_ operator-(const signed_& l, integer r) { return l - to_signed(r, l.length()); }
signed_ operator-(integer l, const signed_& r) { return to_signed(l, r.length()) - r; }

unsigned_ detail::mul_any(const unsigned_& l, const unsigned_& r) { return multiply(l, r); }
signed_ detail::mul_any(const signed_& l, const signed_& r) { return multiply(l, r); }

signed_ abs(const signed_& arg) {
  const int n = arg.length();
  if (n == 0) return detail::null_vector<signed_>();
  if (n > word_bits) return reference::abs(arg);
  if (!arg.all_defined()) return detail::filled<signed_>(n, std_ulogic::X);
  const std::int64_t v = word::sign_extend(bits_of(arg), n);
  // Negating as unsigned stays defined for the smallest 64-bit value, where -v would overflow.
  const std::uint64_t u = static_cast<std::uint64_t>(v);
  return from_bits<signed_>(n, v < 0 ? 0 - u : u);  // the most negative code gives itself
}

signed_ operator-(const signed_& arg) {
  const int n = arg.length();
  if (n == 0) return detail::null_vector<signed_>();
  if (n > word_bits) return reference::neg(arg);
  if (!arg.all_defined()) return detail::filled<signed_>(n, std_ulogic::X);
  // No sign extension is needed, because the low n bits of a negation depend on just the low n
  // bits of the operand: "0011" gives "1101".
  return from_bits<signed_>(n, 0 - bits_of(arg));
}

// ---- Resizing -----------------------------------------------------------------------------------
// The fast forms move whole planes: element positions of the result count from its right.
signed_ resize(const signed_& arg, natural new_size) {
  if (new_size < 0) detail::negative_natural(new_size);
  if (new_size == 0) return detail::null_vector<signed_>();
  const int n = arg.length();
  // A null operand widens to zeros without a warning.
  if (n == 0) return detail::filled<signed_>(new_size, std_ulogic::zero);
  if (n > word_bits || new_size > word_bits) return reference::resize(arg, new_size);
  signed_ r(new_size - 1, direction::downto, 0);
  // The leftmost element's full four-bit code is taken, not just its value, so metavalues spread
  // as themselves: "X01" resized to 5 is "XXX01". This is why resize does not test all_defined.
  const int sign = std_logic_1164::code(arg.elem(0));
  // Widening keeps every element; narrowing keeps the sign above the low new_size-1.
  const std::uint64_t kept = low_mask(new_size >= n ? n : new_size - 1);
  // The positions that receive the sign. Narrowing "1010" to 3 keeps the low two elements and puts
  // the sign at bit 2, giving "110"; with an unchanged size this mask is empty.
  const std::uint64_t sign_bits = low_mask(new_size) & ~kept;
  // All four planes are overwritten, so the 'U' fill of r does not survive. rightmost_first
  // matches the descending order of r, whichever direction arg has.
  for (int p = 0; p < logic_array::n_planes; ++p)
    r.set_inline_word(p, (arg.rightmost_first(p) & kept) | (((sign >> p) & 1) ? sign_bits : 0));
  return r;
}

unsigned_ resize(const unsigned_& arg, natural new_size) {
  if (new_size < 0) detail::negative_natural(new_size);
  if (new_size == 0) return detail::null_vector<unsigned_>();
  const int n = arg.length();
  if (n == 0) return detail::filled<unsigned_>(new_size, std_ulogic::zero);
  if (n > word_bits || new_size > word_bits) return reference::resize(arg, new_size);
  unsigned_ r(new_size - 1, direction::downto, 0);
  // Narrowing drops elements from the left without a warning, so "1010" becomes "010" at size 3.
  // Widening keeps every element, metavalues included.
  const std::uint64_t kept = low_mask(std::min(n, new_size));
  const std::uint64_t zeros = low_mask(new_size) & ~kept;  // '0' is plane 1 alone
  for (int p = 0; p < logic_array::n_planes; ++p)
    r.set_inline_word(p, (arg.rightmost_first(p) & kept) | (p == 1 ? zeros : 0));
  return r;
}

// ---- Comparisons --------------------------------------------------------------------------------
bool operator==(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::eq); }
bool operator==(const signed_& l, const signed_& r) { return compare(l, r, compare_op::eq); }
// Runs compare with its own operator instead of negating ==, so a warning names "/=" with its own
// line, and null or undefined operands give the result warned_result sets for it.
bool operator!=(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::ne); }
bool operator!=(const signed_& l, const signed_& r) { return compare(l, r, compare_op::ne); }
bool operator<(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::lt); }
bool operator<(const signed_& l, const signed_& r) { return compare(l, r, compare_op::lt); }
bool operator<=(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::le); }
bool operator<=(const signed_& l, const signed_& r) { return compare(l, r, compare_op::le); }
bool operator>(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::gt); }
bool operator>(const signed_& l, const signed_& r) { return compare(l, r, compare_op::gt); }
bool operator>=(const unsigned_& l, const unsigned_& r) { return compare(l, r, compare_op::ge); }
bool operator>=(const signed_& l, const signed_& r) { return compare(l, r, compare_op::ge); }

// ---- Conversions --------------------------------------------------------------------------------
natural detail::to_integer_any(const unsigned_& arg) {
  const int n = arg.length();
  if (n > word_bits) return reference::to_integer(arg);
  // Null and undefined operands both warn and return 0, so the returned value alone does not tell
  // them from a real zero.
  if (n == 0) {
    detail::warn_to_integer_null(false);
    return 0;
  }
  if (!arg.all_defined()) {
    detail::warn_to_integer_metavalue(false);
    return 0;
  }
  const std::uint64_t v = bits_of(arg);
  // The value is what counts, not the length: a 64-element vector holding 5 converts, while 32
  // ones (4294967295) are out of range. The comparison is unsigned so that large words do not look
  // negative.
  if (v > static_cast<std::uint64_t>(std::numeric_limits<natural>::max()))
    detail::integer_out_of_range(std::to_string(v), false);
  return static_cast<natural>(v);
}

integer detail::to_integer_any(const signed_& arg) {
  const int n = arg.length();
  if (n > word_bits) return reference::to_integer(arg);
  if (n == 0) {
    detail::warn_to_integer_null(true);
    return 0;
  }
  if (!arg.all_defined()) {
    detail::warn_to_integer_metavalue(true);
    return 0;
  }
  const std::int64_t v = word::sign_extend(bits_of(arg), n);
  // Both ends are tested after sign extension: '1' followed by 31 zeros is -2147483648 and passes,
  // but with a '0' in front it is 2147483648 and fails.
  if (v < std::numeric_limits<integer>::min() || v > std::numeric_limits<integer>::max())
    detail::integer_out_of_range(std::to_string(v), true);
  return static_cast<integer>(v);
}

unsigned_ to_unsigned(natural arg, natural size) {
  if (arg < 0) detail::negative_natural(arg);
  if (size < 0) detail::negative_natural(size);
  // Size 0 gives a null vector without a truncation warning, even when arg is not zero.
  if (size == 0) return detail::null_vector<unsigned_>();
  if (size > word_bits) return reference::to_unsigned(arg, size);
  // A non-negative natural has at most 31 value bits, so longer vectors hold any arg, and the
  // limit also keeps the shift count below the type's width. For 20 in 4 elements, 20 >> 4 is 1:
  // it warns and returns "0100".
  if (size < 31 && (arg >> size) != 0) detail::warn_to_unsigned_truncated();
  return from_bits<unsigned_>(size, static_cast<std::uint64_t>(arg));
}

signed_ to_signed(integer arg, natural size) {
  if (size < 0) detail::negative_natural(size);
  if (size == 0) return detail::null_vector<signed_>();
  if (size > word_bits) return reference::to_signed(arg, size);
  // Cuts arg to size bits and extends it again; a changed value means truncation. In 4 elements -8
  // survives, while 8 comes back as -8 and warns. From 32 elements on, any integer fits.
  if (size < 32 && word::sign_extend(static_cast<std::uint64_t>(arg) & low_mask(size), size) != arg)
    detail::warn_to_signed_truncated();
  // Widening through a signed 64-bit value copies the sign upwards, so -1 at size 40 gives forty
  // '1's.
  return from_bits<signed_>(size, static_cast<std::uint64_t>(static_cast<std::int64_t>(arg)));
}

unsigned_ to_x01(const unsigned_& arg) {
  return unsigned_(std_logic_1164::to_x01(std_logic_1164::std_logic_vector(arg)));
}
// Wrapping as std_logic_vector selects the element mapping of std_logic_1164, and the result is
// wrapped back as signed_. The operand itself is not changed.
signed_ to_x01(const signed_& arg) { return signed_(std_logic_1164::to_x01(std_logic_1164::std_logic_vector(arg))); }
unsigned_ to_ux01(const unsigned_& arg) {
  return unsigned_(std_logic_1164::to_ux01(std_logic_1164::std_logic_vector(arg)));
}
signed_ to_ux01(const signed_& arg) { return signed_(std_logic_1164::to_ux01(std_logic_1164::std_logic_vector(arg))); }

// ---- Concatenation ------------------------------------------------------------------------------
unsigned_ operator&(const unsigned_& l, const unsigned_& r) { return unsigned_(std_logic_1164::concat(l, r)); }
// concat works on elements, so metavalues pass through and nothing is extended. Its results are
// indexed upwards from 0, unlike the descending arithmetic results; bits_of handles both because
// it reads through rightmost_first.
signed_ operator&(const signed_& l, const signed_& r) { return signed_(std_logic_1164::concat(l, r)); }
unsigned_ operator&(const unsigned_& l, std_ulogic r) { return unsigned_(std_logic_1164::concat(l, r)); }
unsigned_ operator&(std_ulogic l, const unsigned_& r) { return unsigned_(std_logic_1164::concat(l, r)); }
signed_ operator&(const signed_& l, std_ulogic r) { return signed_(std_logic_1164::concat(l, r)); }
signed_ operator&(std_ulogic l, const signed_& r) { return signed_(std_logic_1164::concat(l, r)); }

// ---- Package ------------------------------------------------------------------------------------
namespace {
bool init_flag = false;
}

void init() {
  // Makes repeated calls harmless.
  if (init_flag) return;
  // Set before the dependency is initialised, so a call that comes back here meanwhile returns at
  // once.
  init_flag = true;
  if (!std_logic_1164::initialised()) std_logic_1164::init();
}

bool initialised() { return init_flag; }

}  // namespace numeric_std
