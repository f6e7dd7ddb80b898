// pck_fmt: printf-like output of tagged values into text lines.
//
// Every argument of fprint is a string. The encoders `fo` turn a value into a tagged value:
// a two-character typespec ("U:", "S:", "V:", "I:", "B:", "L:", "C:") followed by the value's
// text; a string passed through `fo` stays untagged. The format language:
//   \n            line end: the line is written to the file
//   \c            the character c itself ("\\" a backslash, "\%" a percent sign)
//   %[-][width]c  one argument; c is r (hexadecimal / decimal field / bare value),
//                 b (bits), d (decimal integer), q or s (the argument as it is)
//   %N{text}      text repeated N times (N >= 1), expanded before anything is printed
// A malformed format never stops the run: a warning with a caret under the offending
// position is written into the same output.
//
//   textio::line l;
//   pck_fmt::fprint(textio::output(), l, "x=%d y=%r\n", pck_fmt::fo(42), pck_fmt::fo(u));
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/time.hpp"
#include "std/logic_array.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"
#include "std/textio.hpp"

namespace pck_fmt {

using std_logic_1164::std_logic_vector;
using std_logic_1164::std_ulogic;

// ---- Argument types the platform does not provide -----------------------------------------------

// A vector of std_ulogic elements; the same value type as std_logic_vector.
struct std_ulogic_vector : std_logic_1164::logic_array {
  using logic_array::logic_array;
  std_ulogic_vector() = default;
  explicit std_ulogic_vector(const logic_array& a) : logic_array(a) {}
  explicit std_ulogic_vector(logic_array&& a) : logic_array(std::move(a)) {}
};

// A simulation time as an argument of fo: fo(time_value{10 * kernel::ns}). The platform's
// time is a plain 64-bit integer, so only this type tells fo that a count is a time.
struct time_value {
  kernel::time_fs femtoseconds;
  constexpr explicit time_value(kernel::time_fs t) : femtoseconds(t) {}
};

// A two-valued element.
enum class bit : std::uint8_t { zero, one };

// A vector of bits, held in its left-to-right order (the only order the encoders read).
struct bit_vector {
  std::vector<bit> elements;

