// Helpers shared by the benchmarks: the number of heap allocations made so far, counted by
// the replaced global operator new that linking bench_counting_new puts in the program.
#pragma once

#include <cstdint>

namespace bench_support {

// Calls of operator new (plain and array) since the program started.
std::uint64_t allocations();

}  // namespace bench_support
