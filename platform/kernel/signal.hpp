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
//   prod.assign(product, x, h);         // prod <= product(x, h), see the computed assignment
//
// A std_ulogic's values, and those of an array of at most 64 elements while they are all
// '0' and '1', are words in the signal's hot part (see signal_base); the array's elements
// are written out behind it only when read as a whole value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "signal_base.hpp"
#include "std/logic_array.hpp"
#include "std/std_logic.hpp"

namespace kernel {

namespace detail {

template <class T>
inline constexpr bool is_logic_array = std::is_base_of_v<std_logic_1164::logic_array, T>;
template <class T>
inline constexpr bool is_logic = std::is_same_v<T, std_logic_1164::std_ulogic>;

// Values of the same length: the same elements at the same positions (arrays), or ==.
template <class T>
bool same_value(const T& a, const T& b) {
  if constexpr (is_logic_array<T>) {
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
    dst.assign_elements(src);
  } else {
    dst = src;
  }
}

[[noreturn]] void length_mismatch(const signal_base& s, int expected, int got);
[[noreturn]] void no_last_value(const signal_base& s);
[[noreturn]] void dropped_after_elaboration(const signal_base& s);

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
  if constexpr (is_logic<T>) {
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

// Where a signal keeps values that are not words: nothing for a std_ulogic.
struct no_values {};
template <class T>
using value_store = std::conditional_t<is_logic<T>, no_values, T>;

}  // namespace detail

template <class T>
class signal final : public signal_base {
  static constexpr bool logic = detail::is_logic<T>;
  static constexpr bool array = detail::is_logic_array<T>;
  using std_ulogic = std_logic_1164::std_ulogic;

public:
  using value_type = T;
  // A std_ulogic is read as a value, everything else by reference.
  using read_type = std::conditional_t<logic, T, const T&>;

  signal() = default;
  signal(instance& owner, std::string_view name, const T& initial) { declare(owner, name, initial); }

  // Names the signal, records it in owner and sets value, last value and driving value.
  // For arrays the initial value fixes the bounds for good.
  void declare(instance& owner, std::string_view name, const T& initial) {
    if constexpr (logic) {
      set_words(both_words | logic_bit);
    } else if constexpr (array) {
      // Bounds are fixed for good: a value of at most 64 elements may be a word.
      mask_ = initial.fits_inline() && !initial.is_null() ? initial.word_mask(0) : 0;
      cur_v_ = initial;
      next_v_ = initial;
      last_v_ = initial;
    }
    force(initial);
    declare_base(owner, name);
  }

  read_type read() const {
    if constexpr (logic) {
      return static_cast<T>(cur_);
    } else {
      if constexpr (array) write_out_current();
      return cur_v_;
    }
  }
  // The raw code of the current value (element at the low index = bit 0) when the signal's
  // value is at most 64 elements, all '0' or '1'; false otherwise.
  bool read_code(std::uint64_t& code) const requires array {
    code = cur_;
    return now_is_word();
  }
  // The value before the last event (the initial value while there was none).
  read_type last_value() const {
    if (!keeps_last_) [[unlikely]]
      detail::no_last_value(*this);
    if constexpr (logic) {
      return static_cast<T>(last_);
    } else {
      // The last event was a word's: its last value is the word last_.
      if constexpr (array) {
        if (planes_event_cycle_ != event_cycle_) last_v_.set_inline_code(last_, mask_);
      }
      return last_v_;
    }
  }
  // Declares, at elaboration, that nothing reads the last value of this array signal;
  // last_value() is then a fatal error.
  void drop_last_value() requires array {
    if (initialised()) detail::dropped_after_elaboration(*this);
    keeps_last_ = false;
  }
  read_type driving_value() const {
    if constexpr (logic) {
      return static_cast<T>(next_);
    } else {
      if constexpr (array) {
        if (next_is_word()) next_v_.set_inline_code(next_, mask_);
      }
      return next_v_;
    }
  }

  // Zero-delay assignment: v becomes the value in the next delta cycle; assigning the value
  // already held makes the signal active without an event. The last assignment in a cycle
  // wins. Arrays: v must have the signal's length; its elements are taken from the left.
  void assign(const T& v) {
    if constexpr (logic) {
      const auto word = static_cast<std::uint64_t>(v);
      const bool fresh = starts_transaction();
      if (fresh && cur_ == word) return mark_quiet();
      next_ = word;
      if (fresh) make_pending();
    } else {
      if constexpr (array) {
        check_length(v);
        if (mask_ != 0 && v.dir() == cur_v_.dir() && v.all_binary()) return assign_code(v.inline_word(0));
      }
      assign_value(v);
    }
  }

  // assign(v) for the all-binary value v of this signal's bounds whose raw code (element at
  // the low index = bit 0) is code; bits of code beyond the length are ignored.
  void assign_code(std::uint64_t code) requires array {
    if (mask_ == 0) [[unlikely]]
      return assign_wide_code(code);
    assign_word(code & mask_);
  }

  // The computed assignment: target <= op(inputs...), with op's formats fixed in advance.
  // When the inputs are all binary words and op's result is a word of this signal's length
  // (op.code_mask() is this signal's mask), the result is op.code_of(the inputs' codes);
  // otherwise op(the inputs' values), assigned as a whole value.
  template <class Op, class... S>
  void assign(const Op& op, const signal<S>&... inputs) requires array &&(sizeof...(S) > 0) {
    assign_computed(op, std::index_sequence_for<S...>{}, inputs...);
  }

