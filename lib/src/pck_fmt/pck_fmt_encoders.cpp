// pck_fmt: package initialisation and the tagged value encoders.
#include <cstdint>
#include <string>
#include <string_view>

#include "pck_fmt/pck_fmt.hpp"
#include "pck_fmt/pck_fmt_body.hpp"

namespace pck_fmt {

using namespace body;

namespace {

bool g_initialised = false;

// The typespec followed by the letter of every element, the left element first. An element
// code outside the nine values (only reachable by writing the planes directly) stops the run
// at the given line.
std::string encode_logic_vector(std::string_view typespec, const std_logic_1164::logic_array& v, check_line line) {
  std::string text(typespec);
  text.reserve(typespec.size() + static_cast<std::size_t>(v.length()));
  for (int k = 0; k < v.length(); ++k) {
    const int letter = logic_letter(v.elem(k));
    if (letter < 0) bound_check_failure(line);
    text += static_cast<char>(letter);
  }
  return text;
}

}  // namespace

void init() {
  if (g_initialised) return;
  g_initialised = true;
  textio::init();
  std_logic_1164::init();
  numeric_std::init();
}

bool initialised() { return g_initialised; }

bit_vector bit_vector::from_string(std::string_view text) {
  bit_vector v;
  v.elements.reserve(text.size());
  for (const char c : text) v.elements.push_back(c == '1' ? bit::one : bit::zero);
  return v;
}

std::string fo(const numeric_std::unsigned_& value) {
  return encode_logic_vector("U:", value, check_line::fo_unsigned_element);
}

std::string fo(const numeric_std::signed_& value) {
  return encode_logic_vector("S:", value, check_line::fo_signed_element);
}

std::string fo(const std_logic_vector& value) {
  return encode_logic_vector("V:", value, check_line::fo_vector_element);
}

// The same value type as std_logic_vector, so it shares that form's element check.
std::string fo(const std_ulogic_vector& value) {
  return encode_logic_vector("V:", value, check_line::fo_vector_element);
}

std::string fo(const bit_vector& value) {
  std::string text = "V:";
  text.reserve(2 + value.elements.size());
  for (const bit b : value.elements) text += c_bit_map[b == bit::one ? 1 : 0];
  return text;
}

std::string fo(std::int32_t value) {
  std::string text = "I:" + std::string(11, ' ');
  // The magnitude in 64 bits: -2147483648 has no 32-bit magnitude.
  std::int64_t magnitude = value;
  if (magnitude < 0) {
    text[2] = '-';
    magnitude = -magnitude;
  }
  for (std::size_t column = 12; column >= 3; --column) {
    text[column] = c_digits_map[magnitude % 10];
    magnitude /= 10;
    if (magnitude == 0) break;
  }
  return text;
}

std::string fo(time_value value) {
  const kernel::time_fs nanoseconds = value.femtoseconds / kernel::ns;  // truncates toward zero
  return fo(static_cast<std::int32_t>(static_cast<std::uint32_t>(nanoseconds)));
}

std::string fo(std_ulogic value) {
  const int letter = logic_letter(value);
  // A code outside the nine values is no value of the type: an unchecked table index.
  if (letter < 0) report::bound_check_failed(static_cast<int>(value));
  return std::string("B:") + static_cast<char>(letter);
}

std::string fo(bit value) { return std::string("B:") + c_bit_map[value == bit::one ? 1 : 0]; }

std::string fo(char value) { return std::string("C:") + value; }

std::string fo(std::string_view value) { return std::string(value.substr(0, static_cast<std::size_t>(fgets(value)))); }

int fgets(std::string_view s) {
  const std::size_t nul = s.find('\0');
  return static_cast<int>(nul == std::string_view::npos ? s.size() : nul);
}

}  // namespace pck_fmt
