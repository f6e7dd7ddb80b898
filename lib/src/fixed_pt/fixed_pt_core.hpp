// fixed_pt core: package constants, format prototypes, raw codes, requantisation (reshape)
// and the integer and vector conversions.
//
// Every function has a fast path for all-binary operands of up to 64 elements (plane words,
// no heap) and a general per-element path; the general paths are exposed in fixed_pt::detail
// so tests can compare the two. The data path's operations (signed reshape with the default
// modes, the integer conversions, the result formats and the precomputed reshaper) take their
// common case inline, at the end of this header, and call the complete operation out of line
// for everything else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fixed_pt_types.hpp"
#include "std/word.hpp"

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
inline format uproto_format(format a, char op, format b);
inline format sproto_format(format a, char op, format b);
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
inline sfixed_t reshape(const sfixed_t& arg, const sfixed_t& proto, round_mode_t rnd = default_round_mode,
                        saturate_mode_t sat = default_saturate_mode);
ufixed_t reshape(const ufixed_t& arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                 saturate_mode_t sat = default_saturate_mode);
inline sfixed_t reshape(const sfixed_t& arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                        saturate_mode_t sat = default_saturate_mode);

// result := arg plus one step of its lowest position, in arg's format; overflow tells whether
// the increment left the format. result must have arg's length.
void round_up(const ufixed_t& arg, ufixed_t& result, bool& overflow);
void round_up(const sfixed_t& arg, sfixed_t& result, bool& overflow);

namespace detail {
// The shifts and masks of a signed requantisation from (arg_high downto arg_low) to
// (high downto low), computed once per format pair.
struct signed_reshape_plan {
  // What the truncating path reads comes first (one cache line).
  int extend_shift = 0;                 // 64 - argument length: sign extension of the code
  int right_shift = 0, left_shift = 0;  // alignment to the target's low index
  int top_shift = 0;                    // position of the argument's element at `high`
  std::uint64_t tmask = 0, max_positive = 0, most_negative = 0;
  std::uint64_t half = 0;  // weight of the half-step bit; 0: no fraction dropped
  int arg_high = 0, arg_low = 0;
  int high = 0, low = 0;
  bool drops_integer = false;
  std::uint64_t dropped_mask = 0;  // the dropped integer bits below the sign, from there
};
inline signed_reshape_plan make_signed_plan(int arg_high, int arg_low, int high, int low);
}  // namespace detail

namespace detail {
// The last result of a fixed-format operation's general path, with the operands it came from.
// Where the formats and modes make the operation report nothing, the same operands give the
// same result, so operands that are not all binary (the 'U' and 'X' of a design's first
// clocks) are computed once while they repeat rather than on every run.
template <std::size_t N>
class kept_result {
public:
  // compute(), or the result it gave last time for the same operands.
  template <class F, class... A>
  const sfixed_t& of(F compute, const A&... operands) {
    std::size_t k = 0;
    if (valid_ && (same(operands_[k++], operands) && ...)) return result_;
    result_ = compute();
    k = 0;
    ((operands_[k++] = operands), ...);
    valid_ = true;
    return result_;
  }

private:
  static bool same(const sfixed_t& a, const sfixed_t& b) { return a.same_bounds(b) && a.same_elements(b); }
  bool valid_ = false;
  sfixed_t operands_[N];
  sfixed_t result_;
};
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
  inline void apply(const sfixed_t& arg, sfixed_t& result) const;
  inline sfixed_t operator()(const sfixed_t& arg) const;
  // The target format (all '0').
  const sfixed_t& proto() const { return proto_; }

  // The planned format takes codes: code_of gives the result's raw code from the raw code of
  // an all-binary argument of that format (with modes that report, the reports are made).
  bool takes_codes() const { return path_ != planned_path::reshape; }
  std::uint64_t code_of(std::uint64_t arg_code) const { return planned_code(arg_code); }
  // The valid bits of the result's code when the planned format takes codes, else 0 (code_of's
  // results lie within them).
  std::uint64_t code_mask() const { return code_mask_; }
  // No argument makes a report: the target's top index is 0 or more and the rounding mode is
  // one that is carried out (stops are fatal, so they need not repeat).
  bool silent() const { return silent_; }

private:
  // arg has the planned format, which passes every check, and is all binary.
  inline bool planned(const sfixed_t& arg) const;
  inline std::uint64_t planned_code(std::uint64_t code) const;

