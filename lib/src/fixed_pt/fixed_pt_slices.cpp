// Slices and bit search of fixed_pt.
#include "fixed_pt_slices.hpp"

#include <bit>
#include <cstdint>

#include "fixed_pt_body.hpp"

namespace fixed_pt {

namespace {


// The descending slice (top downto bottom) of arg. The slice check accepts it when its top
// lies at or below the argument's high index and its length plus (high - top) fits the
// argument's length; a null slice passes the same check with length 0.
logic_array checked_slice(const logic_array& arg, int top, int bottom, int stop_line) {
  const long long length = top >= bottom ? static_cast<long long>(top) - bottom + 1 : 0;
  const bool fits =
      arg.descending() && top <= arg.high() && length + (static_cast<long long>(arg.high()) - top) <= arg.length();
  if (!fits) bound_stop(stop_line);
  logic_array part(top, direction::downto, bottom);
  if (length == 0) return part;
  const int shift = bottom - arg.low();
  if (arg.fits_inline()) {
    for (int p = 0; p < logic_array::n_planes; ++p) part.set_inline_word(p, word::shr(arg.inline_word(p), shift));
  } else {
    for (int i = bottom; i <= top; ++i) part.set(i, arg.get(i));
  }
  return part;
}


}  // namespace

ufixed_t ipart(const ufixed_t& arg) { return ufixed_t(checked_slice(arg, arg.high(), 0, line::ipart_u)); }

sfixed_t ipart(const sfixed_t& arg) { return sfixed_t(checked_slice(arg, arg.high() - 1, 0, line::ipart_s)); }

ufixed_t fpart(const ufixed_t& arg) { return ufixed_t(checked_slice(arg, -1, arg.low(), line::fpart_u)); }

sfixed_t fpart(const sfixed_t& arg) { return sfixed_t(checked_slice(arg, -1, arg.low(), line::fpart_s)); }

// Both searches go by index, so they give the same answer whatever the direction.
int cmsb(const logic_array& arg) {
  if (arg.is_null()) return arg.high();
  for (int w = arg.words() - 1; w >= 0; --w) {
    const std::uint64_t ones = arg.one_bits(w);
    if (ones != 0) return arg.low() + w * 64 + 63 - std::countl_zero(ones);
  }
  return arg.low() - 1;
}

int clsb(const logic_array& arg) {
  if (arg.is_null()) return arg.low();
  for (int w = 0; w < arg.words(); ++w) {
    const std::uint64_t ones = arg.one_bits(w);
    if (ones != 0) return arg.low() + w * 64 + std::countr_zero(ones);
  }
  return arg.high() + 1;
}

}  // namespace fixed_pt
