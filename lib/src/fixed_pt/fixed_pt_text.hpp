// fixed_pt binary text: parsers of binary text with a binary point, printers of values as such
// text, and value reports on the standard output.
#pragma once

#include <string>
#include <string_view>

#include "fixed_pt_types.hpp"

namespace fixed_pt {

// Binary text such as "101.1" into a value whose format follows from the text: with n digits
// and f of them right of the rightmost '.', ufixed_t (n-f-1 downto -f). Every other character
// and every extra point is reported and skipped, right to left; a text without a point is
// reported and read as an integer.
ufixed_t to_ufixed(std::string_view text);
// The same with a '0' sign element on top, sfixed_t (n-f downto -f), negated when the text
// begins with '-'; '+' and '-' elsewhere are skipped silently. An empty text stops the run.
sfixed_t to_sfixed(std::string_view text);

// The digits of indices high down to 0, '.', the digits of -1 down to low ('1' only for '1').
std::string to_string(const ufixed_t& value);
// Sign and magnitude: '-' when the highest element is '1', then the magnitude's digits below
// the sign, the point and its fraction digits.
std::string to_string(const sfixed_t& value);
// The element of index i at position i+1 counted from the right ('1' only for '1').
std::string to_string(const std_logic_vector& value);

// Lines on the standard output, each written and flushed at once: the length, the bounds, the
// binary text and the real value of value, labelled with name, then an empty line (the
// std_logic_vector form writes no value lines).
void print_info(const ufixed_t& value, std::string_view name);
void print_info(const sfixed_t& value, std::string_view name);
void print_info(const std_logic_vector& value, std::string_view name);

}  // namespace fixed_pt