  // Sets value, last value and driving value at once, without a transaction (elaboration:
  // out ports start as 'U').
  void force(const T& v) {
    if constexpr (logic) {
      cur_ = next_ = last_ = static_cast<std::uint64_t>(v);
    } else {
      if constexpr (array) check_length(v);
      detail::copy_value(next_v_, v);
      detail::copy_value(cur_v_, v);
      detail::copy_value(last_v_, v);
      note_words(event_cycle_);
    }
  }
  // Arrays: every element of value, last value and driving value set to v.
  void force_fill(std_ulogic v) requires array {
    cur_v_.fill(v);
    last_v_.fill(v);
    next_v_.fill(v);
    note_words(event_cycle_);
  }

  std::string image() const override { return detail::image_of(read()); }
  void visit_value(value_visitor& v) const override { detail::visit(read(), v); }

private:
  void check_length(const T& v) const {
    if (v.length() != cur_v_.length()) [[unlikely]]
      detail::length_mismatch(*this, cur_v_.length(), v.length());
  }

  // The current value as elements: the word written out when it changed since (the update
  // step of words leaves the elements behind).
  void write_out_current() const {
    if (now_is_word() && planes_cycle_ != event_cycle_) {
      cur_v_.set_inline_code(cur_, mask_);
      planes_cycle_ = event_cycle_;
    }
  }

  // The words from the values kept as elements, which were just set as of cycle `cycle`.
  void note_words(std::uint64_t cycle) {
    if constexpr (array) {
      std::uint8_t w = 0;
      if (mask_ != 0 && cur_v_.all_binary()) {
        cur_ = cur_v_.inline_word(0);
        w |= now_word;
      }
      if (mask_ != 0 && next_v_.all_binary()) {
        next_ = next_v_.inline_word(0);
        w |= next_word;
      }
      set_words(w);
      planes_cycle_ = cycle;
      planes_event_cycle_ = cycle;
    }
  }

  // assign_code of a code within the signal's mask (a word of its bounds).
  void assign_word(std::uint64_t code) {
    if (starts_transaction()) [[likely]] {
      if (code == cur_ && now_is_word()) return mark_quiet();
      make_pending();
    }
    next_ = code;
    words_ |= next_word;
  }

  // An assignment of a value that is not a word.
  void assign_value(const T& v) {
    const bool fresh = starts_transaction();
    if (fresh && holds(v)) return mark_quiet();
    detail::copy_value(next_v_, v);
    if constexpr (array) words_ &= static_cast<std::uint8_t>(~next_word);
    if (fresh) make_pending();
  }
  // v has the current value's elements at the same positions (a word is never held here:
  // words take assign_code).
  bool holds(const T& v) const {
    if constexpr (array) {
      if (now_is_word() || v.dir() != cur_v_.dir()) return false;
    }
    return detail::same_value(v, cur_v_);
  }
  void assign_wide_code(std::uint64_t code) {
    T v = cur_v_;
    v.set_code(code);
    assign_value(v);
  }

  // The update step of values that are not both words (see signal_base::update).
  bool apply() override {
    if constexpr (logic) {
      return false;  // always words
    } else {
      if constexpr (array) {
        write_out_current();
        if (next_is_word()) next_v_.set_inline_code(next_, mask_);
      }
      if (detail::same_value(next_v_, cur_v_)) return false;
      if (keeps_last_) detail::copy_value(last_v_, cur_v_);
      detail::copy_value(cur_v_, next_v_);
      note_words(detail::g_cycle);
      return true;
    }
  }

  template <class Op, std::size_t... I, class... S>
  [[gnu::always_inline]] void assign_computed(const Op& op, std::index_sequence<I...>, const signal<S>&... inputs) {
    std::uint64_t codes[sizeof...(S)];
    const std::uint64_t m = op.code_mask();
    if (m == mask_ && m != 0 && (inputs.read_code(codes[I]) && ...)) return assign_word(op.code_of(codes[I]...));
    assign_value_of(op, inputs...);
  }
  // The general path apart, so that the word path stays small enough to be inlined.
  template <class Op, class... S>
  [[gnu::noinline]] void assign_value_of(const Op& op, const signal<S>&... inputs) {
    assign(op(inputs.read()...));
  }

  std::uint64_t mask_ = 0;  // arrays of at most 64 elements: a bit per element
  // Arrays: the cycle whose current value the elements of cur_v_ hold, and that of the last
  // event made on the elements (last_v_ is then the last value).
  mutable std::uint64_t planes_cycle_ = detail::no_cycle;
  std::uint64_t planes_event_cycle_ = detail::no_cycle;
  // The values that are not words, behind the hot part.
  mutable detail::value_store<T> cur_v_{};
  mutable detail::value_store<T> next_v_{};
  mutable detail::value_store<T> last_v_{};
};

// std_logic_1164's edge functions on a signal: an event now, and the value and last value
// read through to_x01 are '1' and '0' (rising) or '0' and '1' (falling).
inline bool rising_edge(const signal<std_logic_1164::std_ulogic>& s) { return s.rose_now(); }
inline bool falling_edge(const signal<std_logic_1164::std_ulogic>& s) {
  return std_logic_1164::falling_edge(s.event(), s.read(), s.last_value());
}

}  // namespace kernel
