// Package constants, initialisation, format prototypes and the integer helpers.
#include "fixed_pt_body.hpp"
#include "fixed_pt_core.hpp"
#include "std/math_real.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"
#include "std/textio.hpp"

namespace fixed_pt {

// Default-constructed, so they are complete before init() runs. slv_of returns nslv for a null
// argument whatever that argument's bounds are.
const ufixed_t nauf{};
const sfixed_t nasf{};
const std_logic_vector nslv{};

namespace {
// Goes from false to true once in init() and is not cleared here.
bool g_initialised = false;
}

void init() {
  if (g_initialised) return;
  // Set before the calls below, so a nested call to init() returns at once instead of recursing.
  // initialised() therefore already reads true while those packages are still being set up.
  g_initialised = true;
  // Declarations: the packages they use, then the constants (the null constants are fixed
  // values and need no work).
  std_logic_1164::init();
  numeric_std::init();
  // Body: the packages only the body uses.
  std_logic_1164::init();
  numeric_std::init();
  math_real::init();
  textio::init();
}

bool initialised() { return g_initialised; }

const char* image(round_mode_t m) {
  switch (m) {
    case round_mode_t::none: return "none";
    case round_mode_t::round_to_zero: return "round_to_zero";
    case round_mode_t::round_pos_infinity: return "round_pos_infinity";
    case round_mode_t::round_neg_infinity: return "round_neg_infinity";
    case round_mode_t::round_half_up: return "round_half_up";
    case round_mode_t::round_half_down: return "round_half_down";
    case round_mode_t::round_nearest: return "round_nearest";
    case round_mode_t::round_convergent: return "round_convergent";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "none";
}

const char* image(saturate_mode_t m) { return m == saturate_mode_t::saturate ? "saturate" : "none"; }

// nbits counts the whole word: uproto(8, 3) gives (2 downto -5), eight elements.
ufixed_t uproto(int nbits, int nbits_int) {
  return ufixed_t(nbits_int - 1, direction::downto, nbits_int - nbits, std_ulogic::zero);
}

// The sign is counted in nbits but not in nbits_int, so both bounds lie one higher than in uproto:
// sproto(8, 3) gives (3 downto -4).
sfixed_t sproto(int nbits, int nbits_int) {
  return sfixed_t(nbits_int, direction::downto, nbits_int - nbits + 1, std_ulogic::zero);
}

[[noreturn]] void detail::format_stop(bool is_signed) {
  bound_stop(is_signed ? line::sproto_range : line::uproto_range);
}

// Only the bounds of a and b matter; the result is an all-'0' carrier of the format, as
// mul_general uses it.
ufixed_t uproto(const ufixed_t& a, char op, const ufixed_t& b) {
  const detail::format f = detail::uproto_format(detail::format_of(a), op, detail::format_of(b));
  return ufixed_t(f.high, direction::downto, f.low, std_ulogic::zero);
}

sfixed_t sproto(const sfixed_t& a, char op, const sfixed_t& b) {
  const detail::format f = detail::sproto_format(detail::format_of(a), op, detail::format_of(b));
  return sfixed_t(f.high, direction::downto, f.low, std_ulogic::zero);
}

}  // namespace fixed_pt
