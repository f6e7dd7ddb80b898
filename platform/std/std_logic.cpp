/*
 * Implements nine-valued logic as constant lookup tables indexed by the codes of the operands, so
 * an operator is a table read without branches. Several drivers of one signal are folded one at a
 * time through the resolution table. Rows and columns must keep the enumerator order of
 * std_ulogic, because code() is used as the raw index. The tables are constant-initialised and do
 * not depend on init, which only records that it was called.
 */
#include "std_logic.hpp"

namespace std_logic_1164 {

namespace {
constexpr std_ulogic U = std_ulogic::U, X = std_ulogic::X, O = std_ulogic::zero, I = std_ulogic::one, Z = std_ulogic::Z,
                     W = std_ulogic::W, L = std_ulogic::L, H = std_ulogic::H;
bool init_flag = false;
}  // namespace

//                                 U  X  0  1  Z  W  L  H  -
const table9x9 resolution_table = {{U, U, U, U, U, U, U, U, U},   // U
                                   {U, X, X, X, X, X, X, X, X},   // X
                                   {U, X, O, X, O, O, O, O, X},   // 0
                                   {U, X, X, I, I, I, I, I, X},   // 1
                                   {U, X, O, I, Z, W, L, H, X},   // Z
                                   {U, X, O, I, W, W, W, W, X},   // W
                                   {U, X, O, I, L, W, L, W, X},   // L
                                   {U, X, O, I, H, W, W, H, X},   // H
                                   {U, X, X, X, X, X, X, X, X}};  // -

// A '0' or 'L' on either side forces '0', even against 'U'. Otherwise 'U' wins, and 'X', 'Z', 'W'
// or '-' gives 'X'. Weak levels come out strong: 'H' and '1' give '1'.
const table9x9 and_table = {{U, U, O, U, U, U, O, U, U},   // U
                            {U, X, O, X, X, X, O, X, X},   // X
                            {O, O, O, O, O, O, O, O, O},   // 0
                            {U, X, O, I, X, X, O, I, X},   // 1
                            {U, X, O, X, X, X, O, X, X},   // Z
                            {U, X, O, X, X, X, O, X, X},   // W
                            {O, O, O, O, O, O, O, O, O},   // L
                            {U, X, O, I, X, X, O, I, X},   // H
                            {U, X, O, X, X, X, O, X, X}};  // -

const table9x9 or_table = {{U, U, U, I, U, U, U, I, U},   // U
                           {U, X, X, I, X, X, X, I, X},   // X
                           {U, X, O, I, X, X, O, I, X},   // 0
                           {I, I, I, I, I, I, I, I, I},   // 1
                           {U, X, X, I, X, X, X, I, X},   // Z
                           {U, X, X, I, X, X, X, I, X},   // W
                           {U, X, O, I, X, X, O, I, X},   // L
                           {I, I, I, I, I, I, I, I, I},   // H
                           {U, X, X, I, X, X, X, I, X}};  // -

// Neither level decides the result alone, so 'U' on either side gives 'U' whatever the other
// operand is.
const table9x9 xor_table = {{U, U, U, U, U, U, U, U, U},   // U
                            {U, X, X, X, X, X, X, X, X},   // X
                            {U, X, O, I, X, X, O, I, X},   // 0
                            {U, X, I, O, X, X, I, O, X},   // 1
                            {U, X, X, X, X, X, X, X, X},   // Z
                            {U, X, X, X, X, X, X, X, X},   // W
                            {U, X, O, I, X, X, O, I, X},   // L
                            {U, X, I, O, X, X, I, O, X},   // H
                            {U, X, X, X, X, X, X, X, X}};  // -

//                         U  X  0  1  Z  W  L  H  -
const table9 not_table = {U, X, I, O, X, X, I, O, X};
const table9 x01_table = {X, X, O, I, X, X, O, I, X};
// Differs from x01_table only in the first entry: 'U' stays 'U' instead of becoming 'X'.
const table9 ux01_table = {U, X, O, I, X, X, O, I, X};

std_ulogic resolved(std::span<const std_ulogic> drivers) {
  // A lone driver bypasses the table, so a single '-' is returned as it is; folding it from 'Z'
  // would give 'X'.
  if (drivers.size() == 1) return drivers[0];
  // The row of 'Z' returns the other operand unchanged, except that '-' becomes 'X'. For drivers
  // 'L' and 'H', r goes from 'Z' to 'L' to 'W'.
  std_ulogic r = Z;
  for (std_ulogic d : drivers) r = resolution_table[code(r)][code(d)];
  return r;
}

void init() { init_flag = true; }
bool initialised() { return init_flag; }

}  // namespace std_logic_1164
