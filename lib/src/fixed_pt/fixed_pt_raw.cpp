// Raw codes: views as signed/unsigned/std_logic_vector, raw placements, the one-bit forms,
// negation, abs and the reductions.
#include "fixed_pt_body.hpp"
#include "fixed_pt_core.hpp"

namespace fixed_pt {

using std_logic_1164::std_ulogic;
namespace el = elements;

// ---------------------------------------------------------------------------------------------
// Raw-code views
// ---------------------------------------------------------------------------------------------

namespace {
// (1 to n) holding arg's elements from its left end through to_x01.
template <class Vec>
Vec ascending_x01(const logic_array& arg) {
  const int n = arg.length();
  Vec r(1, direction::to, n);
  // A null arg gives the empty range (1 to 0); leaving here keeps the word path to lengths 1 to
  // 64.
  if (n == 0) return r;
  if (arg.descending() && n <= 64) {
    // Element 1 (bit 0 of the ascending result) is the element at the high index.
    logic_array x(arg);
    // Conversion is in place, hence the copy. What it leaves fits in planes 0 and 1, so the other
    // two are written as 0. For (3 downto 0) holding "1000", plane 0 is 8, and reversed over 4
    // bits it becomes 1, which is element 1 of the ascending result.
    x.to_x01();
    r.set_inline_words(word::reverse(x.inline_word(0), n), word::reverse(x.inline_word(1), n), 0, 0);
    return r;
  }
  // Taken for ascending or longer values. Both sides count k from the left end, so arg's direction
  // does not matter.
  for (int k = 0; k < n; ++k) r.set_elem(k, std_logic_1164::to_x01(arg.elem(k)));
  return r;
}

// The same result as ascending_x01 with no word path. A null arg needs no test, since the loop
// does not run.
template <class Vec>
Vec ascending_x01_general(const logic_array& arg) {
  const int n = arg.length();
  Vec r(1, direction::to, n);
  for (int k = 0; k < n; ++k) r.set_elem(k, std_logic_1164::to_x01(arg.elem(k)));
  return r;
}

// Unlike the signed and unsigned views, this one skips to_x01, so 'L', 'H' and metavalues stay as
// they are. Only the indexes change: (3 downto -4) becomes (7 downto 0).
std_logic_vector slv_of(const logic_array& arg) {
  if (arg.is_null()) return nslv;
  return std_logic_vector(arg.with_bounds(arg.length() - 1, direction::downto));
}
}  // namespace

unsigned_ to_unsigned(const ufixed_t& arg) { return ascending_x01<unsigned_>(arg); }
signed_ to_signed(const sfixed_t& arg) { return ascending_x01<signed_>(arg); }
std_logic_vector to_slv(const ufixed_t& arg) { return slv_of(arg); }
std_logic_vector to_slv(const sfixed_t& arg) { return slv_of(arg); }

namespace detail {
unsigned_ to_unsigned_general(const ufixed_t& arg) { return ascending_x01_general<unsigned_>(arg); }
signed_ to_signed_general(const sfixed_t& arg) { return ascending_x01_general<signed_>(arg); }
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Raw placements
// ---------------------------------------------------------------------------------------------

namespace {

// A vector indexed (... downto 0) of at most 64 binary elements: its code is plane 0.
bool is_plain_binary_vector(const logic_array& v) {
  // right() == 0 makes bit j of the code the element at index j. Strengths matter here: the
  // general placements copy elements unchanged, while an 'L' or 'H' rebuilt from a code would come
  // out as '0' or '1'.
  return v.descending() && v.right() == 0 && v.length() >= 1 && v.length() <= 64 && v.all_binary();
}
}  // namespace

namespace detail {

// Index 0 of arg lands on proto's low index, with no regard to a binary point. Six elements (5
// downto 0) placed in (1 downto -2) give m = 4: indexes 3 to 0 go to 1 to -2, and 5 and 4 are
// dropped. A shorter arg leaves '0' above it.
ufixed_t to_ufixed_general(const unsigned_& arg, const ufixed_t& proto) {
  ufixed_t r(proto.high(), direction::downto, proto.low(), std_ulogic::zero);
  const int m = min(r.length(), arg.length());
  // The elements read are (m - 1 downto 0), so arg must descend and cover that range. The (1 to n)
  // result of to_unsigned does not qualify and stops here.
  if (arg.ascending() || arg.left() < m - 1 || arg.right() > 0) bound_stop(line::to_ufixed_raw);
  for (int j = 0; j < m; ++j) r.set(r.low() + j, arg.get(j));
  return r;
}

sfixed_t to_sfixed_general(const signed_& arg, const sfixed_t& proto) {
  sfixed_t r(proto.high(), direction::downto, proto.low(), std_ulogic::zero);
  const int m = min(r.length(), arg.length());
  // The slice is one element shorter than in the unsigned form, hence m - 2. Null values stop
  // explicitly because the sign element must exist and must have a place to go.
  if (arg.is_null() || r.is_null() || arg.ascending() || arg.left() < m - 2 || arg.right() > 0)
    bound_stop(line::to_sfixed_raw);
  for (int j = 0; j < m - 1; ++j) r.set(r.low() + j, arg.get(j));
  // The sign is the leftmost element whatever its index. It fills position m - 1 and all above,
  // which extends a short arg; for a long one it replaces the dropped high elements, so the result
  // keeps arg's sign.
  const std_ulogic sign = arg.elem(0);
  for (int i = r.low() + m - 1; i <= r.high(); ++i) r.set(i, sign);
  return r;
}

}  // namespace detail

ufixed_t to_ufixed(const unsigned_& arg, const ufixed_t& proto) {
  const int t = proto.length();
  if (t >= 1 && t <= 64 && is_plain_binary_vector(arg)) {
    // The mask drops the elements of a longer arg; a shorter one already has zeros above its top
    // bit.
    return word::binary_value<ufixed_t>(proto.high(), proto.low(), arg.code() & word::low_mask(t));
  }
  return detail::to_ufixed_general(arg, proto);
}

sfixed_t to_sfixed(const signed_& arg, const sfixed_t& proto) {
  const int t = proto.length();
  if (t >= 1 && t <= 64 && is_plain_binary_vector(arg)) {
    const int m = min(t, arg.length());
    const std::uint64_t code = arg.code();
    const std::uint64_t low = code & word::low_mask(m - 1);
    // The sign comes from arg's own top bit, not from bit m - 1. With arg "100101" and t = 4, low
    // is 37 & 7 = 5 and bit 5 is set, so top supplies ones from bit 3 up and the four placed
    // elements are "1101".
    const std::uint64_t top = word::bit(code, arg.length() - 1) ? ~word::low_mask(m - 1) : 0;
    return word::binary_value<sfixed_t>(proto.high(), proto.low(), low | top);
  }
  return detail::to_sfixed_general(arg, proto);
}

// ---------------------------------------------------------------------------------------------
// One-bit forms, negation and abs
// ---------------------------------------------------------------------------------------------

namespace {
// The n-element result (high downto low) of an arithmetic operation on a's code.
template <class Fixed>
Fixed code_result(const logic_array& a, std::uint64_t code) {
  return word::binary_value<Fixed>(a.high(), a.low(), code);
}

// a descending, at most 64 elements, every element '0', '1', 'L' or 'H' (plane 0 is then the
// code, 'L' and 'H' reading as '0' and '1').
bool fast_arith_operand(const logic_array& a) { return a.descending() && a.length() <= 64 && a.all_defined(); }

// Shared body of the four one-bit operators; null_line keeps the stop attributed to the operator
// that was called. Ascending, longer or metavalue operands go on to the general forms.
template <class Fixed>
Fixed add_or_sub_bit(const Fixed& a, std_logic b, bool subtract, int null_line) {
  if (a.is_null()) bound_stop(null_line);
  if (fast_arith_operand(a) && el::is_defined(b)) {
    const std::uint64_t one = el::is_high(b) ? 1 : 0;
    const std::uint64_t code = a.code();
    // b counts at a's lowest index, and the mask makes the result wrap within a's format. With
    // four elements, 15 + 1 gives 0 and 0 - 1 gives 15.
    return code_result<Fixed>(a, (subtract ? code - one : code + one) & word::low_mask(a.length()));
  }
  return subtract ? detail::sub_bit_general(a, b) : detail::add_bit_general(a, b);
}

// Elements of a from its left end as a binary number (most significant first) plus or minus
// one, written into (high downto low); all 'X' when an element is not '0', '1', 'L' or 'H'.
template <class Fixed>
Fixed add_or_sub_bit_general(const logic_array& a, std_logic b, bool subtract) {
  // Starting from all 'X' lets the test below return r as it is. Elements are written only once
  // every input is known to be defined.
  Fixed r(a.high(), direction::downto, a.low(), std_ulogic::X);
  if (!el::all_defined(a) || !el::is_defined(b)) return r;
  bool carry = el::is_high(b);  // carry for +, borrow for -
  // Runs from the rightmost element, the least significant, to the left. The digit x != carry is
  // the same for sum and difference; only the propagation differs.
  for (int k = a.length() - 1; k >= 0; --k) {
    const bool x = el::is_high(a.elem(k));
    r.set_elem(k, el::from_bool(x != carry));
    // A carry passes on through ones, a borrow through zeros: "0100" minus '1' borrows through two
    // zeros and gives "0011". What leaves the leftmost element is dropped, matching the mask in
    // add_or_sub_bit.
    carry = subtract ? (!x && carry) : (x && carry);
  }
  return r;
}

// Two's-complement negation of a's elements read from the left, into (high downto low).
sfixed_t negated_general(const logic_array& a) {
  sfixed_t r(a.high(), direction::downto, a.low(), std_ulogic::X);
  if (!el::all_defined(a)) return r;
  // "0110" inverts to "1001" and becomes "1010". The lowest value has no counterpart in the
  // format: "1000" inverts to "0111" and returns to "1000".
  bool carry = true;  // invert every bit and add one
  for (int k = a.length() - 1; k >= 0; --k) {
    const bool x = !el::is_high(a.elem(k));
    r.set_elem(k, el::from_bool(x != carry));
    carry = x && carry;
  }
  return r;
}

// Not a plain copy: 'L' and 'H' become '0' and '1', and one undefined element turns the whole
// result to 'X', so both branches of abs_general treat such inputs alike.
sfixed_t copied_general(const logic_array& a) {
  sfixed_t r(a.high(), direction::downto, a.low(), std_ulogic::X);
  if (!el::all_defined(a)) return r;
  for (int k = 0; k < a.length(); ++k) r.set_elem(k, el::from_bool(el::is_high(a.elem(k))));
  return r;
}
}  // namespace

ufixed_t operator+(const ufixed_t& a, std_logic b) { return add_or_sub_bit(a, b, false, line::add_bit_u_null); }
sfixed_t operator+(const sfixed_t& a, std_logic b) { return add_or_sub_bit(a, b, false, line::add_bit_s_null); }
ufixed_t operator-(const ufixed_t& a, std_logic b) { return add_or_sub_bit(a, b, true, line::sub_bit_u_null); }
sfixed_t operator-(const sfixed_t& a, std_logic b) { return add_or_sub_bit(a, b, true, line::sub_bit_s_null); }

sfixed_t operator-(const sfixed_t& a) {
  if (a.is_null()) bound_stop(line::negate_abs_null);
  // Subtracting from zero modulo 2^n is the two's-complement negation, and the mask cuts it to n
  // bits. For n = 4, code 6 gives 10, and code 8 stays 8.
  if (fast_arith_operand(a)) return code_result<sfixed_t>(a, (0 - a.code()) & word::low_mask(a.length()));
  return detail::negate_general(a);
}

sfixed_t abs(const sfixed_t& a) {
  if (a.is_null()) bound_stop(line::negate_abs_null);
  if (fast_arith_operand(a)) {
    const int n = a.length();
    const std::uint64_t code = a.code();
    // The result has a's format with no extra element, so the lowest value stays negative: "1000"
    // gives "1000". A non-negative code is rebuilt unchanged, which also strips strengths.
    return code_result<sfixed_t>(a, word::bit(code, n - 1) ? (0 - code) & word::low_mask(n) : code);
  }
  return detail::abs_general(a);
}

namespace detail {
ufixed_t add_bit_general(const ufixed_t& a, std_logic b) {
  // Repeated here because the general forms can be called directly, without passing through
  // add_or_sub_bit.
  if (a.is_null()) bound_stop(line::add_bit_u_null);
  return add_or_sub_bit_general<ufixed_t>(a, b, false);
}
sfixed_t add_bit_general(const sfixed_t& a, std_logic b) {
  if (a.is_null()) bound_stop(line::add_bit_s_null);
  return add_or_sub_bit_general<sfixed_t>(a, b, false);
}
ufixed_t sub_bit_general(const ufixed_t& a, std_logic b) {
  if (a.is_null()) bound_stop(line::sub_bit_u_null);
  return add_or_sub_bit_general<ufixed_t>(a, b, true);
}
sfixed_t sub_bit_general(const sfixed_t& a, std_logic b) {
  if (a.is_null()) bound_stop(line::sub_bit_s_null);
  return add_or_sub_bit_general<sfixed_t>(a, b, true);
}
sfixed_t negate_general(const sfixed_t& a) {
  if (a.is_null()) bound_stop(line::negate_abs_null);
  return negated_general(a);
}
sfixed_t abs_general(const sfixed_t& a) {
  if (a.is_null()) bound_stop(line::negate_abs_null);
  // An undefined sign does not count as high and takes the copy branch, where the result becomes
  // all 'X'.
  return el::is_high(a.elem(0)) ? negated_general(a) : copied_general(a);
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Reductions
// ---------------------------------------------------------------------------------------------

namespace {
// Which classes of to_ux01 values occur among the elements, from the planes.
struct element_classes {
  bool any_one = false;   // '1' or 'H'
  bool any_zero = false;  // '0' or 'L'
  bool any_u = false;     // 'U'
  bool any_x = false;     // 'X', 'Z', 'W', '-'
  bool odd_ones = false;  // an odd number of '1' or 'H'
};

element_classes classify(const logic_array& a) {
  element_classes c;
  const int nw = a.words();
  for (int w = 0; w < nw; ++w) {
    // ones and zeros are not masked, so they rely on plane bits past the last element being 0. us
    // needs the mask because its complement would otherwise report those unused bits as 'U'.
    const std::uint64_t p0 = a.plane(0)[w], p1 = a.plane(1)[w], p2 = a.plane(2)[w], p3 = a.plane(3)[w];
    const std::uint64_t ones = p0 & p1;
    const std::uint64_t zeros = p1 & ~p0;
    const std::uint64_t us = ~(p0 | p1 | p2 | p3) & a.word_mask(w);
    // Whatever is left inside the mask: the values to_ux01 turns into 'X'.
    const std::uint64_t xs = a.word_mask(w) & ~(ones | zeros | us);
    c.any_one |= ones != 0;
    c.any_zero |= zeros != 0;
    c.any_u |= us != 0;
    c.any_x |= xs != 0;
    // Parities combine across words by exclusive or: three ones in one word and two in the next
    // give odd, as five should.
    c.odd_ones ^= (__builtin_popcountll(ones) & 1) != 0;
  }
  return c;
}

std_logic reduce_and(const logic_array& a) {
  const element_classes c = classify(a);
  // The order of the tests is the rule: one '0' decides the result even beside a 'U' or 'X', and
  // 'U' outranks 'X'. With no elements no flag is set and the result is '1', as in reduce_general.
  if (c.any_zero) return std_ulogic::zero;
  if (c.any_u) return std_ulogic::U;
  return c.any_x ? std_ulogic::X : std_ulogic::one;
}

std_logic reduce_or(const logic_array& a) {
  const element_classes c = classify(a);
  // The mirror image of reduce_and: a '1' decides first, and no flags at all give '0'.
  if (c.any_one) return std_ulogic::one;
  if (c.any_u) return std_ulogic::U;
  return c.any_x ? std_ulogic::X : std_ulogic::zero;
}

std_logic reduce_xor(const logic_array& a) {
  const element_classes c = classify(a);
  // No element value can decide an exclusive or alone, so the undefined classes come first. The
  // parity means something only when every element is defined.
  if (c.any_u) return std_ulogic::U;
  if (c.any_x) return std_ulogic::X;
  return c.odd_ones ? std_ulogic::one : std_ulogic::zero;
}

// The reduction tree over the elements from position hi down to lo of the to_ux01 values
// (position 0 = the rightmost element).
enum class reduction { and_op, or_op, xor_op };

std_logic apply(reduction op, std_logic a, std_logic b) {
  switch (op) {
    case reduction::and_op: return a & b;
    case reduction::or_op: return a | b;
    case reduction::xor_op: return a ^ b;
  }
  return std_ulogic::X;
}

// Needs hi >= lo. An empty range would split into itself without end, which is why reduce_general
// handles null first.
std_logic reduce_tree(const logic_array& a, reduction op, int hi, int lo) {
  // Position p from the right is element (length - 1 - p) from the left.
  auto v = [&](int p) { return std_logic_1164::to_ux01(a.elem(a.length() - 1 - p)); };
  const int n = hi - lo + 1;
  if (n == 1) return v(lo);
  if (n == 2) return apply(op, v(lo), v(hi));
  // The lower part takes the extra element: positions 4 to 0 give k = 3 and split into 4 to 3 and
  // 2 to 0.
  const int k = lo + (n + 1) / 2;
  return apply(op, reduce_tree(a, op, hi, k), reduce_tree(a, op, k - 1, lo));
}

std_logic reduce_general(const logic_array& a, reduction op) {
  // The neutral element of each operation: '1' for and, '0' for or and xor.
  if (a.is_null()) return op == reduction::and_op ? std_ulogic::one : std_ulogic::zero;
  return reduce_tree(a, op, a.length() - 1, 0);
}
}  // namespace

std_logic and_red(const std_logic_vector& arg) { return reduce_and(arg); }
std_logic or_red(const std_logic_vector& arg) { return reduce_or(arg); }
std_logic xor_red(const std_logic_vector& arg) { return reduce_xor(arg); }
std_logic and_red(const ufixed_t& arg) { return reduce_and(arg); }
std_logic or_red(const ufixed_t& arg) { return reduce_or(arg); }
std_logic xor_red(const ufixed_t& arg) { return reduce_xor(arg); }
// The inversion leaves 'U' and 'X' as they are, and a null arg gives '0' here since its
// and-reduction is '1'.
std_logic nand_red(const ufixed_t& arg) { return ~reduce_and(arg); }
std_logic nor_red(const ufixed_t& arg) { return ~reduce_or(arg); }
std_logic xnor_red(const ufixed_t& arg) { return ~reduce_xor(arg); }
std_logic and_red(const sfixed_t& arg) { return reduce_and(arg); }
std_logic or_red(const sfixed_t& arg) { return reduce_or(arg); }
std_logic xor_red(const sfixed_t& arg) { return reduce_xor(arg); }
std_logic nand_red(const sfixed_t& arg) { return ~reduce_and(arg); }
std_logic nor_red(const sfixed_t& arg) { return ~reduce_or(arg); }
std_logic xnor_red(const sfixed_t& arg) { return ~reduce_xor(arg); }

namespace detail {
// These walk the elements through the tree instead of reading whole plane words as classify does.
std_logic and_red_general(const logic_array& arg) { return reduce_general(arg, reduction::and_op); }
std_logic or_red_general(const logic_array& arg) { return reduce_general(arg, reduction::or_op); }
std_logic xor_red_general(const logic_array& arg) { return reduce_general(arg, reduction::xor_op); }
}  // namespace detail

}  // namespace fixed_pt
