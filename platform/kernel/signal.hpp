// kernel::signal<T>: a signal of any value type with copy and ==: std_ulogic, the logic
// array types (logic_array, signed_, sfixed_t, ...), fixed_pt's 2-D arrays and double.
//
// A signal holds its current value, its value before the last event, its driving value (the
// value its driver last assigned) and the event/activity flags. A vector signal is one object:
// an event on any element is an event of the vector. A port is a reference to its actual's
// signal object; a port tied to a constant or left open gets a signal of its own.
//
//   kernel::signal<std_ulogic> clk{inst, "clk", '0'_sl};
//   clk.assign(~clk.read());            // takes effect in the next delta cycle
//   if (rising_edge(clk)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "signal_base.hpp"
#include "std/logic_array.hpp"
#include "std/std_logic.hpp"

namespace kernel {

namespace detail {

template <class T>
inline constexpr bool is_logic_array = std::is_base_of_v<std_logic_1164::logic_array, T>;

// Values of the same length (and, for arrays, the kernel keeps the signal's own bounds).
// An inline value (at most 64 elements) is its four plane words, stored one after another.
inline constexpr std::size_t inline_bytes = sizeof(std::uint64_t) * std_logic_1164::logic_array::n_planes;

template <class T>
bool same_value(const T& a, const T& b) {
  if constexpr (is_logic_array<T>) {
    if (a.fits_inline()) return std::memcmp(a.plane(0), b.plane(0), inline_bytes) == 0;
    return a.same_elements(b);
  } else {
    return a == b;
  }
}

// Copies src's elements into dst, from the left, keeping dst's bounds. For arrays the lengths
// must match (checked by the callers that take user values).
template <class T>
void copy_value(T& dst, const T& src) {
  if constexpr (is_logic_array<T>) {
    if (dst.fits_inline() && dst.dir() == src.dir()) {
      std::memcpy(dst.plane(0), src.plane(0), inline_bytes);
    } else {
      dst.assign_elements(src);
    }
  } else {
    dst = src;
  }
}

[[noreturn]] void length_mismatch(const signal_base& s, int expected, int got);
[[noreturn]] void reassign_mismatch(const signal_base& s);
[[noreturn]] void no_last_value(const signal_base& s);

std::string image_of(std_logic_1164::std_ulogic v);
std::string image_of(const std_logic_1164::logic_array& v);
std::string image_of(double v);
template <class T>
std::string image_of(const T& v) {
  if constexpr (requires { v.rows; }) {
    std::string s;
    for (const auto& r : v.rows) {
      if (!s.empty()) s += ' ';
      s += r.image();
    }
    return s;
  } else {
    return "?";
  }
}

template <class T>
void visit(const T& value, value_visitor& v) {
  if constexpr (std::is_same_v<T, std_logic_1164::std_ulogic>) {
    v.logic(value);
  } else if constexpr (is_logic_array<T>) {
    v.vector(value);
  } else if constexpr (std::is_same_v<T, double>) {
    v.real(value);
  } else if constexpr (requires {
                         value.rows;
                         value.row_left;
                         value.row_dir;
                       }) {
    const int step = value.row_dir == std_logic_1164::direction::to ? 1 : -1;
    int index = value.row_left;
    for (const auto& r : value.rows) {
      v.row(index, r);
      index += step;
    }
  } else {
    v.other();
  }
}

}  // namespace detail

template <class T>
class signal final : public signal_base {
public:
  using value_type = T;

  signal() = default;
  signal(instance& owner, std::string_view name, const T& initial) { declare(owner, name, initial); }

  // Names the signal, records it in owner and sets value, last value and driving value.
  // For arrays the initial value fixes the bounds for good.
  void declare(instance& owner, std::string_view name, const T& initial) {
    cur_ = initial;
    last_ = initial;
    next_ = initial;
    if constexpr (std::is_same_v<T, std_logic_1164::std_ulogic>) {
      bind_layout(layout::logic, &cur_, sizeof(T));
    } else if constexpr (detail::is_logic_array<T>) {
      // The bounds are fixed for good: a value of at most 64 elements keeps its words inline.
      if (cur_.fits_inline() && static_cast<const void*>(cur_.plane(0)) == static_cast<const void*>(&cur_)) {
        bind_layout(layout::words, &cur_, sizeof(T));
        code_words_ = true;
      }
      code_mask_ = cur_.fits_inline() ? cur_.word_mask(0) : 0;
      note_codes();
    }
    declare_base(owner, name);
  }