  // What the planned format pair takes: the operator (it does not pass every check without a
  // report), or the plan with the modes none and none, or with other modes, or (the same
  // format on both sides) nothing: every value is its own result.
  enum class planned_path : std::uint8_t { reshape, truncate, round, copy };

  // What the planned path reads first, the formats after.
  planned_path path_ = planned_path::reshape;
  round_mode_t rnd_ = default_round_mode;
  saturate_mode_t sat_ = default_saturate_mode;
  detail::signed_reshape_plan plan_;
  std::uint64_t arg_mask_ = 0;  // plane 1 of a binary argument of the planned format
  std::uint64_t code_mask_ = 0;
  bool silent_ = false;
  sfixed_t arg_format_;  // the planned argument bounds
  sfixed_t proto_;
  mutable detail::kept_result<1> kept_;  // the general path's last result, when silent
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
inline sfixed_t to_sfixed(const sfixed_t& arg, int nbits, int nbits_int, round_mode_t rnd = default_round_mode,
                          saturate_mode_t sat = default_saturate_mode);
inline sfixed_t to_sfixed(const sfixed_t& arg, const sfixed_t& proto, round_mode_t rnd = default_round_mode,
                          saturate_mode_t sat = default_saturate_mode);

// Integers and vectors as raw codes (never scaled, never rounded, never saturated).
ufixed_t to_ufixed(int arg, int nbits, int nbits_int);  // arg is a natural
ufixed_t to_ufixed(int arg, const ufixed_t& proto);     // arg is a natural
ufixed_t to_ufixed(const unsigned_& arg, int nbits, int nbits_int);
inline sfixed_t to_sfixed(int arg, int nbits, int nbits_int);
inline sfixed_t to_sfixed(int arg, const sfixed_t& proto);
sfixed_t to_sfixed(const signed_& arg, int nbits, int nbits_int);
// Result (proto left downto proto right).
ufixed_t to_ufixed(const std_logic_vector& arg, const ufixed_t& proto);
sfixed_t to_sfixed(const std_logic_vector& arg, const sfixed_t& proto);

// One row of a two-dimensional array, with the array's bit range and direction.
ufixed_t to_ufixed(const ufixed_array_t& arg, int row);
sfixed_t to_sfixed(const sfixed_array_t& arg, int row);

// The raw code as an integer (unsigned: a natural).
int to_integer(const ufixed_t& arg);
inline int to_integer(const sfixed_t& arg);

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

// ---------------------------------------------------------------------------------------------
// The inline common cases
// ---------------------------------------------------------------------------------------------
namespace detail {

// result := the binary value of `code` in proto's format (one word), in place when result
// already has proto's bounds.
[[gnu::always_inline]] inline void assign_word(sfixed_t& result, const sfixed_t& proto, std::uint64_t code) {
  if (result.same_bounds(proto)) {
    result.set_code(code);
  } else {
    result.assign_code(proto.high(), proto.low(), code);
  }
}

// ---- Result formats -------------------------------------------------------------------------
// The stop of a result format outside the working range (at the unsigned or the signed rule's
// line).
[[noreturn]] void format_stop(bool is_signed);

// The result format of a op b by the rule alone ('+', '-', '*'; any other character gives
// (0 downto 0)), for unsigned or signed operands.
inline format result_format(format a, char op, format b, bool is_signed) {
  int hi = 0;
  int lo = 0;
  switch (op) {
    case '+':
      hi = max(a.high, b.high) + (a.high == b.high ? 1 : 0);
      lo = min(a.low, b.low);
      break;
    case '-':
      hi = max(a.high, b.high);
      lo = min(a.low, b.low);
      break;
    case '*':
      if (is_signed) {
        hi = a.high + b.high;
        if ((a.high == 0 || b.high == 0) && hi > 0) hi -= 1;
      } else {
        hi = a.high + b.high + 1;
        if ((a.high < 0 || b.high < 0) && hi >= 0) hi -= 1;
      }
      lo = hi - a.length() - b.length() + 1;
      break;
    default: break;
  }
  return {hi, lo};
}

// result_format, stopping when the format leaves the working range
// (a.high + b.high + 4 downto a.low + b.low - 4), a null format included: the bounds are
// checked, not the elements. A signed '*' format always lies inside by construction, so the
// signed product takes result_format alone.
inline format checked_format(format a, char op, format b, bool is_signed) {
  const format f = result_format(a, op, b, is_signed);
  if (f.high > a.high + b.high + 4 || f.low < a.low + b.low - 4) format_stop(is_signed);
  return f;
}

inline format uproto_format(format a, char op, format b) { return checked_format(a, op, b, false); }
inline format sproto_format(format a, char op, format b) { return checked_format(a, op, b, true); }

// ---- Signed requantisation ------------------------------------------------------------------
// The format pair passes every check of signed reshape without a report (the elements are not
// looked at): a descending argument of 1 to 64 elements overlapping a target of 1 to 64
// elements whose top is 0 or more.
inline bool plain_signed_format(const logic_array& arg, int high, int low) {
  const int t = high - low + 1;
  const int n = arg.length();
  return arg.descending() && high >= 0 && t >= 1 && t <= 64 && n >= 1 && n <= 64 && arg.high() >= low && arg.low() <= high;
}

inline signed_reshape_plan make_signed_plan(int arg_high, int arg_low, int high, int low) {
  signed_reshape_plan p;
  p.arg_high = arg_high;
  p.arg_low = arg_low;
  p.high = high;
  p.low = low;
  p.extend_shift = 64 - (arg_high - arg_low + 1);
  p.tmask = word::ones(high - low + 1);
  p.max_positive = p.tmask >> 1;
  p.most_negative = p.max_positive + 1;
  p.right_shift = arg_low < low ? low - arg_low : 0;
  p.left_shift = arg_low < low ? 0 : arg_low - low;
  // At most 63 dropped fraction bits: the argument's sign is never among them.
  p.half = arg_low < low ? std::uint64_t{1} << (low - arg_low - 1) : 0;
  p.drops_integer = arg_high > high;
  p.top_shift = p.drops_integer ? high - arg_low : 0;
  p.dropped_mask = p.drops_integer ? (std::uint64_t{1} << (arg_high - high)) - 1 : 0;
  return p;
}

// The argument's sign-extended code (value; sign: all ones when negative) aligned to the
// target's low index, dropped fraction shifted out; the target's top element is the sign also
// when integer bits are dropped (the argument's element there is not kept).
inline std::uint64_t signed_copy(const signed_reshape_plan& p, std::int64_t value, std::uint64_t sign) {
  const std::uint64_t placed = static_cast<std::uint64_t>(value >> p.right_shift) << p.left_shift;
  return (placed & p.max_positive) | (p.most_negative & sign);
}

// The target code of a binary argument of the plan's format, with both modes none: the
// magnitude truncated (a negative value with dropped ones gains a step), dropped integer bits
// wrapping, and the most negative code turned into 0 when fraction bits are dropped.
// (Both this and reshaped_code start from signed_copy.)
inline std::uint64_t truncated_code(const signed_reshape_plan& p, std::uint64_t code) {
  const std::int64_t value = static_cast<std::int64_t>(code << p.extend_shift) >> p.extend_shift;
  const std::uint64_t sign = static_cast<std::uint64_t>(value >> 63);  // all ones when negative
  const std::uint64_t copy = signed_copy(p, value, sign);
  if (p.half == 0) return copy;
  const std::uint64_t any = (code & (p.half + p.half - 1)) != 0 ? 1 : 0;
  const std::uint64_t r = (copy + (any & sign)) & p.tmask;
  return r == p.most_negative ? 0 : r;
}

// The same for any modes, reports and the stop of a negative saturation into one element
// included.
std::uint64_t reshaped_code(const signed_reshape_plan& p, std::uint64_t code, round_mode_t rnd, saturate_mode_t sat);

// reshape of sfixed_t into (high downto low), for any argument and modes.
sfixed_t reshape_any(const sfixed_t& arg, int high, int low, round_mode_t rnd, saturate_mode_t sat);

// The common case inline: the modes none and none, a plain format pair and a binary argument.
inline sfixed_t reshape_signed(const sfixed_t& arg, int high, int low, round_mode_t rnd, saturate_mode_t sat) {
  if (rnd == round_mode_t::none && sat == saturate_mode_t::none && plain_signed_format(arg, high, low) &&
      word::binary_word_of(arg, word::ones(arg.length()))) {
    const signed_reshape_plan p = make_signed_plan(arg.left(), arg.right(), high, low);
    return word::binary_value<sfixed_t>(high, low, truncated_code(p, arg.inline_word(0)));
  }
  return reshape_any(arg, high, low, rnd, sat);
}

// ---- Integer conversions --------------------------------------------------------------------
// arg as the raw code of (high downto low), for any arg and format: one that does not fit goes
// through the platform's to_signed (which warns) and the raw placement.
sfixed_t integer_to_sfixed_any(int arg, int high, int low);

inline sfixed_t integer_to_sfixed(int arg, int high, int low) {
  const int t = high - low + 1;
  const std::int64_t value = arg;
  if (t >= 1 && t <= 64 && (t >= 33 || (value >= -(std::int64_t{1} << (t - 1)) && value < (std::int64_t{1} << (t - 1))))) {
    return word::binary_value<sfixed_t>(high, low, static_cast<std::uint64_t>(value));
  }
  return integer_to_sfixed_any(arg, high, low);
}

// The platform's to_integer of the raw-code view (its warnings and range failure included).
int to_integer_any(const sfixed_t& arg);

}  // namespace detail

inline sfixed_t reshape(const sfixed_t& arg, const sfixed_t& proto, round_mode_t rnd, saturate_mode_t sat) {
  return detail::reshape_signed(arg, proto.high(), proto.low(), rnd, sat);
}

// The (nbits, nbits_int) form uses the bounds of sproto without building it.
inline sfixed_t reshape(const sfixed_t& arg, int nbits, int nbits_int, round_mode_t rnd, saturate_mode_t sat) {
  return detail::reshape_signed(arg, nbits_int, nbits_int - nbits + 1, rnd, sat);
}

inline sfixed_t to_sfixed(const sfixed_t& arg, int nbits, int nbits_int, round_mode_t rnd, saturate_mode_t sat) {
  return reshape(arg, nbits, nbits_int, rnd, sat);
}

inline sfixed_t to_sfixed(const sfixed_t& arg, const sfixed_t& proto, round_mode_t rnd, saturate_mode_t sat) {
  return reshape(arg, proto, rnd, sat);
}

inline sfixed_t to_sfixed(int arg, int nbits, int nbits_int) {
  return detail::integer_to_sfixed(arg, nbits_int, nbits_int - nbits + 1);
}

inline sfixed_t to_sfixed(int arg, const sfixed_t& proto) {
  return detail::integer_to_sfixed(arg, proto.high(), proto.low());
}

// Codes of at most 32 bits always fit an integer.
inline int to_integer(const sfixed_t& arg) {
  const int n = arg.length();
  if (n >= 1 && n <= 32 && arg.descending() && arg.all_defined())
    return static_cast<int>(word::sign_extend(arg.inline_word(0), n));
  return detail::to_integer_any(arg);
}

// ---- The precomputed reshaper ---------------------------------------------------------------
inline bool sfixed_reshaper::planned(const sfixed_t& arg) const {
  return path_ != planned_path::reshape && arg.same_bounds(arg_format_) && word::binary_word_of(arg, arg_mask_);
}

inline std::uint64_t sfixed_reshaper::planned_code(std::uint64_t code) const {
  if (path_ == planned_path::copy) return code;
  if (path_ == planned_path::truncate) return detail::truncated_code(plan_, code);
  return detail::reshaped_code(plan_, code, rnd_, sat_);
}

inline void sfixed_reshaper::apply(const sfixed_t& arg, sfixed_t& result) const {
  if (planned(arg)) {
    detail::assign_word(result, proto_, planned_code(arg.inline_word(0)));
    return;
  }
  result = detail::reshape_any(arg, proto_.high(), proto_.low(), rnd_, sat_);
}

inline sfixed_t sfixed_reshaper::operator()(const sfixed_t& arg) const {
  if (planned(arg)) return word::binary_value<sfixed_t>(plan_.high, plan_.low, planned_code(arg.inline_word(0)));
  const auto general = [&] { return detail::reshape_any(arg, proto_.high(), proto_.low(), rnd_, sat_); };
  return silent_ ? kept_.of(general, arg) : general();
}

}  // namespace fixed_pt
