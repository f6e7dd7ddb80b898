// Binary text and value reports of fixed_pt.
#include "fixed_pt_text.hpp"

#include <vector>

#include "fixed_pt_body.hpp"
#include "fixed_pt_core.hpp"
#include "fixed_pt_real.hpp"
#include "std/textio.hpp"

namespace fixed_pt {

namespace {


// Source lines of each parser's checks.
struct parser_lines {
  int extra_point;
  int illegal_character;
  int no_point;
};
constexpr parser_lines unsigned_parser{line::from_string_u_extra_point, line::from_string_u_illegal_character,
                                       line::from_string_u_no_point};
constexpr parser_lines signed_parser{line::from_string_s_extra_point, line::from_string_s_illegal_character,
                                     line::from_string_s_no_point};


// The digits of a binary text, bit 0 the rightmost, and the digits right of the rightmost point.
struct binary_digits {
  std::vector<bool> bits;
  int fraction = 0;
  int n() const { return static_cast<int>(bits.size()); }
};

// Scans from the right end to the left end, reporting in that order; the missing point comes
// last. The signed parser skips '+' and '-' silently.
binary_digits scan_binary_text(std::string_view text, bool accept_signs, const parser_lines& lines) {
  binary_digits d;
  bool point_seen = false;
  d.bits.reserve(text.size());
  for (auto c = text.rbegin(); c != text.rend(); ++c) {
    if (*c == '0' || *c == '1') {
      d.bits.push_back(*c == '1');
    } else if (*c == '.') {
      if (!point_seen) {
        d.fraction = d.n();
        point_seen = true;
      } else {
        body_report(lines.extra_point, report::severity::error, "More than one DP not found.");
      }
    } else if (accept_signs && (*c == '+' || *c == '-')) {
      // A sign counts only in the leftmost place, which the caller reads itself.
    } else {
      body_report(lines.illegal_character, report::severity::error, "Illegal character in binary string.");
    }
  }
  if (!point_seen) body_report(lines.no_point, report::severity::warning, "DP not found. Using left alignment.");
  return d;
}

// Two's-complement negation of bits: the lowest '1' and everything below it stay, every bit
// above it flips.
void negate(std::vector<bool>& bits) {
  std::size_t k = 0;
  while (k < bits.size() && !bits[k]) ++k;
  for (++k; k < bits.size(); ++k) bits[k] = !bits[k];
}

// A descending value whose element of index low+k is bits[k].
logic_array value_of_bits(const std::vector<bool>& bits, int low) {
  const int n = static_cast<int>(bits.size());
  logic_array v(low + n - 1, direction::downto, low, std_ulogic::zero);
  for (int k = 0; k < n; ++k)
    if (bits[static_cast<std::size_t>(k)]) v.set_at(k, std_ulogic::one);
  return v;
}

// A text T(size downto 1) under construction, every character '0' at first; a write outside it
// stops the run at the line given.
class numbered_text {
public:
  explicit numbered_text(int size) : chars_(static_cast<std::size_t>(size < 0 ? 0 : size), '0') {}
  void put(int k, char c, int stop_line) {
    if (k < 1 || k > size()) bound_stop(stop_line);
    chars_[static_cast<std::size_t>(size() - k)] = c;
  }
  int size() const { return static_cast<int>(chars_.size()); }
  // T(count downto 1), the rightmost count characters.
  std::string rightmost(int count) const { return chars_.substr(static_cast<std::size_t>(size() - count)); }

private:
  std::string chars_;  // chars_[0] is T(size)
};

bool is_one(const logic_array& a, int index, int stop_line) {
  if (!a.contains(index)) bound_stop(stop_line);
  return a.get(index) == std_ulogic::one;
}

void write_and_flush(textio::line& l) { textio::writeline(textio::output(), l); }

// The three lines on the bounds, common to every print_info.
void print_bounds(const logic_array& value, std::string_view name) {
  textio::line l;
  textio::write(l, name);
  textio::write(l, "'length     = ");
  textio::write(l, value.length());
  write_and_flush(l);
  textio::write(l, name);
  textio::write(l, "'high(left) = ");
  textio::write(l, value.high());
  textio::write(l, "(");
  textio::write(l, value.left());
  textio::write(l, ")");
  write_and_flush(l);
  textio::write(l, name);
  textio::write(l, "'low(right) = ");
  textio::write(l, value.low());
  textio::write(l, "(");
  textio::write(l, value.right());
  textio::write(l, ")");
  write_and_flush(l);
}

template <class Fixed>
void print_fixed_info(const Fixed& value, std::string_view name) {
  print_bounds(value, name);
  textio::line l;
  textio::write(l, name);
  textio::write(l, "'value      = B");
  textio::write(l, to_string(value));
  write_and_flush(l);
  textio::write(l, name);
  textio::write(l, "'value      = ");
  textio::write(l, to_real(value), textio::side::right, 0, 0);
  write_and_flush(l);
  write_and_flush(l);
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// Parsers
// -------------------------------------------------------------------------------------------------

ufixed_t to_ufixed(std::string_view text) {
  const binary_digits d = scan_binary_text(text, false, unsigned_parser);
  return ufixed_t(value_of_bits(d.bits, -d.fraction));
}

sfixed_t to_sfixed(std::string_view text) {
  if (text.empty()) bound_stop(line::from_string_s_empty);
  const bool negative = text.front() == '-';
  binary_digits d = scan_binary_text(text, true, signed_parser);
  // The '0' sign on top makes the negation exact: the result is minus the digits' value.
  d.bits.push_back(false);
  if (negative) negate(d.bits);
  return sfixed_t(value_of_bits(d.bits, -d.fraction));
}

// -------------------------------------------------------------------------------------------------
// Printers
// -------------------------------------------------------------------------------------------------

std::string to_string(const ufixed_t& value) {
  numbered_text t(value.length() + 1);
  int p = value.length() + 1;
  for (int i = value.high(); i >= 0; --i, --p)
    if (is_one(value, i, line::to_string_u_integer_digit)) t.put(p, '1', line::to_string_u_integer_digit);
  t.put(p--, '.', line::to_string_u_fraction_digit);
  for (int i = -1; i >= value.low(); --i, --p)
    if (is_one(value, i, line::to_string_u_fraction_digit)) t.put(p, '1', line::to_string_u_fraction_digit);
  return t.rightmost(t.size());
}

// The most negative code (highest element '1', all others '0') keeps the text these steps give:
// abs returns it unchanged, so no digit below the sign is '1' and the text is '-', zeros and
// the point ("-00." for -4 in (2 downto 0)).
std::string to_string(const sfixed_t& value) {
  if (value.high() < 0)
    body_report(line::to_string_s_negative_format, report::severity::error, "Illegal signed fix point number");
  numbered_text t(value.length() + 1);
  int p = value.length() + 1;
  int top = value.high();
  int count = value.length();
  if (is_one(value, value.high(), line::to_string_s_sign_element)) {
    t.put(p--, '-', line::to_string_s_text_position);
    --top;
    ++count;
  }
  // The digits are those of the magnitude; the sign column is dropped by taking count characters.
  const sfixed_t magnitude = abs(value);
  for (int i = top; i >= 0; --i, --p)
    if (is_one(magnitude, i, line::to_string_s_integer_digit)) t.put(p, '1', line::to_string_s_text_position);
  t.put(p--, '.', line::to_string_s_text_position);
  for (int i = -1; i >= value.low(); --i, --p)
    if (is_one(magnitude, i, line::to_string_s_fraction_digit)) t.put(p, '1', line::to_string_s_text_position);
  return t.rightmost(count);
}

std::string to_string(const std_logic_vector& value) {
  numbered_text t(value.length());
  for (int k = 0; k < value.length(); ++k) {
    if (value.elem(k) != std_ulogic::one) continue;
    const long long index = value.ascending() ? 1LL * value.left() + k : 1LL * value.left() - k;
    if (index + 1 < 1 || index + 1 > t.size()) bound_stop(line::to_string_slv_position);
    t.put(static_cast<int>(index + 1), '1', line::to_string_slv_position);
  }
  return t.rightmost(t.size());
}

// -------------------------------------------------------------------------------------------------
// Value reports
// -------------------------------------------------------------------------------------------------

void print_info(const ufixed_t& value, std::string_view name) { print_fixed_info(value, name); }

void print_info(const sfixed_t& value, std::string_view name) { print_fixed_info(value, name); }

void print_info(const std_logic_vector& value, std::string_view name) {
  print_bounds(value, name);
  textio::line l;
  write_and_flush(l);
}

}  // namespace fixed_pt
