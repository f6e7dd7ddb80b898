// fixed_pt: the number types, their array forms and the mode enumerations.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "std/logic_array.hpp"
#include "std/numeric_std.hpp"

namespace fixed_pt {

using std_logic_1164::direction;
using std_logic_1164::logic_array;
using std_logic_1164::std_logic;
using std_logic_1164::std_logic_vector;
using std_logic_1164::std_ulogic;

// Unsigned fixed point: element i weighs 2^i; the binary point lies between 0 and -1.
struct ufixed_t : logic_array {
  using logic_array::logic_array;
  ufixed_t() = default;
  explicit ufixed_t(const logic_array& a) : logic_array(a) {}
  explicit ufixed_t(logic_array&& a) : logic_array(std::move(a)) {}
};

// Signed fixed point, two's complement: the element at the high index is the sign.
struct sfixed_t : logic_array {
  using logic_array::logic_array;
  sfixed_t() = default;
  explicit sfixed_t(const logic_array& a) : logic_array(a) {}
  explicit sfixed_t(logic_array&& a) : logic_array(std::move(a)) {}
};

// Two-dimensional arrays: first index the element number (natural), second the bit index of
// the format every row shares. Each row is stored as a value with the column bounds.
template <class Row>
struct fixed_array {
  int row_left = 0;
  int row_right = -1;
  direction row_dir = direction::to;
  int col_left = 0;
  int col_right = 1;
  direction col_dir = direction::downto;
  std::vector<Row> rows;  // rows[k] is the k-th row from the left of the first range

  fixed_array() = default;
  fixed_array(int rleft, direction rdir, int rright, int cleft, direction cdir, int cright, std_ulogic fill = std_ulogic::U)
      : row_left(rleft), row_right(rright), row_dir(rdir), col_left(cleft), col_right(cright), col_dir(cdir) {
    const Row proto(cleft, cdir, cright, fill);
    rows.assign(static_cast<std::size_t>(row_length()), proto);
  }
  int row_length() const {
    const long long n = row_dir == direction::to ? 1LL * row_right - row_left + 1 : 1LL * row_left - row_right + 1;
    return n > 0 ? static_cast<int>(n) : 0;
  }
  int col_length() const { return Row(col_left, col_dir, col_right).length(); }
  int row_low() const { return row_dir == direction::to ? row_left : row_right; }
  int row_high() const { return row_dir == direction::to ? row_right : row_left; }
  bool has_row(int r) const { return row_length() > 0 && r >= row_low() && r <= row_high(); }
  // The row with first index r (must exist).
  const Row& row(int r) const {
    return rows[static_cast<std::size_t>(row_dir == direction::to ? r - row_left : row_left - r)];
  }
  Row& row(int r) { return rows[static_cast<std::size_t>(row_dir == direction::to ? r - row_left : row_left - r)]; }
  // Same bounds in both dimensions and the same elements (signals of this type compare values).
  bool operator==(const fixed_array& o) const {
    return row_left == o.row_left && row_right == o.row_right && row_dir == o.row_dir && col_left == o.col_left &&
           col_right == o.col_right && col_dir == o.col_dir && rows == o.rows;
  }
};

using ufixed_array_t = fixed_array<ufixed_t>;
using sfixed_array_t = fixed_array<sfixed_t>;

// Literal order is binding: the position is what is stored, compared and printed.
enum class round_mode_t : std::uint8_t {
  none,
  round_to_zero,
  round_pos_infinity,
  round_neg_infinity,
  round_half_up,
  round_half_down,
  round_nearest,
  round_convergent
};

enum class saturate_mode_t : std::uint8_t { none, saturate };

}  // namespace fixed_pt
