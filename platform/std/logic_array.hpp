// The one array value type under every logic vector, signed, unsigned and fixed-point value.
//
// A value carries its bounds (left, right, direction) and its elements. Elements are stored
// packed in four bit planes: the code of the element at position p (p = index - low, so the
// lowest index is bit 0 whatever the direction) has its bit k in plane k, bit p. With this
// layout
//   - every element is '0' or '1'     <=> plane 1 all set, planes 2 and 3 clear;
//   - the raw code (low index = bit 0) is plane 0;
//   - reading 'L'/'H' as '0'/'1'       is clearing plane 2;
//   - all 'U'                          is every plane zero.
// Up to 64 elements live inline; longer values spill to heap words of the same layout.
// Bits above the length in the last word are always zero in every plane. A value has heap
// words exactly when it has more than 64 elements.
//
// Construction, copy, move and destruction of values of up to 64 elements are inline and
// touch only the four plane words and the bounds; the heap forms are out of line.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "std_logic.hpp"
#include "word.hpp"

namespace std_logic_1164 {

enum class direction : std::uint8_t { downto, to };

// logic_array(binary_code{high, low, code}) builds (high downto low) whose raw code is the low
// bits of code, in place (the cheap way to build a result).
using word::binary_code;

class logic_array {
public:
  static constexpr int n_planes = 4;
  static constexpr int inline_elements = 64;

  // A null array (0 downto 1).
  logic_array() noexcept = default;

  // Bounds as written: (left downto right) or (left to right); a null range has length 0.
  logic_array(int left, direction dir, int right, std_ulogic fill = std_ulogic::U)
      : left_(left), right_(right), length_(range_length(left, dir, right)), dir_(dir) {
    if (length_ > inline_elements) {
      init_wide(fill);
      return;
    }
    fill_word(fill);
  }
  explicit logic_array(binary_code c) noexcept
      : left_(c.high), right_(c.low), length_(range_length(c.high, direction::downto, c.low)) {
    set_binary_word(c.code);
  }
  // The number of elements of the range (left dir right).
  static int range_length(int left, direction dir, int right) {
    const long long n =
        dir == direction::downto ? static_cast<long long>(left) - right + 1 : static_cast<long long>(right) - left + 1;
    return n > 0 ? static_cast<int>(n) : 0;
  }

  static logic_array downto(int high, int low, std_ulogic fill = std_ulogic::U) {
    return logic_array(high, direction::downto, low, fill);
  }
  static logic_array to(int low, int high, std_ulogic fill = std_ulogic::U) {
    return logic_array(low, direction::to, high, fill);
  }
  // Elements written from the left, e.g. "01XU" with bounds (left, dir, ...): the right bound
  // follows from the length. Characters that are not one of the nine values read as 'X'.
  static logic_array from_string(std::string_view text, int left, direction dir);
  // "1010" as (length-1 downto 0).
  static logic_array from_string(std::string_view text) {
    return from_string(text, static_cast<int>(text.size()) - 1, direction::downto);
  }
  // A descending all-binary value (high downto low) whose raw code is the low bits of code
  // (the elements above the 64th, if any, '0').
  static logic_array from_code(int high, int low, std::uint64_t code) {
    logic_array a;
    if (range_length(high, direction::downto, low) > inline_elements) {
      a.assign_wide_code(high, low, code);
    } else {
      a.assign_code(high, low, code);
    }
    return a;
  }

  logic_array(const logic_array& other)
      : left_(other.left_), right_(other.right_), length_(other.length_), dir_(other.dir_) {
    if (other.heap_ != nullptr) {
      copy_heap(other);
      return;
    }
    copy_words(other);
  }
  logic_array(logic_array&& other) noexcept
      : heap_(other.heap_), left_(other.left_), right_(other.right_), length_(other.length_), dir_(other.dir_) {
    copy_words(other);
    other.become_null();
  }
  logic_array& operator=(const logic_array& other) {
    if (this == &other) return *this;
    if (heap_ != nullptr || other.heap_ != nullptr) return assign_wide(other);
    copy_bounds(other);
    copy_words(other);
    return *this;
  }
  logic_array& operator=(logic_array&& other) noexcept {
    if (this == &other) return *this;
    release();
    heap_ = other.heap_;
    copy_bounds(other);
    copy_words(other);
    other.become_null();
    return *this;
  }
  ~logic_array() { release(); }

  // Bounds.
  int left() const { return left_; }
  int right() const { return right_; }
  direction dir() const { return dir_; }
  bool ascending() const { return dir_ == direction::to; }
  bool descending() const { return dir_ == direction::downto; }
  int length() const { return length_; }
  bool is_null() const { return length_ == 0; }
  // For a null array, low and high are the bounds as the direction orders them.
  int low() const { return dir_ == direction::downto ? right_ : left_; }
  int high() const { return dir_ == direction::downto ? left_ : right_; }
  bool contains(int index) const { return length_ > 0 && index >= low() && index <= high(); }
  bool same_bounds(const logic_array& o) const { return left_ == o.left_ && right_ == o.right_ && dir_ == o.dir_; }

