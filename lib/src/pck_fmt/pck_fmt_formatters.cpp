// pck_fmt: the output formatters of the specifiers 'r', 'b' and 'd' and the number
// conversions under them.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "pck_fmt/pck_fmt.hpp"
#include "pck_fmt/pck_fmt_body.hpp"
#include "std/math_real.hpp"

namespace pck_fmt {

using namespace body;

namespace {

constexpr std::int32_t c_no_integer = std::numeric_limits<std::int32_t>::min();
constexpr std::size_t c_integer_text_length = 11;  // sign column and ten digit columns

// An argument split into its typespec and its value text.
struct tagged {
  std::string_view typespec;
  std::string_view value;
};

tagged split(std::string_view arg, check_line short_line) {
  if (arg.size() < 2) bound_check_failure(short_line);
  return {arg.substr(0, 2), arg.substr(2)};
}

bool is_bit_text_tag(std::string_view typespec) { return typespec == "U:" || typespec == "S:" || typespec == "V:"; }

void require_length(std::string_view value, std::size_t length, check_line line) {
  if (value.size() != length) bound_check_failure(line);
}

// A weight's exponent as an integer; exponents beyond the integer range overflow all the same.
std::int32_t exponent(std::size_t n) {
  return static_cast<std::int32_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// Bit characters weighing 2^(n-k) from the left, added to sum; false at the first
// character other than '0' and '1'. A '1' of weight 2^31 or more stops the run with the
// platform's exponentiation overflow.
bool add_bit_weights(std::string_view bits, std::size_t first, std::int32_t& sum) {
  const std::size_t n = bits.size();
  for (std::size_t k = first; k < n; ++k) {
    const char c = bits[k];
    if (c == '1') {
      sum += math_real::int_pow2(exponent(n - 1 - k));
    } else if (c != '0') {
      return false;
    }
  }
  return true;
}

// The field of digit columns: the sign, then width-1 columns (all of them when the width is
// 0, negative or beyond the field), the low columns when right-justified, the columns from
// the most significant digit on (blank-filled) when left-justified.
std::string integer_field(char sign, std::string_view digits, bool left, int width) {
  const int columns = static_cast<int>(digits.size());
  const int used = (width <= 0 || width > columns + 1) ? columns : width - 1;
  std::string result(1, sign);
  if (!left) {
    result += digits.substr(static_cast<std::size_t>(columns - used));
    return result;
  }
  const std::size_t first_digit = digits.find_first_not_of(' ');
  const std::size_t mspos = first_digit == std::string_view::npos ? 0 : first_digit;
  const std::string_view taken = digits.substr(mspos, static_cast<std::size_t>(used));
  result += taken;
  result.append(static_cast<std::size_t>(used) - taken.size(), ' ');
  return result;
}

}  // namespace

// ---- Conversions to integers ---------------------------------------------------------------------

std::int32_t u_to_d(std::string_view bits) {
  std::int32_t sum = 0;
  return add_bit_weights(bits, 0, sum) ? sum : -1;
}

std::int32_t s_to_d(std::string_view bits) {
  if (bits.empty()) return 0;
  std::int32_t sum = 0;
  if (bits[0] == '1') {
    sum = -math_real::int_pow2(exponent(bits.size() - 1));
  } else if (bits[0] != '0') {
    return c_no_integer;
  }
  return add_bit_weights(bits, 1, sum) ? sum : c_no_integer;
}

std::int32_t i_to_d(std::string_view arg) {
  // 32-bit accumulation that wraps: "-2147483648" comes out exact, larger digit texts keep
  // their low 32 bits.
  std::uint32_t r = 0;
  for (std::size_t column = 1; column < arg.size(); ++column) {
    const char c = arg[column];
    r *= 10;
    if (c == ' ') continue;
    if (!is_digit_char(c)) bound_check_failure(check_line::i_to_d_digit);
    r += static_cast<std::uint32_t>(c_digit_chars_map(c));
  }
  if (!arg.empty() && arg[0] == '-') r = 0u - r;
  return static_cast<std::int32_t>(r);
}

std::int32_t b_to_d(std::string_view arg) {
  if (arg == "1") return 1;
  if (arg == "0") return 0;
  return -1;
}

std::int32_t l_to_d(std::string_view arg) { return arg == "T" ? 1 : 0; }

// ---- Conversions to text ---------------------------------------------------------------------------

int u_to_h_index(std::string_view nibble) {
  if (nibble.size() != 4) return 17;
  int value = 0;
  for (const char c : nibble) {
    if (c != '0' && c != '1') return 17;
    value = value * 2 + (c == '1');
  }
  return value + 1;
}

std::string u_to_h(std::string_view bits) {
  const std::size_t n = bits.size();
  const std::size_t digits = n == 0 ? 1 : (n - 1) / 4 + 1;
  std::string padded(4 * digits - n, '0');
  padded += bits;
  std::string result(fmt_h_pre);
  for (std::size_t d = 0; d < digits; ++d) {
    const int index = u_to_h_index(std::string_view(padded).substr(4 * d, 4));
    result += c_hex_chars[static_cast<std::size_t>(index - 1)];
  }
  result += fmt_h_post;
  return result;
}

std::string l_to_b(std::string_view arg) {
  std::string result(fmt_b_pre);
  result += arg == "T" ? '1' : '0';
  result += fmt_b_post;
  return result;
}

std::string i_to_b(std::string_view arg, bool left, int width) {
  const std::int64_t v = i_to_d(arg);
  // Sign and magnitude: the magnitude of -2147483648 needs all 32 columns.
  const char sign = v < 0 ? '-' : ' ';
  std::uint64_t magnitude = static_cast<std::uint64_t>(v < 0 ? -v : v);
  std::string bitvalue(32, ' ');
  for (std::size_t column = 32; column-- > 0;) {
    bitvalue[column] = c_digits_map[magnitude % 2];
    magnitude /= 2;
    if (magnitude == 0) break;
  }
  std::string result(fmt_bv_pre);
  result += integer_field(sign, bitvalue, left, width);
  result += fmt_bv_post;
  return result;
}

std::string i_to_r(std::string_view arg, bool left, int width) {
  // The digit columns are copied, not converted, so their content never stops the run.
  if (arg.empty()) return integer_field(' ', arg, left, width);
  return integer_field(arg[0], arg.substr(1), left, width);
}

// ---- Formatters ------------------------------------------------------------------------------------

std::string reasonableoutput(std::string_view arg, bool left, int width) {
  const tagged t = split(arg, check_line::reasonableoutput_short);
  if (is_bit_text_tag(t.typespec)) return u_to_h(t.value);
  if (t.typespec == "I:") {
    require_length(t.value, c_integer_text_length, check_line::reasonableoutput_integer_length);
    return i_to_r(t.value, left, width);
  }
  if (t.typespec == "B:" || t.typespec == "L:" || t.typespec == "C:") return std::string(t.value);
  return std::string(arg);
}

std::string bitoutput(std::string_view arg, bool left, int width) {
  const tagged t = split(arg, check_line::bitoutput_short);
  if (is_bit_text_tag(t.typespec)) {
    std::string result(fmt_bv_pre);
    result += t.value;
    result += fmt_bv_post;
    return result;
  }
  if (t.typespec == "I:") {
    require_length(t.value, c_integer_text_length, check_line::bitoutput_integer_length);
    return i_to_b(t.value, left, width);
  }
  if (t.typespec == "B:") {
    if (t.value.empty()) bound_check_failure(check_line::bitoutput_bit_empty);
    std::string result(fmt_b_pre);
    result += t.value[0];
    result += fmt_b_post;
    return result;
  }
  if (t.typespec == "L:") {
    if (t.value.empty()) bound_check_failure(check_line::bitoutput_boolean_empty);
    return l_to_b(t.value.substr(0, 1));
  }
  return std::string(arg);
}

std::int32_t decimaloutput(std::string_view arg) {
  const tagged t = split(arg, check_line::decimaloutput_short);
  if (t.typespec == "U:" || t.typespec == "V:") return u_to_d(t.value);
  if (t.typespec == "S:") return s_to_d(t.value);
  if (t.typespec == "I:") {
    require_length(t.value, c_integer_text_length, check_line::decimaloutput_value_length);
    return i_to_d(t.value);
  }
  if (t.typespec == "B:") {
    require_length(t.value, 1, check_line::decimaloutput_value_length);
    return b_to_d(t.value);
  }
  if (t.typespec == "L:") {
    require_length(t.value, 1, check_line::decimaloutput_value_length);
    return l_to_d(t.value);
  }
  return c_no_integer;
}

}  // namespace pck_fmt
