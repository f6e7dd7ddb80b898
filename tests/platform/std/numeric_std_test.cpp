/*
 * Runs tables of hand-worked cases through the signed and unsigned vector operations, mostly
 * twice: by the public operators and by the functions in the reference namespace. Operands are
 * written as element strings, and the expected strings fix both the value and the length of a
 * result. Warnings go to stderr, so tests that expect them start a capture, run the operations in
 * a set order and compare the whole text. Range failures end the process and are checked as death
 * tests.
 */
#include "std/numeric_std.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "report/report.hpp"
#include "std/numeric_std_reference.hpp"
#include "std_test_support.hpp"

namespace {

using namespace numeric_std;
using std_logic_1164::operator""_sl;
using std_test::arith_result;
using std_test::same_value;
using test_support::then;

// S and U read the same text as a signed or an unsigned value, with the leftmost character most
// significant: "1000" is -8 through S and 8 through U. They are also passed as function pointers
// to expect_comparisons.
signed_ S(const std::string& text) { return signed_(logic_array::from_string(text)); }
unsigned_ U(const std::string& text) { return unsigned_(logic_array::from_string(text)); }

// Every table runs through the public operations (packed path for up to 64 elements) and
// through the per-element path.
enum class path { fast, reference };
// Loops over this array give both paths the same operands and the same expected result, so a table
// row needs to be written once.
constexpr path both_paths[] = {path::fast, path::reference};
const char* name(path p) { return p == path::fast ? "fast" : "reference"; }

// These overloads hide the choice of path from the tables. The fast path is the plain operator,
// and the operand type selects the signed or the unsigned version.
signed_ add(path p, const signed_& l, const signed_& r) { return p == path::fast ? l + r : reference::add(l, r); }
unsigned_ add(path p, const unsigned_& l, const unsigned_& r) { return p == path::fast ? l + r : reference::add(l, r); }
signed_ sub(path p, const signed_& l, const signed_& r) { return p == path::fast ? l - r : reference::sub(l, r); }
unsigned_ sub(path p, const unsigned_& l, const unsigned_& r) { return p == path::fast ? l - r : reference::sub(l, r); }
signed_ mul(path p, const signed_& l, const signed_& r) { return p == path::fast ? l * r : reference::mul(l, r); }
unsigned_ mul(path p, const unsigned_& l, const unsigned_& r) { return p == path::fast ? l * r : reference::mul(l, r); }

// The full report line numeric_std gives for a warning message at a line.
std::string warning_line(int line, const std::string& message) {
  // Time 0ms is what a report shows while no time source is set. The newline is included so that
  // several expected lines can be joined with + and compared with one capture.
  return test_support::assertion_line("numeric_std", line, 7, "0ms", "warning", message) + "\n";
}

// ---- Arithmetic ---------------------------------------------------------------------------------

struct binary_case {
  // The expected text has the length of the longer operand for sums and differences, and the sum
  // of both lengths for products. An empty text stands for a null vector.
  const char* l;
  const char* r;
  const char* expected;
};

TEST(NumericStdArithmetic, SignedAdditionAndSubtraction) {
  // Operands are first brought to the longer length. For "1111" + "01" the right one becomes
  // "0001", the full sum is 10000, and the four low elements "0000" remain. Without sign extension
  // a short negative operand would count as a positive one.
  const binary_case sums[] = {
      {"0011", "0001", "0100"},  // 3 + 1
      {"0111", "0001", "1000"},  // 7 + 1 wraps to -8
      {"1111", "01", "0000"},    // -1 + 1: the shorter operand is sign-extended
      {"10", "0001", "1111"},    // -2 + 1
      {"1H", "0L0H", "0000"},    // 'L'/'H' read as '0'/'1': -1 + 1
      {"0X01", "0001", "XXXX"},  // a metavalue makes every element 'X'
      {"0001", "U", "XXXX"},    {"Z", "1", "X"}, {"1", "-", "X"},
      {"W0", "00", "XX"},       {"", "01", ""},  // a null operand gives the null result
      {"01", "", ""},
  };
  // Differences wrap in the same way: 1 - 4 is -3, which is "1101" in four elements, and 0 + 8
  // does not fit and reads as -8.
  const binary_case differences[] = {
      {"0000", "1000", "1000"},  // 0 - (-8) wraps to -8
      {"0101", "0111", "1110"},  // 5 - 7
      {"1000", "1", "1001"},     // -8 - (-1)
      {"01", "0100", "1101"},    // 1 - 4
      {"0L", "U0", "XX"},       {"", "", ""},
  };
  for (path p : both_paths) {
    for (const auto& c : sums)
      EXPECT_TRUE(same_value(add(p, S(c.l), S(c.r)), arith_result(c.expected))) << name(p) << " " << c.l << " + " << c.r;
    for (const auto& c : differences)
      EXPECT_TRUE(same_value(sub(p, S(c.l), S(c.r)), arith_result(c.expected))) << name(p) << " " << c.l << " - " << c.r;
  }
}

TEST(NumericStdArithmetic, UnsignedAdditionAndSubtraction) {
  // Sums are taken modulo 2^length: 15 + 1 = 16 leaves "0000". In the second row "11" grows to
  // "0011", so 3 + 1 gives 4 instead of wrapping.
  const binary_case sums[] = {
      {"1111", "0001", "0000"},  // carry dropped
      {"11", "0001", "0100"},    // the shorter operand is zero-extended
      {"HH", "L1", "00"},       {"1111", "1X11", "XXXX"}, {"", "1", ""},
  };
  // A negative difference also wraps modulo 2^length: 1 - 2 in four elements is 16 - 1 = 15, or
  // "1111".
  const binary_case differences[] = {
      {"1111", "0001", "1110"},
      {"0000", "0001", "1111"},  // borrow dropped
      {"1", "0010", "1111"},     // 1 - 2
      {"10", "-0", "XX"},
  };
  for (path p : both_paths) {
    for (const auto& c : sums)
      EXPECT_TRUE(same_value(add(p, U(c.l), U(c.r)), arith_result(c.expected))) << name(p) << " " << c.l << " + " << c.r;
    for (const auto& c : differences)
      EXPECT_TRUE(same_value(sub(p, U(c.l), U(c.r)), arith_result(c.expected))) << name(p) << " " << c.l << " - " << c.r;
  }
}

TEST(NumericStdArithmetic, MixedIntegerOperandsTakeTheVectorLength) {
  // The integer is converted to the length of the vector before the operation: -1 becomes "1111",
  // and 6 + 15 = 21 leaves "0101", which is 5.
  EXPECT_TRUE(same_value(S("0110") + -1, arith_result("0101")));
  EXPECT_TRUE(same_value(3 + S("0001"), arith_result("0100")));
  EXPECT_TRUE(same_value(S("0001") - 2, arith_result("1111")));
  // With the integer on the left the order of the operands still counts: -1 - 1 is -2, "1110".
  EXPECT_TRUE(same_value(-1 - S("0001"), arith_result("1110")));
  EXPECT_TRUE(same_value(U("0011") + 1, arith_result("0100")));
  EXPECT_TRUE(same_value(5 - U("0011"), arith_result("0010")));
  EXPECT_TRUE(same_value(U("0000") - 1, arith_result("1111")));
  EXPECT_TRUE(same_value(U("1") + 0, arith_result("1")));
  EXPECT_TRUE(same_value(S("0X") + 1, arith_result("XX")));
  // A null vector converts the integer to a null vector: no truncation warning.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(same_value(S("") + 5, arith_result("")));
  EXPECT_TRUE(same_value(7 + U(""), arith_result("")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(NumericStdArithmetic, MixedOperandThatDoesNotFitWarnsAndKeepsItsLowBits) {
  // One capture covers both additions, so the unsigned warning must come before the signed one.
  // The results are checked as well, because truncation warns and then goes on with the low bits.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(same_value(U("0110") + 20, arith_result("1010")));  // 6 + (20 mod 16)
  EXPECT_TRUE(same_value(S("0110") + 8, arith_result("1110")));   // 8 reads as -8 in 4 bits
  EXPECT_EQ(testing::internal::GetCapturedStderr(), warning_line(2960, "NUMERIC_STD.TO_UNSIGNED: vector truncated") +
                                                        warning_line(2990, "NUMERIC_STD.TO_SIGNED: vector truncated"));
}

TEST(NumericStdArithmetic, ProductsAreExactWithTheLengthsAdded) {
  const std::string ones63(63, '1'), zeros63(63, '0');
  // The product has as many elements as both operands together: 3 * 3 = 9 needs all four in
  // "1001", and 2 * 1 from two and one elements is "010".
  const binary_case unsigned_products[] = {
      {"11", "11", "1001"}, {"HL", "H", "010"}, {"1111", "0", "00000"}, {"1U", "11", "XXXX"}, {"", "1", ""},
  };
  // The added lengths always hold the exact product, even for the two most negative operands: -2 *
  // -2 = 4 needs "0100", since "100" would read as -4.
  const binary_case signed_products[] = {
      {"11", "11", "0001"},      // -1 * -1
      {"10", "10", "0100"},      // -2 * -2 needs the full length
      {"1000", "01", "111000"},  // -8 * 1
      {"0111", "1", "11001"},    // 7 * -1
      {"L1", "Z1", "XXXX"},     {"1", "", ""},
  };
  for (path p : both_paths) {
    for (const auto& c : unsigned_products)
      EXPECT_TRUE(same_value(mul(p, U(c.l), U(c.r)), arith_result(c.expected))) << name(p) << " " << c.l << " * " << c.r;
    for (const auto& c : signed_products)
      EXPECT_TRUE(same_value(mul(p, S(c.l), S(c.r)), arith_result(c.expected))) << name(p) << " " << c.l << " * " << c.r;
    // Wide products: 17 x 17 bits, and 64 x 64 bits into 128.
    const std::string min17 = then("1", 16, '0');
    // The operand is -2^16, and its square 2^32 is a single one above 32 zeros in 34 elements.
    EXPECT_TRUE(same_value(mul(p, S(min17), S(min17)), arith_result(then("01", 32, '0')))) << name(p);
    const std::string ones64(64, '1'), min64 = then("1", 63, '0');
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1, which is 63 ones, a zero, 63 zeros and a final one. Carries
    // have to cross from the low word into the high one.
    EXPECT_TRUE(same_value(mul(p, U(ones64), U(ones64)), arith_result(ones63 + "0" + zeros63 + "1"))) << name(p);
    // -2^63 squared is 2^126, the largest magnitude that two signed 64-element operands can
    // produce.
    EXPECT_TRUE(same_value(mul(p, S(min64), S(min64)), arith_result(then("01", 126, '0')))) << name(p);
    // -1 * -2^63 = 2^63: bit 63 is set, but the number is positive, so the upper 64 elements must
    // be zeros and not copies of that bit.
    EXPECT_TRUE(same_value(mul(p, S(ones64), S(min64)), arith_result(then("", 64, '0').append("1").append(zeros63))))
        << name(p);
  }
}

TEST(NumericStdArithmetic, AbsAndNegationKeepTheLength) {
  // Both results keep the length of the argument. "1011" is -5 and gives "0101" for either
  // operation; -8 would need +8, which four elements cannot hold, so its code comes back
  // unchanged.
  struct unary_case {
    const char* arg;
    const char* abs;
    const char* neg;
  } cases[] = {
      {"1000", "1000", "1000"},  // the most negative code gives itself
      {"1011", "0101", "0101"}, {"0101", "0101", "1011"}, {"0000", "0000", "0000"},
      {"H0L1", "0111", "0111"},  // -7
      {"1X00", "XXXX", "XXXX"}, {"W", "X", "X"},          {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(same_value(abs(S(c.arg)), arith_result(c.abs))) << "abs " << c.arg;
    EXPECT_TRUE(same_value(reference::abs(S(c.arg)), arith_result(c.abs))) << "reference abs " << c.arg;
    EXPECT_TRUE(same_value(-S(c.arg), arith_result(c.neg))) << "- " << c.arg;
    EXPECT_TRUE(same_value(reference::neg(S(c.arg)), arith_result(c.neg))) << "reference - " << c.arg;
  }
}

TEST(NumericStdArithmetic, AscendingOperandsReadTheirLeftmostElementAsMostSignificant) {
  // (0 to 3) "0011" is 3 whatever its direction.
  const signed_ three(logic_array::from_string("0011", 0, direction::to));
  // Indices 5 to 8 hold "1110", so the leftmost element has the lowest index and still carries the
  // sign. Code that took the highest index as most significant would read "0111", or 7.
  const signed_ minus_two(logic_array::from_string("1110", 5, direction::to));
  for (path p : both_paths) {
    EXPECT_TRUE(same_value(add(p, three, minus_two), arith_result("0001"))) << name(p);
    // 3 * -2 = -6, which is "11111010" in eight elements.
    EXPECT_TRUE(same_value(mul(p, three, minus_two), arith_result("11111010"))) << name(p);
  }
  EXPECT_EQ(to_integer(three), 3);
  EXPECT_EQ(reference::to_integer(minus_two), -2);
  EXPECT_TRUE(three > minus_two);
}

// ---- Resizing -----------------------------------------------------------------------------------

TEST(NumericStdResize, SignedKeepsTheSignAndUnsignedTheLowElements) {
  // Shrinking a signed value keeps its leftmost element and the size - 1 lowest ones: "0111" to 2
  // gives '0' and '1', where the unsigned version keeps the two lowest, "11". Growing repeats the
  // sign or adds '0'. A null argument has no sign to repeat and gives zeros.
  struct resize_case {
    const char* arg;
    int size;
    const char* as_signed;
    const char* as_unsigned;
  } cases[] = {
      {"1010", 6, "111010", "001010"},
      {"1010", 4, "1010", "1010"},
      {"1010", 2, "10", "10"},  // signed: the sign above the low element
      {"0111", 2, "01", "11"},
      {"1011", 1, "1", "1"},
      {"0011", 1, "0", "1"},
      {"U01X", 6, "UUU01X", "00U01X"},  // elements move unchanged
      {"U01X", 3, "U1X", "01X"},
      {"L", 3, "LLL", "00L"},
      {"1010", 0, "", ""},
      {"", 3, "000", "000"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(same_value(resize(S(c.arg), c.size), arith_result(c.as_signed))) << c.arg << " to " << c.size;
    EXPECT_TRUE(same_value(reference::resize(S(c.arg), c.size), arith_result(c.as_signed))) << c.arg;
    EXPECT_TRUE(same_value(resize(U(c.arg), c.size), arith_result(c.as_unsigned))) << c.arg << " to " << c.size;
    EXPECT_TRUE(same_value(reference::resize(U(c.arg), c.size), arith_result(c.as_unsigned))) << c.arg;
  }
  const signed_ ascending(logic_array::from_string("10H", 1, direction::to));
  // The sign '1' is repeated twice on the left, and the 'H' stays 'H', because resizing copies
  // elements without mapping their strength.
  EXPECT_TRUE(same_value(resize(ascending, 5), arith_result("1110H")));
  // These two cross the one-word limit in both directions: 70 elements down to 3, and 1 element up
  // to 66.
  EXPECT_TRUE(same_value(resize(S(std::string(70, '1')), 3), arith_result("111")));
  EXPECT_TRUE(same_value(resize(U("1"), 66), arith_result(std::string(65, '0') + "1")));
}

// ---- Comparisons --------------------------------------------------------------------------------

struct compare_case {
  // Exactly one of the three flags is true in a row; the expected results for /=, <= and >= are
  // derived from them.
  std::string l;
  std::string r;
  bool eq, lt, gt;
};

// V is deduced from the function passed as make, so S selects the signed operators and U the
// unsigned ones, and the same row format serves both.
template <class V>
void expect_comparisons(const compare_case& c, V (*make)(const std::string&)) {
  const V l = make(c.l), r = make(c.r);
  const std::string what = c.l + " vs " + c.r;
  EXPECT_EQ(l == r, c.eq) << what;
  EXPECT_EQ(l != r, !c.eq) << what;
  EXPECT_EQ(l < r, c.lt) << what;
  EXPECT_EQ(l <= r, c.lt || c.eq) << what;
  EXPECT_EQ(l > r, c.gt) << what;
  EXPECT_EQ(l >= r, c.gt || c.eq) << what;
  EXPECT_EQ(reference::eq(l, r), c.eq) << what;
  EXPECT_EQ(reference::ne(l, r), !c.eq) << what;
  EXPECT_EQ(reference::lt(l, r), c.lt) << what;
  EXPECT_EQ(reference::le(l, r), c.lt || c.eq) << what;
  EXPECT_EQ(reference::gt(l, r), c.gt) << what;
  EXPECT_EQ(reference::ge(l, r), c.gt || c.eq) << what;
}

TEST(NumericStdCompare, ByValueAcrossLengths) {
  // Operands of different lengths compare by value, so the shorter one is sign-extended: "10" and
  // "1110" are both -2. A single '1' is -1, which is why "0" is greater than "1" here.
  const compare_case signed_cases[] = {
      {"1111", "0001", false, true, false},  // -1 < 1
      {"1111", "11", true, false, false},    // -1 = -1
      {"0111", "1000", false, false, true}, {"10", "1110", true, false, false},
      {"HL", "10", true, false, false},  // 'L'/'H' read as '0'/'1'
      {"0", "1", false, false, true},       {std::string(64, '1'), "1", true, false, false},
  };
  // The same texts can order the other way when unsigned: "1111" is 15 and beats "0001". In the
  // last row the values differ only in bit 63, so the top bit of the word must not act as a sign.
  const compare_case unsigned_cases[] = {
      {"1111", "0001", false, false, true},
      {"0011", "11", true, false, false},
      {"1", "10", false, true, false},
      {"HL", "0010", true, false, false},
      {std::string(64, '1'), std::string(63, '1'), false, false, true},
  };
  for (const auto& c : signed_cases) expect_comparisons(c, S);
  for (const auto& c : unsigned_cases) expect_comparisons(c, U);
}

TEST(NumericStdCompare, MetavalueAndNullWarnAndReturnFalseExceptInequality) {
  // Warnings carry a line number that depends on the operator and the operand type; the suffix _s
  // or _u tells which version the comparison below uses.
  const int eq_s = 1728, ne_s = 1810, lt_u = 1409, le_s = 1509, gt_u = 1245, ge_s = 1591;
  for (path p : both_paths) {
    testing::internal::CaptureStderr();
    const bool fast = p == path::fast;
    // The conditional evaluates just the chosen path, so a line adds one warning to the capture.
    // The order of these six calls is the order of the six expected lines. Inequality is the one
    // that returns true when the operands cannot be compared.
    EXPECT_FALSE(fast ? S("1X") == S("10") : reference::eq(S("1X"), S("10")));
    EXPECT_TRUE(fast ? S("1U") != S("10") : reference::ne(S("1U"), S("10")));
    EXPECT_FALSE(fast ? U("1") < U("Z") : reference::lt(U("1"), U("Z")));
    EXPECT_FALSE(fast ? S("-") <= S("1") : reference::le(S("-"), S("1")));
    EXPECT_FALSE(fast ? U("W0") > U("00") : reference::gt(U("W0"), U("00")));
    EXPECT_FALSE(fast ? S("01") >= S("0X") : reference::ge(S("01"), S("0X")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              warning_line(eq_s, "NUMERIC_STD.\"=\": metavalue detected, returning FALSE") +
                  warning_line(ne_s, "NUMERIC_STD.\"/=\": metavalue detected, returning TRUE") +
                  warning_line(lt_u, "NUMERIC_STD.\"<\": metavalue detected, returning FALSE") +
                  warning_line(le_s, "NUMERIC_STD.\"<=\": metavalue detected, returning FALSE") +
                  warning_line(gt_u, "NUMERIC_STD.\">\": metavalue detected, returning FALSE") +
                  warning_line(ge_s, "NUMERIC_STD.\">=\": metavalue detected, returning FALSE"))
        << name(p);

    // A new capture keeps the null cases apart from the metavalue cases above.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fast ? U("") == U("0") : reference::eq(U(""), U("0")));
    EXPECT_TRUE(fast ? S("1") != S("") : reference::ne(S("1"), S("")));
    EXPECT_FALSE(fast ? S("") < S("") : reference::lt(S(""), S("")));
    EXPECT_FALSE(fast ? U("") >= U("U") : reference::ge(U(""), U("U")));  // null reported first
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              warning_line(1705, "NUMERIC_STD.\"=\": null argument detected, returning FALSE") +
                  warning_line(1805, "NUMERIC_STD.\"/=\": null argument detected, returning TRUE") +
                  warning_line(1422, "NUMERIC_STD.\"<\": null argument detected, returning FALSE") +
                  warning_line(1568, "NUMERIC_STD.\">=\": null argument detected, returning FALSE"))
        << name(p);
  }
}

TEST(NumericStdCompare, WarningCarriesTheCurrentTime) {
  const kernel::time_fs now = 60 * kernel::ns;
  // The report keeps using the address of a local variable, so the source must be cleared before
  // the test returns. Clearing it also brings back the 0ms that the other tests expect in their
  // warnings.
  report::set_time_source(&now);
  testing::internal::CaptureStderr();
  EXPECT_EQ(to_integer(S("X")), 0);
  const std::string text = testing::internal::GetCapturedStderr();
  report::set_time_source(nullptr);
  EXPECT_EQ(text,
            "numeric_std:2917:7:@60ns:(assertion warning): NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0\n");
}

// ---- Conversions --------------------------------------------------------------------------------

TEST(NumericStdConvert, ToIntegerReadsTheCode) {
  // The marker cannot be mistaken for a real expectation, because an unsigned conversion has no
  // negative result.
  constexpr int too_large = -1;  // the code does not fit in a natural
  // The same code is read twice: "1000" is -8 signed and 8 unsigned. A '1' above 31 zeros is
  // INT_MIN when signed, but 2^31 when unsigned, one past the largest natural. Long vectors are
  // accepted as long as the value fits: 38 ones followed by "011" is still -5.
  struct case_t {
    std::string arg;
    int as_signed;
    int as_unsigned;
  } cases[] = {
      {"0111", 7, 7},
      {"1000", -8, 8},
      {"HL", -2, 2},
      {"1", -1, 1},
      {then("0", 31, '1'), INT_MAX, INT_MAX},
      {std::string(31, '1'), -1, INT_MAX},
      {then("1", 31, '0'), INT_MIN, too_large},
      {std::string(38, '1') + "011", -5, too_large},  // long sign extension
      {std::string(90, '0') + "101", 5, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_integer(S(c.arg)), c.as_signed) << c.arg;
    EXPECT_EQ(reference::to_integer(S(c.arg)), c.as_signed) << c.arg;
    // Converting such a value would end the whole test process with a range failure; that outcome
    // belongs in the death test below.
    if (c.as_unsigned != too_large) {
      EXPECT_EQ(to_integer(U(c.arg)), c.as_unsigned) << c.arg;
      EXPECT_EQ(reference::to_integer(U(c.arg)), c.as_unsigned) << c.arg;
    }
  }
}

TEST(NumericStdConvert, ToIntegerOfMetavalueOrNullWarnsAndGivesZero) {
  // Signed and unsigned calls alternate, and the two types report from different lines, so the
  // expected text also shows which version ran.
  testing::internal::CaptureStderr();
  EXPECT_EQ(to_integer(S("01U1")), 0);
  EXPECT_EQ(to_integer(U("Z")), 0);
  EXPECT_EQ(to_integer(S("")), 0);
  EXPECT_EQ(to_integer(U("")), 0);
  // The metavalue sits in the lowest of 71 elements, so a conversion that looked at the upper
  // elements alone would miss it.
  EXPECT_EQ(reference::to_integer(S(std::string(70, '0') + "X")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            warning_line(2917, "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0") +
                warning_line(2898, "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0") +
                warning_line(2912, "NUMERIC_STD.TO_INTEGER: null detected, returning 0") +
                warning_line(2893, "NUMERIC_STD.TO_INTEGER: null detected, returning 0") +
                warning_line(2917, "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0"));
}

TEST(NumericStdConvertDeathTest, ToIntegerOutsideTheResultTypeIsARangeFailure) {
  // Thirty-two ones are 2^32 - 1, above the natural limit of 2^31 - 1.
  EXPECT_EXIT(to_integer(U(std::string(32, '1'))), testing::ExitedWithCode(1),
              "^program:error: range failure: to_integer: value 4294967295 outside natural range 0 to 2147483647\n$");
  // The leading '0' makes this +2^31, one more than the largest integer.
  EXPECT_EXIT(to_integer(S(then("01", 31, '0'))), testing::ExitedWithCode(1),
              "range failure: to_integer: value 2147483648 outside integer range");
  EXPECT_EXIT(reference::to_integer(S(then("10", 31, '1'))), testing::ExitedWithCode(1),
              "value -2147483649 outside integer range");  // one below the smallest integer
  // The message prints the value in full, which takes more than 64-bit arithmetic for 2^98.
  EXPECT_EXIT(to_integer(S(then("01", 98, '0'))), testing::ExitedWithCode(1),
              "value 316912650057057350374175801344 outside integer range");  // 2^98
}

TEST(NumericStdConvert, ToSignedAndToUnsignedKeepTheLowBits) {
  // The flag tells whether the value changes when its low bits are read back as signed. 8 in four
  // elements is "1000", which reads as -8, so it warns; -8 gives the same code without a warning.
  // 1 in one element reads as -1 and warns too.
  struct case_t {
    int arg;
    int size;
    std::string as_signed;
    bool signed_truncated;
  } signed_cases[] = {
      {5, 4, "0101", false},
      {-1, 4, "1111", false},
      {-8, 4, "1000", false},
      {7, 4, "0111", false},
      {8, 4, "1000", true},
      {-9, 4, "0111", true},
      {1, 1, "1", true},
      {-1, 1, "1", false},
      {INT_MIN, 32, then("1", 31, '0'), false},
      {INT_MIN, 31, std::string(31, '0'), true},
      {-1, 70, std::string(70, '1'), false},
      {INT_MAX, 66, std::string(35, '0') + std::string(31, '1'), false},
      {123, 0, "", false},  // size 0: the null vector, no warning
  };
  for (const auto& c : signed_cases) {
    for (path p : both_paths) {
      // Each case has its own capture, so a row that must stay silent is compared with an empty
      // text and an unexpected warning is tied to its argument and size.
      testing::internal::CaptureStderr();
      const signed_ v = p == path::fast ? to_signed(c.arg, c.size) : reference::to_signed(c.arg, c.size);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(same_value(v, arith_result(c.as_signed))) << name(p) << " " << c.arg << "," << c.size;
      EXPECT_EQ(err, c.signed_truncated ? warning_line(2990, "NUMERIC_STD.TO_SIGNED: vector truncated") : "")
          << name(p) << " " << c.arg << "," << c.size;
    }
  }
  // The unsigned conversion keeps arg modulo 2^size and warns when a one is cut off: 20 in four
  // elements is 20 - 16 = 4, "0100". INT_MAX has 31 ones, so size 31 is exact and size 30 loses
  // one.
  struct ucase_t {
    int arg;
    int size;
    std::string as_unsigned;
    bool truncated;
  } unsigned_cases[] = {
      {5, 4, "0101", false},
      {15, 4, "1111", false},
      {16, 4, "0000", true},
      {20, 4, "0100", true},
      {0, 1, "0", false},
      {INT_MAX, 31, std::string(31, '1'), false},
      {INT_MAX, 30, std::string(30, '1'), true},
      {1, 70, std::string(69, '0') + "1", false},
      {9, 0, "", false},
  };
  for (const auto& c : unsigned_cases) {
    for (path p : both_paths) {
      testing::internal::CaptureStderr();
      const unsigned_ v = p == path::fast ? to_unsigned(c.arg, c.size) : reference::to_unsigned(c.arg, c.size);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(same_value(v, arith_result(c.as_unsigned))) << name(p) << " " << c.arg << "," << c.size;
      EXPECT_EQ(err, c.truncated ? warning_line(2960, "NUMERIC_STD.TO_UNSIGNED: vector truncated") : "")
          << name(p) << " " << c.arg << "," << c.size;
    }
  }
}

TEST(NumericStdConvertDeathTest, NegativeNaturalIsARangeFailure) {
  // The argument of to_unsigned and the sizes of to_signed and resize are naturals, so a negative
  // one stops the run instead of being wrapped or truncated.
  EXPECT_EXIT(to_unsigned(-1, 4), testing::ExitedWithCode(1),
              "^program:error: range failure: value -1 outside natural range 0 to 2147483647\n$");
  EXPECT_EXIT(to_signed(1, -2), testing::ExitedWithCode(1), "value -2 outside natural range");
  EXPECT_EXIT(resize(U("1"), -1), testing::ExitedWithCode(1), "value -1 outside natural range");
}

TEST(NumericStdConvert, StrengthMappingOfVectorsIsIndexedFromOne) {
  const signed_ s = S("UX01ZWLH-");
  const signed_ x01 = to_x01(s);
  EXPECT_EQ(x01.image(), "XX01XX01X");
  EXPECT_EQ(x01.left(), 1);
  EXPECT_TRUE(x01.ascending());
  // The two mappings differ for 'U' alone: to_x01 makes it 'X', and to_ux01 keeps it.
  EXPECT_EQ(to_ux01(U("UX01ZWLH-")).image(), "UX01XX01X");
}

// ---- Concatenation ------------------------------------------------------------------------------

TEST(NumericStdConcat, ElementsFromTheLeftIndexedFromZeroAscending) {
  // The result takes its elements from left to right but not the bounds of an operand: it starts
  // at 0 and ascends. Metavalues and weak values pass through unchanged.
  EXPECT_TRUE(same_value(U("10") & U("0U"), logic_array::from_string("100U", 0, direction::to)));
  EXPECT_TRUE(same_value(S("1") & '0'_sl, logic_array::from_string("10", 0, direction::to)));
  EXPECT_TRUE(same_value('H'_sl & S("01"), logic_array::from_string("H01", 0, direction::to)));
  // An operand indexed 4 to 6 checks that elements are taken by position and that its own start
  // index does not reach the result.
  const unsigned_ ascending(logic_array::from_string("011", 4, direction::to));
  EXPECT_TRUE(same_value(ascending & U("1"), logic_array::from_string("0111", 0, direction::to)));
  // A null left operand: the right operand's elements with the result's own bounds.
  const unsigned_ right(logic_array::from_string("01", 3, direction::downto));
  EXPECT_TRUE(same_value(U("") & right, logic_array::from_string("01", 0, direction::to)));
  // Two null operands give the right one itself.
  const unsigned_ null_right(logic_array::downto(5, 6));
  EXPECT_TRUE(same_value(U("") & null_right, null_right));
  // Two operands of 40 elements fit in one word each, but the 80 elements of the result do not, so
  // the right operand is split across two words.
  const std::string long_text = std::string(40, '1') + std::string(40, 'Z');
  EXPECT_EQ((U(std::string(40, '1')) & U(std::string(40, 'Z'))).image(), long_text);
}

TEST(NumericStdPackage, InitialisesNineValuedLogicFirst) {
  // The test calls init() of numeric_std alone and then finds the flag of std_logic_1164 set as
  // well, so callers need not initialise that package themselves.
  init();
  EXPECT_TRUE(initialised());
  EXPECT_TRUE(std_logic_1164::initialised());
}

}  // namespace
