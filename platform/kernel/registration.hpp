// The registration entry points of the scheduler (defined in scheduler.cpp) for the other
// parts of the kernel: signals, processes and their declarations (the waits have theirs in
// wait.hpp). Kept apart from scheduler.hpp so that signals and processes need not see the
// cycle. Kernel-internal.
#pragma once

#include <cstdint>

namespace kernel {
class process_base;
class signal_base;
enum class wake : std::uint8_t;
}  // namespace kernel

namespace kernel::detail {

// A declared signal's place in the scheduler's tables (signal_base::slot).
std::uint32_t register_signal(signal_base& s);
void add_sensitive(signal_base& s, process_base& p);
void set_wake(signal_base& s, process_base& p, wake kind);
// p's held runs re-schedule s (process_base::reschedules).
void note_rescheduled(signal_base& s, process_base& p);

}  // namespace kernel::detail
