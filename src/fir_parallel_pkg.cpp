/*
 * Quantises a real coefficient set into fixed-point rows, walking the set in its own index order,
 * and initialises this package together with those it builds on.
 */
#include "fir_parallel_pkg.hpp"

#include "report/report.hpp"
#include "std/numeric_std.hpp"
#include "std/std_logic.hpp"

namespace fir_parallel_pkg {

namespace {
constexpr const char* source_unit = "../../../src/fir_parallel_pkg";
constexpr int line_row_index = 28;
bool g_initialised = false;

// Visits the indices of coef from its left bound to its right bound.
template <class Visit>
void for_each_index(const filter_pkg::real_array_t& coef, Visit visit) {
  const int n = coef.length();
  // A descending range is walked downwards: left = 3 with length 4 visits 3, 2, 1, 0.
  const int step = coef.dir == std_logic_1164::direction::to ? 1 : -1;
  for (int k = 0, i = coef.left; k < n; ++k, i += step) visit(i);
}
}  // namespace

fixed_pt::sfixed_array_t to_sfixed_array(const filter_pkg::real_array_t& coef, const fixed_pt::sfixed_t& proto) {
  const int rows = coef.length();
  fixed_pt::sfixed_array_t r(0, std_logic_1164::direction::to, rows - 1, proto.left(), proto.dir(), proto.right());
  for_each_index(coef, [&](int i) {
    // The element is converted (with its reports) before its row is looked up.
    const fixed_pt::sfixed_t tmp = fixed_pt::to_sfixed(coef(i), proto);
    // Rows are numbered from 0 whatever the range of coef, so a set indexed 1 to 4 fails at i = 4,
    // the last row being 3.
    if (i < 0 || i > rows - 1) report::bound_check_failure(source_unit, line_row_index);
    r.row(i).assign_elements(tmp);
  });
  return r;
}

fixed_pt::sfixed_array_t to_sfixed_array(const filter_pkg::real_array_t& coef, int nbits, int nbits_int) {
  return to_sfixed_array(coef, fixed_pt::sproto(nbits, nbits_int));
}

void init() {
  // The flag is set before the calls below, so a nested call to init() returns at once.
  if (g_initialised) return;
  g_initialised = true;
  std_logic_1164::init();
  numeric_std::init();
  fixed_pt::init();
  filter_pkg::init();
}

bool initialised() { return g_initialised; }

}  // namespace fir_parallel_pkg