  bit_vector() = default;
  explicit bit_vector(std::vector<bit> e) : elements(std::move(e)) {}
  // "10" is the bits '1', '0' from the left; a character other than '1' reads as '0'.
  static bit_vector from_string(std::string_view text);
};

// ---- Public constants ---------------------------------------------------------------------------
// Fixed texts, usable before init().

inline constexpr std::string_view fmt_h_pre = "0x";  // before hexadecimal output
inline constexpr std::string_view fmt_h_post = "";   // after hexadecimal output
inline constexpr std::string_view fmt_bv_pre = "";   // around binary output of vectors, integers
inline constexpr std::string_view fmt_bv_post = "";
inline constexpr std::string_view fmt_b_pre = "";  // around binary output of a bit, a boolean
inline constexpr std::string_view fmt_b_post = "";
inline constexpr int fmt_d_width = 10;  // decimal digit columns of the integer form
inline constexpr int fmt_b_width = 32;  // binary digit columns of binary integer output
// The value of every argument slot left out; an argument equal to it ends the argument list.
inline constexpr std::string_view fmt_nil = "\\";

// The longest format fprint works on after expanding its repeat groups, and the widest field
// it pads to: beyond them a call is a fatal error rather than an exhaustion of memory.
inline constexpr std::size_t fmt_max_expanded_length = std::size_t{1} << 24;
inline constexpr int fmt_max_field_width = 1 << 24;

// ---- Package initialisation ----------------------------------------------------------------------

// Runs at most once (the flag is set on entry): initialises textio, std_logic_1164 and
// numeric_std.
void init();
bool initialised();

// ---- Tagged value encoders -----------------------------------------------------------------------

// Vectors: the typespec and one character per element, the left element first.
std::string fo(const numeric_std::unsigned_& value);  // "U:"
std::string fo(const numeric_std::signed_& value);    // "S:"
std::string fo(const std_logic_vector& value);        // "V:"
std::string fo(const std_ulogic_vector& value);       // "V:"
std::string fo(const bit_vector& value);              // "V:"
// "I:", a sign column and ten right-aligned digit columns (13 characters).
std::string fo(std::int32_t value);
// Integers wider than 32 bits have no tagged form: the integer form holds 32 bits, and the
// platform's time, a plain 64-bit count, is encoded only when named a time (time_value).
template <std::integral T>
requires(sizeof(T) > sizeof(std::int32_t)) std::string fo(T)
= delete;
// The time in whole nanoseconds truncated toward zero, as the integer form; a count of
// nanoseconds outside the integer range keeps its low 32 bits.
std::string fo(time_value value);
std::string fo(std_ulogic value);  // "B:" and its letter
std::string fo(bit value);         // "B:0" or "B:1"
// "L:T" or "L:F". A template so that pointers never convert to it.
template <std::same_as<bool> B>
std::string fo(B value) {
  return value ? "L:T" : "L:F";
}
std::string fo(char value);  // "C:" and the character
// A string: untagged, up to (not including) its first NUL character.
std::string fo(std::string_view value);
// A character array is read whole, so one without a NUL loses nothing; a literal's
// terminating NUL ends it as any NUL does.
template <std::size_t N>
std::string fo(const char (&text)[N]) {
  return fo(std::string_view(text, N));
}

// The number of characters before the first NUL, or the whole length.
int fgets(std::string_view s);

// ---- Output formatters and number conversions ----------------------------------------------------

// 'r': hexadecimal for vectors, a decimal field for integers, the bare value otherwise.
std::string reasonableoutput(std::string_view arg, bool left, int width);
// 'b': the bits of vectors and single values, a sign-and-magnitude binary field for integers.
std::string bitoutput(std::string_view arg, bool left, int width);
// 'd': the integer value of the argument; -2147483648 for what has no integer reading.
std::int32_t decimaloutput(std::string_view arg);

// Bit text to integer: -1 at the first element other than '0' or '1'.
std::int32_t u_to_d(std::string_view bits);
// Two's-complement bit text to integer: -2147483648 at an element other than '0' or '1'; the
// empty text gives 0.
std::int32_t s_to_d(std::string_view bits);
// The eleven-character integer text (sign column, ten digit columns) to integer; a blank
// column counts as zero. Digits beyond the integer range keep the low 32 bits.
std::int32_t i_to_d(std::string_view arg);
std::int32_t b_to_d(std::string_view arg);  // "1" 1, "0" 0, else -1
std::int32_t l_to_d(std::string_view arg);  // "T" 1, else 0
// Four bit characters to an index into the hexadecimal digits: 1 to 16, or 17 when the text
// holds an element other than '0' and '1' (or is not four characters long).
int u_to_h_index(std::string_view nibble);
// Bit text to hexadecimal, padded on the left to whole nibbles, '?' for a non-binary nibble.
std::string u_to_h(std::string_view bits);
std::string l_to_b(std::string_view arg);  // "T" "1", else "0"
// Integer text to a binary (i_to_b) or decimal (i_to_r) field of the width: the sign column
// and width-1 digit columns (all 32 / 10 when the width is 0, negative or beyond 33 / 11),
// keeping the low digits when right-justified and the high digits when left-justified.
std::string i_to_b(std::string_view arg, bool left, int width);
std::string i_to_r(std::string_view arg, bool left, int width);

// ---- Format engine ---------------------------------------------------------------------------------

inline constexpr int fmt_max_args = 32;

// Renders the arguments under the format into l, writing l to f at every line end. Arguments
// after the first one equal to fmt_nil are ignored.
void fprint_args(textio::text_file& f, textio::line& l, std::string_view format, std::span<const std::string_view> args);

// fprint (file, line, format, up to 32 string arguments).
template <class... Args>
requires(sizeof...(Args) <= fmt_max_args && (std::convertible_to<const Args&, std::string_view> &&
                                             ...)) void fprint(textio::text_file& f, textio::line& l,
                                                               std::string_view format, const Args&... args) {
  const std::array<std::string_view, sizeof...(Args)> list{std::string_view(args)...};
  fprint_args(f, l, format, list);
}

// The steps of fprint. Positions count from 1; the two passes stop the run with a fatal error
// when given a position below 1.
// Appends the format to expanded with its repeat groups expanded, scanning from start.
void fmt_formatexpand(textio::line& expanded, std::string_view format, int start);
// The literal pass: prints up to the next '%' (skipping it); with final set that '%' is
// reported as a specifier beyond the last argument.
void fmt_printvalue(textio::line& l, int& position, textio::text_file& f, std::string_view format, bool final);
// Prints the literal text up to the next specifier, then the argument under it.
void fmt_printarg(textio::line& l, int& position, textio::text_file& f, std::string_view format, std::string_view arg);
// True when the position lies past the format's last character (is greater than its length).
bool fmt_eos(std::string_view format, int position);
// "Format specifier beyond last argument", caret under position p.
void fmt_warning_fsbla(textio::line& l, textio::text_file& f, std::string_view format, int p);
// "Unexpected format specifier 'c'", caret under position p; leaves the "Assuming 'q'" text
// in the line.
void fmt_warning_ufs(textio::line& l, textio::text_file& f, std::string_view format, int p, char c);

}  // namespace pck_fmt