  // Element access by index (unchecked: index must lie in the range).
  std_ulogic get(int index) const { return at(index - low()); }
  void set(int index, std_ulogic v) { set_at(index - low(), v); }
  // Element access by position from the low index (0 = lowest index).
  std_ulogic at(int pos) const;
  void set_at(int pos, std_ulogic v);
  // Element access by position from the left (0 = left element).
  std_ulogic elem(int k) const { return at(left_pos(k)); }
  void set_elem(int k, std_ulogic v) { set_at(left_pos(k), v); }
  int left_pos(int k) const { return ascending() ? k : length_ - 1 - k; }

  // Packed storage.
  int words() const { return nwords(length_); }
  static int nwords(int length) { return (length + 63) >> 6; }
  const std::uint64_t* plane(int p) const { return data() + p * words(); }
  // Mask of the valid bits of word w.
  std::uint64_t word_mask(int w) const { return word::low_mask(length_ - (w << 6)); }
  // Word w of plane p written from outside: the bits above the length are cleared here, so
  // the writers need not keep the tail clean themselves. Writing a state that is not one of
  // the nine values (e.g. plane 3 without plane 0) is the caller's concern.
  void set_plane_word(int p, int w, std::uint64_t bits) { mutable_plane(p)[w] = bits & word_mask(w); }
  // The same for the only word of a value of at most 64 elements.
  void set_inline_word(int p, std::uint64_t bits) { inline_[p] = bits & word_mask(0); }
  // All four plane words of a value of at most 64 elements.
  void set_inline_words(std::uint64_t p0, std::uint64_t p1, std::uint64_t p2, std::uint64_t p3) {
    const std::uint64_t m = word_mask(0);
    inline_[0] = p0 & m;
    inline_[1] = p1 & m;
    inline_[2] = p2 & m;
    inline_[3] = p3 & m;
  }
  bool fits_inline() const { return length_ <= inline_elements; }
  // The bits of the elements equal to '1' (code 0011) in word w.
  std::uint64_t one_bits(int w) const {
    const std::uint64_t* d = data();
    const int n = words();
    return d[w] & d[n + w] & ~d[2 * n + w] & ~d[3 * n + w];
  }
  // Plane p of a non-null value of at most 64 elements, ordered by the elements' place in
  // the written value: the rightmost element at bit 0 (the numeric order of a vector whose
  // leftmost element is most significant), or the leftmost element at bit 0.
  std::uint64_t rightmost_first(int p) const {
    const std::uint64_t w = data()[p];
    return descending() ? w : word::reverse(w, length_);
  }
  std::uint64_t leftmost_first(int p) const {
    const std::uint64_t w = data()[p];
    return ascending() ? w : word::reverse(w, length_);
  }

  // Every element '0' or '1'.
  bool all_binary() const {
    if (!fits_inline()) return all_binary_wide();
    return inline_[1] == word_mask(0) && (inline_[2] | inline_[3]) == 0;
  }
  // Every element one of '0', '1', 'L', 'H' (plane 1 set, plane 3 clear).
  bool all_defined() const {
    if (!fits_inline()) return all_defined_wide();
    return inline_[1] == word_mask(0) && inline_[3] == 0;
  }
  // Read 'L' as '0' and 'H' as '1' (clear plane 2); other elements are unchanged.
  void strip_weak();
  // Every element to_x01 of itself.
  void to_x01();
  // Every element set to v (bounds kept).
  void fill(std_ulogic v) {
    if (!fits_inline()) return fill_wide(v);
    fill_word(v);
  }

  // Raw code (plane 0, first word) of a value of at most 64 elements; meaningful when binary.
  std::uint64_t code() const { return length_ ? data()[0] : 0; }
  // Plane p's only word of a value of at most 64 elements (zero for a null value): for the
  // fast paths, which have tested the length already.
  std::uint64_t inline_word(int p) const { return inline_[p]; }
  // Make every element binary, taking the raw code from the low bits of code (the elements
  // above the 64th, if any, '0').
  void set_code(std::uint64_t code) {
    if (!fits_inline()) return set_wide_code(code);
    set_binary_word(code);
  }
  // set_code for a value of at most 64 elements whose valid bits are mask (word_mask(0)),
  // both known to the caller: the four plane words written, nothing tested.
  void set_inline_code(std::uint64_t code, std::uint64_t mask) {
    inline_[0] = code & mask;
    inline_[1] = mask;
    inline_[2] = 0;
    inline_[3] = 0;
  }
  // Become the descending all-binary value (high downto low) of at most 64 elements whose raw
  // code is the low bits of code: the cheap way to build a result.
  void assign_code(int high, int low, std::uint64_t code) {
    release();
    left_ = high;
    right_ = low;
    dir_ = direction::downto;
    length_ = range_length(high, direction::downto, low);
    set_binary_word(code);
  }