  const T& read() const { return cur_; }
  // The raw code of the current value (element at the low index = bit 0) when the signal's
  // value is at most 64 elements, all '0' or '1'; false otherwise.
  bool read_code(std::uint64_t& code) const requires detail::is_logic_array<T> {
    code = cur_.inline_word(0);
    return code_now_;
  }
  // The value before the last event (the initial value while there was none).
  const T& last_value() const {
    if (!keeps_last_) [[unlikely]]
      detail::no_last_value(*this);
    return last_;
  }
  // Declares, at elaboration, that nothing reads the last value of this array signal, so
  // that its update step need not keep it; last_value() is then a fatal error.
  void drop_last_value() requires detail::is_logic_array<T> { drop_last(); }
  const T& driving_value() const { return next_; }

  // Zero-delay assignment: v becomes the value in the next delta cycle; assigning the value
  // already held makes the signal active without an event. The last assignment in a cycle
  // wins. Arrays: v must have the signal's length; its elements are taken from the left.
  void assign(const T& v) {
    check_length(v);
    // With nothing pending the driving value is the current value, so assigning that value
    // again is a transaction without an update.
    if (!pending() && holds(v)) {
      mark_quiet();
      return;
    }
    detail::copy_value(next_, v);
    if constexpr (detail::is_logic_array<T>) code_next_ = code_words_ && next_.all_binary();
    mark_pending();
  }

  // The same transaction as assign(read()) without the compare: the caller is the driver,
  // which assigned this value in an earlier cycle and would assign it again (a process whose
  // inputs did not change re-schedules what it assigned last time).
  void reassign_held() {
#ifndef NDEBUG
    if (pending()) detail::reassign_mismatch(*this);
#endif
    mark_quiet();
  }

  // assign(v) for the all-binary value v of this signal's bounds whose raw code (element at
  // the low index = bit 0) is code; a value of at most 64 elements, code within its length.
  void assign_code(std::uint64_t code) requires detail::is_logic_array<T> {
    if (!pending() && code_now_ && cur_.inline_word(0) == code) {
      mark_quiet();
      return;
    }
    next_.set_inline_code(code, code_mask_);
    code_next_ = code_words_;
    mark_pending();
  }

  // Sets value, last value and driving value at once, without a transaction (elaboration:
  // out ports start as 'U').
  void force(const T& v) {
    check_length(v);
    detail::copy_value(next_, v);
    detail::copy_value(cur_, v);
    detail::copy_value(last_, v);
    note_codes();
  }
  // Arrays: every element of value, last value and driving value set to v.
  void force_fill(std_logic_1164::std_ulogic v) requires detail::is_logic_array<T> {
    cur_.fill(v);
    last_.fill(v);
    next_.fill(v);
    note_codes();
  }

  std::string image() const override { return detail::image_of(cur_); }
  void visit_value(value_visitor& v) const override { detail::visit(cur_, v); }

private:
  // v has the current value's elements at the same positions.
  bool holds(const T& v) const {
    if constexpr (detail::is_logic_array<T>) {
      if (v.dir() != cur_.dir()) return false;
    }
    return detail::same_value(v, cur_);
  }

  void check_length(const T& v) const {
    if constexpr (detail::is_logic_array<T>) {
      if (v.length() != cur_.length()) [[unlikely]]
        detail::length_mismatch(*this, cur_.length(), v.length());
    }
  }

  // code_now_ and code_next_ from the values (a value set without a transaction).
  void note_codes() {
    if constexpr (detail::is_logic_array<T>) {
      code_now_ = code_words_ && cur_.all_binary();
      code_next_ = code_words_ && next_.all_binary();
    }
  }

  // The update step of the values the scheduler does not update itself (see bind_layout).
  bool apply() override {
    active_cycle_ = detail::g_cycle;
    if (detail::same_value(next_, cur_)) return false;
    if (keeps_last_) detail::copy_value(last_, cur_);
    detail::copy_value(cur_, next_);
    code_now_ = code_next_;
    event_cycle_ = detail::g_cycle;
    if constexpr (std::is_same_v<T, std_logic_1164::std_ulogic>) rose_ = std_logic_1164::rising_edge(true, cur_, last_);
    return true;
  }

  std::uint64_t code_mask_ = 0;  // arrays of at most 64 elements: a bit per element
  bool code_words_ = false;      // the value is its plane words (see signal_base::code_now_)
  // In this order: the update step reads them as the current, the driving and the last value.
  T cur_{};
  T next_{};
  T last_{};
};

// std_logic_1164's edge functions on a signal: an event now, and the value and last value
// read through to_x01 are '1' and '0' (rising) or '0' and '1' (falling).
inline bool rising_edge(const signal<std_logic_1164::std_ulogic>& s) { return s.rose_now(); }
inline bool falling_edge(const signal<std_logic_1164::std_ulogic>& s) {
  return std_logic_1164::falling_edge(s.event(), s.read(), s.last_value());
}

}  // namespace kernel
