// Simulated time: a signed 64-bit count of femtoseconds.
#pragma once

#include <cstdint>
#include <string>

namespace kernel {

using time_fs = std::int64_t;

inline constexpr time_fs fs = 1;
inline constexpr time_fs ps = 1000 * fs;
inline constexpr time_fs ns = 1000 * ps;
inline constexpr time_fs us = 1000 * ns;
inline constexpr time_fs ms = 1000 * us;
inline constexpr time_fs sec = 1000 * ms;

// The time as an integer followed by the largest of ms, us, ns, ps, fs that divides it
// exactly: 60000000 fs is "60ns", 0 is "0ms".
std::string time_image(time_fs t);

}  // namespace kernel
