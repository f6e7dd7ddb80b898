// fixed_pt core: package constants, format prototypes, raw codes, requantisation (reshape)
// and the integer and vector conversions.
//
// Every function has a fast path for all-binary operands of up to 64 elements (plane words,
// no heap) and a general per-element path; the general paths are exposed in fixed_pt::detail
// so tests can compare the two.
#pragma once

#include "fixed_pt_types.hpp"

namespace fixed_pt {

using numeric_std::signed_;
using numeric_std::unsigned_;

// ---------------------------------------------------------------------------------------------
// Package constants and initialisation
// ---------------------------------------------------------------------------------------------

inline constexpr bool assert_no_warn = false;
inline constexpr round_mode_t default_round_mode = round_mode_t::none;
inline constexpr saturate_mode_t default_saturate_mode = saturate_mode_t::none;

// Null constants (0 downto 1).
extern const ufixed_t nauf;
extern const sfixed_t nasf;
extern const std_logic_vector nslv;

// Initialises the packages the declarations use, then the body's, once.
void init();
bool initialised();

// The literal names as declared ("round_nearest", "saturate", ...).
const char* image(round_mode_t m);
const char* image(saturate_mode_t m);

// ---------------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------------

inline int min(int a, int b) { return b < a ? b : a; }
inline int max(int a, int b) { return a < b ? b : a; }

// (nbits_int - 1 downto nbits_int - nbits), all '0'; null when nbits < 1.
ufixed_t uproto(int nbits, int nbits_int);
// (nbits_int downto nbits_int - nbits + 1), all '0'; null when nbits < 1.
sfixed_t sproto(int nbits, int nbits_int);
// The result format of a op b ('+', '-', '*'; any other character gives (0 downto 0)),
// all '0'. Stops the run when the format falls outside the working range.
ufixed_t uproto(const ufixed_t& a, char op, const ufixed_t& b);
sfixed_t sproto(const sfixed_t& a, char op, const sfixed_t& b);

namespace detail {
// A format as (high downto low); operators compute their result formats once with these.
struct format {
  int high;
  int low;
  int length() const { return high - low + 1; }
  bool operator==(const format&) const = default;
};
inline format format_of(const logic_array& a) { return {a.high(), a.low()}; }
// The same rules as the three-argument uproto/sproto, stops included, without building a value.
format uproto_format(format a, char op, format b);
format sproto_format(format a, char op, format b);
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Raw codes, one-bit forms, sign operations and reductions
// ---------------------------------------------------------------------------------------------

// Raw-code views (1 to length), elements through to_x01, leftmost element first.
unsigned_ to_unsigned(const ufixed_t& arg);
signed_ to_signed(const sfixed_t& arg);
// The elements unchanged as (length-1 downto 0); a null value gives nslv.
std_logic_vector to_slv(const ufixed_t& arg);
std_logic_vector to_slv(const sfixed_t& arg);

// Raw placements: the vector's element 0 lands on proto's low index.
ufixed_t to_ufixed(const unsigned_& arg, const ufixed_t& proto);
sfixed_t to_sfixed(const signed_& arg, const sfixed_t& proto);

// One unit in the last place added or subtracted when b is '1' or 'H'; the format is kept.
ufixed_t operator+(const ufixed_t& a, std_logic b);
sfixed_t operator+(const sfixed_t& a, std_logic b);
ufixed_t operator-(const ufixed_t& a, std_logic b);
sfixed_t operator-(const sfixed_t& a, std_logic b);

// Two's-complement negation and absolute value, format kept (the most negative code gives
// itself).
sfixed_t operator-(const sfixed_t& a);
sfixed_t abs(const sfixed_t& a);

std_logic and_red(const std_logic_vector& arg);
std_logic or_red(const std_logic_vector& arg);
std_logic xor_red(const std_logic_vector& arg);
std_logic and_red(const ufixed_t& arg);
std_logic or_red(const ufixed_t& arg);
std_logic xor_red(const ufixed_t& arg);
std_logic nand_red(const ufixed_t& arg);
std_logic nor_red(const ufixed_t& arg);
std_logic xnor_red(const ufixed_t& arg);
std_logic and_red(const sfixed_t& arg);
std_logic or_red(const sfixed_t& arg);
std_logic xor_red(const sfixed_t& arg);
std_logic nand_red(const sfixed_t& arg);
std_logic nor_red(const sfixed_t& arg);
std_logic xnor_red(const sfixed_t& arg);

// ---------------------------------------------------------------------------------------------
// Requantisation
// ---------------------------------------------------------------------------------------------

// arg requantised into proto's format (high downto low, whatever proto's direction).
ufixed_t reshape(const ufixed_t& arg, const ufixed_t& proto, round_mode_t rnd = default_round_mode,
                 saturate_mode_t sat = default_saturate_mode);
sfixed_t reshape(const sfixed_t& arg, const sfixed_t& proto, round_mode_t rnd = default_round_mode,
                 saturate_mode_t sat = default_saturate_mode);
ufixed_t reshape(const ufixed_t& arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                 saturate_mode_t sat = default_saturate_mode);
sfixed_t reshape(const sfixed_t& arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                 saturate_mode_t sat = default_saturate_mode);

// result := arg plus one step of its lowest position, in arg's format; overflow tells whether
// the increment left the format. result must have arg's length.
void round_up(const ufixed_t& arg, ufixed_t& result, bool& overflow);
void round_up(const sfixed_t& arg, sfixed_t& result, bool& overflow);

namespace detail {
// The shifts and masks of a signed requantisation from (arg_high downto arg_low) to
// (high downto low), computed once per format pair.
struct signed_reshape_plan {
  int arg_high = 0, arg_low = 0;
  int high = 0, low = 0;
  int extend_shift = 0;                 // 64 - argument length: sign extension of the code
  int right_shift = 0, left_shift = 0;  // alignment to the target's low index
  std::uint64_t tmask = 0, max_positive = 0, most_negative = 0;
  std::uint64_t half = 0;               // weight of the half-step bit; 0: no fraction dropped
  bool drops_integer = false;
  int top_shift = 0;                    // position of the argument's element at `high`
  std::uint64_t dropped_mask = 0;       // the dropped integer bits below the sign, from there
};
signed_reshape_plan make_signed_plan(int arg_high, int arg_low, int high, int low);
}  // namespace detail

// reshape of sfixed_t with the argument's format, the target format and the modes fixed in
// advance (a stage's formats are fixed at elaboration): the shifts and masks are computed
// once. Gives exactly reshape(arg, proto, rnd, sat), reports and stops included, for any
// argument; an argument of another format or with other elements than '0'/'1' goes through
// reshape itself.
class sfixed_reshaper {
public:
  sfixed_reshaper() = default;
  sfixed_reshaper(const sfixed_t& arg_format, const sfixed_t& proto, round_mode_t rnd = default_round_mode,
                  saturate_mode_t sat = default_saturate_mode);
  // result := reshape(arg, ...); a result already in the target format is written in place.
  void apply(const sfixed_t& arg, sfixed_t& result) const;
  sfixed_t operator()(const sfixed_t& arg) const;
  // The target format (all '0').
  const sfixed_t& proto() const { return proto_; }

private:
  sfixed_t proto_;
  int arg_left_ = 0, arg_right_ = 1;
  direction arg_dir_ = direction::downto;
  round_mode_t rnd_ = default_round_mode;
  saturate_mode_t sat_ = default_saturate_mode;
  bool plain_ = false;  // the format pair passes every check without a report
  detail::signed_reshape_plan plan_;
};

// ---------------------------------------------------------------------------------------------
// Conversions between fixed point, integers and vectors
// ---------------------------------------------------------------------------------------------

// Copies and type changes.
ufixed_t to_ufixed(const ufixed_t& arg);
ufixed_t to_ufixed(const sfixed_t& arg);  // the magnitude, one bit shorter
sfixed_t to_sfixed(const sfixed_t& arg);
sfixed_t to_sfixed(const ufixed_t& arg);  // a '0' sign added on top

// Requantising forms (reshape).
ufixed_t to_ufixed(const ufixed_t& arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                   saturate_mode_t sat = default_saturate_mode);
ufixed_t to_ufixed(const ufixed_t& arg, const ufixed_t& proto, round_mode_t rnd = default_round_mode,
                   saturate_mode_t sat = default_saturate_mode);
sfixed_t to_sfixed(const sfixed_t& arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                   saturate_mode_t sat = default_saturate_mode);
sfixed_t to_sfixed(const sfixed_t& arg, const sfixed_t& proto, round_mode_t rnd = default_round_mode,
                   saturate_mode_t sat = default_saturate_mode);

// Integers and vectors as raw codes (never scaled, never rounded, never saturated).
ufixed_t to_ufixed(int arg, int nbits, int nbits_int);  // arg is a natural
ufixed_t to_ufixed(int arg, const ufixed_t& proto);     // arg is a natural
ufixed_t to_ufixed(const unsigned_& arg, int nbits, int nbits_int);
sfixed_t to_sfixed(int arg, int nbits, int nbits_int);
sfixed_t to_sfixed(int arg, const sfixed_t& proto);
sfixed_t to_sfixed(const signed_& arg, int nbits, int nbits_int);
// Result (proto left downto proto right).
ufixed_t to_ufixed(const std_logic_vector& arg, const ufixed_t& proto);
sfixed_t to_sfixed(const std_logic_vector& arg, const sfixed_t& proto);

// One row of a two-dimensional array, with the array's bit range and direction.
ufixed_t to_ufixed(const ufixed_array_t& arg, int row);
sfixed_t to_sfixed(const sfixed_array_t& arg, int row);

// The raw code as an integer (unsigned: a natural).
int to_integer(const ufixed_t& arg);
int to_integer(const sfixed_t& arg);

// ---------------------------------------------------------------------------------------------
// General per-element paths (what the fast paths must agree with)
// ---------------------------------------------------------------------------------------------
namespace detail {
ufixed_t reshape_general(const ufixed_t& arg, const ufixed_t& proto, round_mode_t rnd, saturate_mode_t sat);
sfixed_t reshape_general(const sfixed_t& arg, const sfixed_t& proto, round_mode_t rnd, saturate_mode_t sat);
void round_up_general(const ufixed_t& arg, ufixed_t& result, bool& overflow);
void round_up_general(const sfixed_t& arg, sfixed_t& result, bool& overflow);
unsigned_ to_unsigned_general(const ufixed_t& arg);
signed_ to_signed_general(const sfixed_t& arg);
ufixed_t to_ufixed_general(const unsigned_& arg, const ufixed_t& proto);
sfixed_t to_sfixed_general(const signed_& arg, const sfixed_t& proto);
ufixed_t add_bit_general(const ufixed_t& a, std_logic b);
sfixed_t add_bit_general(const sfixed_t& a, std_logic b);
ufixed_t sub_bit_general(const ufixed_t& a, std_logic b);
sfixed_t sub_bit_general(const sfixed_t& a, std_logic b);
sfixed_t negate_general(const sfixed_t& a);
sfixed_t abs_general(const sfixed_t& a);
ufixed_t to_ufixed_general(const sfixed_t& arg);
std_logic and_red_general(const logic_array& arg);
std_logic or_red_general(const logic_array& arg);
std_logic xor_red_general(const logic_array& arg);
}  // namespace detail

}  // namespace fixed_pt
