// The per-element path of numeric_std: every operation computed element by element from the
// rules for all nine values, for operands of any length. The public operations use it for
// operands longer than 64 elements; tests compare it with their packed fast path.
// Reports (warnings, fatal errors) are the same as those of the public operations.
#pragma once

#include "numeric_std.hpp"

namespace numeric_std::reference {

unsigned_ add(const unsigned_& l, const unsigned_& r);
signed_ add(const signed_& l, const signed_& r);
unsigned_ sub(const unsigned_& l, const unsigned_& r);
signed_ sub(const signed_& l, const signed_& r);
unsigned_ mul(const unsigned_& l, const unsigned_& r);
signed_ mul(const signed_& l, const signed_& r);
signed_ abs(const signed_& arg);
signed_ neg(const signed_& arg);

signed_ resize(const signed_& arg, natural new_size);
unsigned_ resize(const unsigned_& arg, natural new_size);

bool eq(const unsigned_& l, const unsigned_& r);
bool eq(const signed_& l, const signed_& r);
bool ne(const unsigned_& l, const unsigned_& r);
bool ne(const signed_& l, const signed_& r);
bool lt(const unsigned_& l, const unsigned_& r);
bool lt(const signed_& l, const signed_& r);
bool le(const unsigned_& l, const unsigned_& r);
bool le(const signed_& l, const signed_& r);
bool gt(const unsigned_& l, const unsigned_& r);
bool gt(const signed_& l, const signed_& r);
bool ge(const unsigned_& l, const unsigned_& r);
bool ge(const signed_& l, const signed_& r);

natural to_integer(const unsigned_& arg);
integer to_integer(const signed_& arg);
unsigned_ to_unsigned(natural arg, natural size);
signed_ to_signed(integer arg, natural size);

}  // namespace numeric_std::reference
