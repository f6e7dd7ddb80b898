#include "logic_array.hpp"

#include <algorithm>

namespace std_logic_1164 {

logic_array logic_array::from_string(std::string_view text, int left, direction dir) {
  const int n = static_cast<int>(text.size());
  const int right = dir == direction::downto ? left - n + 1 : left + n - 1;
  logic_array a(left, dir, right);
  for (int k = 0; k < n; ++k) a.set_elem(k, detail::from_char_or_x(text[k]));
  return a;
}

// The words are left uninitialised: every caller writes all of them (a fill or a copy).
void logic_array::allocate(int length) {
  heap_ = nullptr;
  if (length > inline_elements) heap_ = new std::uint64_t[static_cast<std::size_t>(nwords(length)) * n_planes];
}

void logic_array::release_heap() noexcept {
  delete[] heap_;
  heap_ = nullptr;
}

void logic_array::init_wide(std_ulogic fill) {
  allocate(length_);
  fill_wide(fill);
}

void logic_array::copy_heap(const logic_array& o) {
  allocate(length_);
  std::memcpy(heap_, o.heap_, sizeof(std::uint64_t) * n_planes * words());
}

// At least one side has heap words: keep this value's heap words when they have the size.
logic_array& logic_array::assign_wide(const logic_array& o) {
  if (words() != o.words() || (heap_ == nullptr) != (o.heap_ == nullptr)) {
    release();
    allocate(o.length_);
  }
  copy_bounds(o);
  std::memcpy(data(), o.data(), sizeof(std::uint64_t) * n_planes * (heap_ ? words() : 1));
  return *this;
}

void logic_array::assign_wide_code(int high, int low, std::uint64_t code) {
  *this = logic_array(high, direction::downto, low, std_ulogic::zero);
  heap_[0] = code;
}

void logic_array::set_wide_code(std::uint64_t code) {
  fill_wide(std_ulogic::zero);
  heap_[0] = code;
}

std_ulogic logic_array::at(int pos) const {
  const int nw = words();
  const std::uint64_t* d = data();
  const int w = pos >> 6;
  const int b = pos & 63;
  int c = 0;
  for (int p = 0; p < n_planes; ++p) c |= static_cast<int>((d[p * nw + w] >> b) & 1u) << p;
  return static_cast<std_ulogic>(c);
}

void logic_array::set_at(int pos, std_ulogic v) {
  const int nw = words();
  std::uint64_t* d = data();
  const int w = pos >> 6;
  const std::uint64_t bit = std::uint64_t{1} << (pos & 63);
  const int c = static_cast<int>(v);
  for (int p = 0; p < n_planes; ++p) {
    if ((c >> p) & 1) d[p * nw + w] |= bit;
    else d[p * nw + w] &= ~bit;
  }
}

bool logic_array::all_binary_wide() const {
  const int nw = words();
  const std::uint64_t* d = data();
  for (int w = 0; w < nw; ++w) {
    if (d[nw + w] != word_mask(w) || (d[2 * nw + w] | d[3 * nw + w]) != 0) return false;
  }
  return true;
}

bool logic_array::all_defined_wide() const {
  // '0','1','L','H' are 0b0010, 0b0011, 0b0110, 0b0111: plane 1 set, plane 3 clear.
  const int nw = words();
  const std::uint64_t* d = data();
  for (int w = 0; w < nw; ++w) {
    if (d[nw + w] != word_mask(w) || d[3 * nw + w] != 0) return false;
  }
  return true;
}

void logic_array::strip_weak() {
  // Only 'L' (0110) and 'H' (0111) have plane 2 set without plane 3 and with plane 1 set;
  // 'Z' (0100) and 'W' (0101) have plane 2 set and plane 1 clear and must stay.
  const int nw = words();
  std::uint64_t* d = data();
  for (int w = 0; w < nw; ++w) d[2 * nw + w] &= ~(d[nw + w] & ~d[3 * nw + w]);
}

void logic_array::to_x01() {
  // '0'/'1'/'L'/'H' become '0'/'1'; everything else 'X' (0001).
  const int nw = words();
  std::uint64_t* d = data();
  for (int w = 0; w < nw; ++w) {
    const std::uint64_t defined = d[nw + w] & ~d[3 * nw + w];
    const std::uint64_t value = d[w];
    d[w] = (value & defined) | (~defined & word_mask(w));
    d[nw + w] = defined;
    d[2 * nw + w] = 0;
    d[3 * nw + w] = 0;
  }
}

void logic_array::fill_wide(std_ulogic v) {
  const int nw = words();
  std::uint64_t* d = data();
  const unsigned c = static_cast<unsigned>(v);
  const std::uint64_t last = word_mask(nw - 1);
  for (int p = 0; p < n_planes; ++p) {
    const std::uint64_t bits = 0 - static_cast<std::uint64_t>((c >> p) & 1);
    std::uint64_t* plane_words = d + p * nw;
    for (int w = 0; w < nw - 1; ++w) plane_words[w] = bits;
    plane_words[nw - 1] = bits & last;
  }
}

bool logic_array::same_elements(const logic_array& o) const {
  if (length_ != o.length_) return false;
  const int n = n_planes * words();
  return std::memcmp(data(), o.data(), sizeof(std::uint64_t) * n) == 0;
}

std::string logic_array::image() const {
  std::string s(static_cast<std::size_t>(length_), ' ');
  for (int k = 0; k < length_; ++k) s[static_cast<std::size_t>(k)] = to_char(elem(k));
  return s;
}

logic_array logic_array::with_bounds(int left, direction dir) const {
  logic_array r(*this);
  r.left_ = left;
  r.dir_ = dir;
  r.right_ = dir == direction::downto ? left - length_ + 1 : left + length_ - 1;
  if (ascending() == r.ascending() || length_ == 0) return r;
  // Elements keep their order from the left, so positions from the low end reverse.
  if (fits_inline()) {
    for (int p = 0; p < n_planes; ++p) r.inline_[p] = word::reverse(inline_[p], length_);
  } else {
    for (int k = 0; k < length_; ++k) r.set_elem(k, elem(k));
  }
  return r;
}

namespace {
// The 64 bits of a plane of nw words starting at bit position pos (bits past the end zero).
std::uint64_t bits_from(const std::uint64_t* plane, int nw, int pos) {
  const int w = pos >> 6;
  const int b = pos & 63;
  std::uint64_t v = plane[w] >> b;
  if (b != 0 && w + 1 < nw) v |= plane[w + 1] << (64 - b);
  return v;
}
}  // namespace

logic_array logic_array::slice(int from, int to) const {
  logic_array r(from, dir_, to);
  if (r.length_ == 0) return r;
  // Indices are kept, so result position q holds source position q + offset.
  const int offset = r.low() - low();
  const int nw = words();
  const int rw = r.words();
  for (int p = 0; p < n_planes; ++p) {
    std::uint64_t* dst = r.mutable_plane(p);
    const std::uint64_t* src = plane(p);
    for (int w = 0; w < rw; ++w) dst[w] = bits_from(src, nw, offset + (w << 6)) & r.word_mask(w);
  }
  return r;
}

void logic_array::assign_elements(const logic_array& src) {
  if (ascending() == src.ascending()) {
    std::memcpy(data(), src.data(), sizeof(std::uint64_t) * n_planes * words());
  } else {
    for (int k = 0; k < length_; ++k) set_elem(k, src.elem(k));
  }
}

}  // namespace std_logic_1164
