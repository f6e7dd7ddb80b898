// The vector operations of std_logic_1164: strength mapping, element-wise logic, concatenation.
#include <string>

#include "logic_array.hpp"
#include "report/report.hpp"

namespace std_logic_1164 {

namespace {

constexpr int vector_ops_line = 120;  // source line of the length check of the logic operators

// A vector (1 to n) whose element k from the left is table[s.elem(k)].
std_logic_vector mapped(const std_logic_vector& s, const table9& table) {
  std_logic_vector r(1, direction::to, s.length());
  for (int k = 0; k < s.length(); ++k) r.set_at(k, table[code(s.elem(k))]);
  return r;
}

// A vector (1 to n) whose element k from the left is table[l.elem(k)][r.elem(k)].
std_logic_vector mapped(const std_logic_vector& l, const std_logic_vector& r, const table9x9& table) {
  std_logic_vector out(1, direction::to, l.length());
  for (int k = 0; k < l.length(); ++k) out.set_at(k, table[code(l.elem(k))][code(r.elem(k))]);
  return out;
}

// An all-binary result (1 to n), n <= 64, whose element k from the left is bit k of bits.
std_logic_vector binary_left_ordered(int n, std::uint64_t bits) {
  std_logic_vector r(1, direction::to, n);
  r.set_code(bits);
  return r;
}

void check_same_length(const std_logic_vector& l, const std_logic_vector& r, const char* op) {
  if (l.length() == r.length()) return;
  report::assertion("std_logic_1164", vector_ops_line, 7, report::severity::failure,
                    std::string("arguments of overloaded '") + op + "' operator are not of the same length");
}

enum class logic_op { and_op, or_op, xor_op };

std_logic_vector logic(const std_logic_vector& l, const std_logic_vector& r, logic_op op) {
  const char* names[] = {"and", "or", "xor"};
  const table9x9* tables[] = {&and_table, &or_table, &xor_table};
  check_same_length(l, r, names[static_cast<int>(op)]);
  const int n = l.length();
  if (n == 0 || n > logic_array::inline_elements || !l.all_binary() || !r.all_binary())
    return mapped(l, r, *tables[static_cast<int>(op)]);
  // Binary operands: plane 0 holds the bits.
  const std::uint64_t a = l.leftmost_first(0);
  const std::uint64_t b = r.leftmost_first(0);
  const std::uint64_t bits = op == logic_op::and_op ? a & b : op == logic_op::or_op ? a | b : a ^ b;
  return binary_left_ordered(n, bits);
}

}  // namespace

std_logic_vector to_x01(const std_logic_vector& s) {
  if (!s.fits_inline()) return mapped(s, x01_table);
  std_logic_vector r(s.with_bounds(1, direction::to));
  r.logic_array::to_x01();
  return r;
}

std_logic_vector to_ux01(const std_logic_vector& s) {
  if (!s.fits_inline() || s.is_null()) return mapped(s, ux01_table);
  // '0','1','L','H' have plane 1 set and become their plane-0 value; 'U' (all planes clear)
  // stays; every other value becomes 'X' (0001).
  std_logic_vector r(1, direction::to, s.length());
  const std::uint64_t mask = r.word_mask(0);
  const std::uint64_t p0 = s.leftmost_first(0), p1 = s.leftmost_first(1);
  const std::uint64_t p2 = s.leftmost_first(2), p3 = s.leftmost_first(3);
  const std::uint64_t defined = p1 & ~p3;
  const std::uint64_t is_u = ~(p0 | p1 | p2 | p3) & mask;
  r.set_inline_words((defined & p0) | (~defined & ~is_u), defined, 0, 0);
  return r;
}

std_logic_vector and_(const std_logic_vector& l, const std_logic_vector& r) { return logic(l, r, logic_op::and_op); }
std_logic_vector or_(const std_logic_vector& l, const std_logic_vector& r) { return logic(l, r, logic_op::or_op); }
std_logic_vector xor_(const std_logic_vector& l, const std_logic_vector& r) { return logic(l, r, logic_op::xor_op); }

std_logic_vector not_(const std_logic_vector& l) {
  const int n = l.length();
  if (n == 0 || !l.fits_inline() || !l.all_binary()) return mapped(l, not_table);
  return binary_left_ordered(n, ~l.leftmost_first(0));
}

logic_array concat(const logic_array& l, const logic_array& r, int left_bound) {
  if (l.is_null() && r.is_null()) return r;
  const int nl = l.length();
  const int n = nl + r.length();
  logic_array out(left_bound, direction::to, left_bound + n - 1);
  if (n <= logic_array::inline_elements) {
    // Ascending result: element k from the left sits at bit k.
    for (int p = 0; p < logic_array::n_planes; ++p) {
      const std::uint64_t lw = nl ? l.leftmost_first(p) : 0;
      const std::uint64_t rw = r.is_null() ? 0 : r.leftmost_first(p);
      out.set_inline_word(p, lw | (nl < 64 ? rw << nl : 0));
    }
    return out;
  }
  for (int k = 0; k < nl; ++k) out.set_at(k, l.elem(k));
  for (int k = 0; k < r.length(); ++k) out.set_at(nl + k, r.elem(k));
  return out;
}

logic_array concat(const logic_array& l, std_ulogic r, int left_bound) {
  return concat(l, logic_array(0, direction::to, 0, r), left_bound);
}

logic_array concat(std_ulogic l, const logic_array& r, int left_bound) {
  return concat(logic_array(0, direction::to, 0, l), r, left_bound);
}

std_logic_vector operator&(const std_logic_vector& l, const std_logic_vector& r) {
  return std_logic_vector(concat(l, r));
}
std_logic_vector operator&(const std_logic_vector& l, std_ulogic r) { return std_logic_vector(concat(l, r)); }
std_logic_vector operator&(std_ulogic l, const std_logic_vector& r) { return std_logic_vector(concat(l, r)); }

}  // namespace std_logic_1164