  // Same elements at the same positions (bounds not compared, lengths must match).
  bool same_elements(const logic_array& o) const;
  // Same bounds and the same elements.
  bool operator==(const logic_array& o) const { return same_bounds(o) && same_elements(o); }

  // The elements from the left as characters, e.g. "01UX".
  std::string image() const;

  // A copy with new bounds (same length, same elements from the left).
  logic_array with_bounds(int left, direction dir) const;
  // The elements (from, dir, to) of this value as a new value with those bounds; the range
  // must lie inside the value and run in its direction (unchecked).
  logic_array slice(int from, int to) const;

  // Copy all elements from src (same length), keeping this value's bounds.
  void assign_elements(const logic_array& src);

private:
  // The one-word forms (at most 64 elements, no heap words).
  void fill_word(std_ulogic v) {
    const unsigned c = static_cast<unsigned>(v);
    const std::uint64_t m = word_mask(0);
    for (int p = 0; p < n_planes; ++p) inline_[p] = m & (0 - static_cast<std::uint64_t>((c >> p) & 1));
  }
  void set_binary_word(std::uint64_t code) {
    const std::uint64_t m = word_mask(0);
    inline_[0] = code & m;
    inline_[1] = m;
    inline_[2] = 0;
    inline_[3] = 0;
  }
  // o is another value.
  void copy_words(const logic_array& o) { std::memcpy(inline_, o.inline_, sizeof inline_); }
  void copy_bounds(const logic_array& o) {
    left_ = o.left_;
    right_ = o.right_;
    length_ = o.length_;
    dir_ = o.dir_;
  }
  // The state a value is left in after it was moved from: the null array, no heap words.
  void become_null() {
    heap_ = nullptr;
    left_ = 0;
    right_ = 1;
    length_ = 0;
    dir_ = direction::downto;
    for (int p = 0; p < n_planes; ++p) inline_[p] = 0;
  }

  // The heap forms (more than 64 elements), out of line.
  void init_wide(std_ulogic fill);
  void copy_heap(const logic_array& o);
  logic_array& assign_wide(const logic_array& o);
  void assign_wide_code(int high, int low, std::uint64_t code);
  void set_wide_code(std::uint64_t code);
  void fill_wide(std_ulogic v);
  bool all_binary_wide() const;
  bool all_defined_wide() const;
  std::uint64_t* data() { return heap_ ? heap_ : inline_; }
  std::uint64_t* mutable_plane(int p) { return data() + p * words(); }
  const std::uint64_t* data() const { return heap_ ? heap_ : inline_; }
  void allocate(int length);
  void release() noexcept {
    if (heap_ != nullptr) release_heap();
  }
  void release_heap() noexcept;

  std::uint64_t inline_[n_planes] = {0, 0, 0, 0};
  std::uint64_t* heap_ = nullptr;  // set when the value has more than 64 elements
  int left_ = 0;
  int right_ = 1;
  int length_ = 0;
  direction dir_ = direction::downto;
};

// The distinct vector types over the one value type; operations are overloaded on them.
struct std_logic_vector : logic_array {
  using logic_array::logic_array;
  std_logic_vector() = default;
  explicit std_logic_vector(const logic_array& a) : logic_array(a) {}
  explicit std_logic_vector(logic_array&& a) : logic_array(std::move(a)) {}
};

// ---- Vector operations of std_logic_1164 --------------------------------------------------------
// Results are indexed (1 to n), elements taken from the left of the operands.

// to_x01 / to_ux01 of every element.
std_logic_vector to_x01(const std_logic_vector& s);
std_logic_vector to_ux01(const std_logic_vector& s);

// Element-wise logic (`and`, `or`, `xor`, `not` are C++ tokens, hence the underscore). Operands
// of different lengths: an assertion failure "arguments of overloaded '<op>' operator are not
// of the same length", which ends the run at the default stop level.
std_logic_vector and_(const std_logic_vector& l, const std_logic_vector& r);
std_logic_vector or_(const std_logic_vector& l, const std_logic_vector& r);
std_logic_vector xor_(const std_logic_vector& l, const std_logic_vector& r);
std_logic_vector not_(const std_logic_vector& l);

// Concatenation (for vectors `&` concatenates; for two std_ulogic it stays the logic `and`):
// the elements of l from the left, then those of r, with bounds (left_bound to
// left_bound+n-1); two null operands give r itself. Vectors of natural index use 0.
logic_array concat(const logic_array& l, const logic_array& r, int left_bound = 0);
logic_array concat(const logic_array& l, std_ulogic r, int left_bound = 0);
logic_array concat(std_ulogic l, const logic_array& r, int left_bound = 0);
std_logic_vector operator&(const std_logic_vector& l, const std_logic_vector& r);
std_logic_vector operator&(const std_logic_vector& l, std_ulogic r);
std_logic_vector operator&(std_ulogic l, const std_logic_vector& r);

}  // namespace std_logic_1164
