// The formatters of 'd', 'r' and 'b' through fprint, and the number conversions under them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fmt_test_support.hpp"
#include "pck_fmt/pck_fmt.hpp"

using namespace fmt_test;
using namespace pck_fmt;
using std_logic_1164::operator""_sl;

namespace {

// Tests the 'd', 'r' and 'b' formatters at two levels. The table tests send one specifier and one
// argument text through fprint and compare what stays in the line, while the others call the
// conversions or formatters directly. Each print call builds its own file and line, so no case
// depends on another. Inputs that end the process are kept in the death tests, where a child
// process takes the stop and its exit status and message are matched.
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

// One specifier applied to one argument: the text fprint leaves in the line.
struct field_case {
  std::string specifier;
  std::string argument;
  std::string text;
};

// No format in these tables writes a line feed, so a record in the file would already be an error.
// The tag and value go into the messages because all cases fail at the same source line.
void expect_fields(const std::vector<field_case>& cases) {
  for (const auto& c : cases) {
    const printed p = print(c.specifier, c.argument);
    EXPECT_TRUE(p.records.empty()) << c.specifier << " of " << c.argument;
    EXPECT_EQ(p.line, c.text) << c.specifier << " of \"" << c.argument << "\"";
  }
}

}  // namespace

// The marker for an undecodable value depends on the type: -1 for unsigned, std_logic_vector and
// single logic values, the smallest integer for signed vectors and for texts that are no number.
// Unsigned "10110" is 16+4+2 = 22, while signed "11111" is -16+15 = -1.
TEST(DecimalOutput, WorkedExamples) {
  expect_fields({
      {"%d", fo(42), "42"},
      {"%5d", fo(-3), "   -3"},
      {"%3d", fo(12345), "12345"},  // 'd' pads but never cuts
      {"%d", fo(u("10110")), "22"},
      {"%d", fo(u("1X0")), "-1"},
      {"%d", fo(u("1L0")), "-1"},
      {"%d", fo(numeric_std::unsigned_()), "0"},
      {"%d", fo(s("11111")), "-1"},
      {"%d", fo(s("0101")), "5"},
      {"%d", fo(s("1")), "-1"},
      {"%d", fo(s("X01")), "-2147483648"},
      {"%d", fo(slv("0011")), "3"},
      {"%d", fo('1'_sl), "1"},
      {"%d", fo('0'_sl), "0"},
      {"%d", fo('Z'_sl), "-1"},
      {"%d", fo(true), "1"},
      {"%d", fo(false), "0"},
      {"%d", fo('c'), "-2147483648"},
      {"%d", "hello", "-2147483648"},
      {"%d", fo(u(std::string(31, '1'))), "2147483647"},
      {"%d", fo(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
      {"%d", fo(bit_vector::from_string("101")), "5"},
  });
}

// An integer under 'r' is a field of 11 columns, one for the sign and ten for digits. A narrower
// width keeps the sign column and cuts digits, so 123 at width 3 gives a blank plus "23", or "12"
// when left-aligned. A wider one pads before the whole field: -42 at width 15 is 4 blanks, the
// sign, 8 blanks and "42".
TEST(ReasonableOutput, WorkedExamples) {
  expect_fields({
      {"%r", fo(u("10110")), "0x16"},
      {"%r", fo(s("11111")), "0x1F"},  // no sign extension
      {"%r", fo(u("110100101111")), "0xD2F"},
      {"%r", fo(u("00000")), "0x00"},  // no suppression of leading zero digits
      {"%r", fo(slv("1U01")), "0x?"},
      {"%r", fo(numeric_std::unsigned_()), "0x0"},
      {"%6r", fo(u("10110")), "  0x16"},
      {"%r", fo(42), blanks(9) + "42"},
      {"%3r", fo(123), " 23"},
      {"%-3r", fo(123), " 12"},
      {"%-5r", fo(-3), "-3   "},
      {"%-r", fo(42), " 42" + blanks(8)},
      {"%1r", fo(42), " "},
      {"%12r", fo(42), blanks(10) + "42"},
      {"%15r", fo(-42), blanks(4) + "-" + blanks(8) + "42"},
      {"%r", fo(true), "T"},
      {"%r", fo('1'_sl), "1"},
      {"%r", fo('c'), "c"},
      {"%r", "abc", "abc"},
  });
}

// An integer under 'b' fills 33 columns: the sign and 32 binary digits. All 32 are needed for
// -2147483648, whose magnitude is a '1' followed by 31 zeros. Vectors and single values come out
// at their own length instead.
TEST(BitOutput, WorkedExamples) {
  expect_fields({
      {"%b", fo(5), blanks(30) + "101"},
      {"%4b", fo(5), " 101"},
      {"%3b", fo(5), " 01"},
      {"%-3b", fo(5), " 10"},
      {"%-8b", fo(-5), "-101    "},
      {"%-b", fo(5), " 101" + blanks(29)},
      {"%34b", fo(5), blanks(31) + "101"},
      {"%1b", fo(5), " "},
      {"%b", fo(0), blanks(32) + "0"},
      {"%b", "I:-2147483648", then("-1", 31, '0')},
      {"%b", fo(u("10110")), "10110"},
      {"%b", fo(s("1X")), "1X"},
      {"%b", fo('1'_sl), "1"},
      {"%b", fo('H'_sl), "H"},
      {"%b", fo(true), "1"},
      {"%b", fo(false), "0"},
      {"%b", fo('c'), "C:c"},
      {"%b", "abc", "abc"},
  });
}

// Widths 11 and 33 equal the natural fields and must change nothing; one column more adds exactly
// one blank in front of the sign column.
TEST(IntegerFields, WidthsAtAndJustPastTheFieldUseEveryColumn) {
  expect_fields({
      {"%11r", fo(42), blanks(9) + "42"},
      {"%12r", fo(-42), " -" + blanks(8) + "42"},
      {"%33b", fo(5), blanks(30) + "101"},
      {"%34b", fo(-5), blanks(1) + "-" + blanks(29) + "101"},
      {"%-11r", fo(42), " 42" + blanks(8)},
      {"%-33b", fo(-5), "-101" + blanks(29)},
  });
}

// The sign column survives every cut here, so width 4 leaves three digits of 987654: "654" from
// the right, "987" from the left.
TEST(IntegerFields, RightKeepsLowDigitsLeftKeepsHighDigits) {
  expect_fields({
      {"%4r", fo(-987654), "-654"},
      {"%-4r", fo(-987654), "-987"},
      {"%5b", fo(0b110101), " 0101"},
      {"%-5b", fo(0b110101), " 1101"},
      // Sign and magnitude, never two's complement.
      {"%-4b", fo(-6), "-110"},
      {"%b", fo(-1), "-" + blanks(31) + "1"},
  });
}

// Zeros are added on the left up to a multiple of four, so "1H0010" is read as "001H" and "0010"
// and only the first digit becomes '?'. The 68 ones give 17 digits, more than a 64-bit integer
// could carry.
TEST(HexOutput, PadsToWholeNibblesAndMarksNonBinaryNibbles) {
  EXPECT_EQ(u_to_h("10110"), "0x16");
  EXPECT_EQ(u_to_h("1111"), "0xF");
  EXPECT_EQ(u_to_h("10100101"), "0xA5");
  EXPECT_EQ(u_to_h("110100101"), "0x1A5");
  EXPECT_EQ(u_to_h(""), "0x0");
  EXPECT_EQ(u_to_h("1H0010"), "0x?2");  // 'H' is no bit
  EXPECT_EQ(u_to_h("0010L011"), "0x2?");
  EXPECT_EQ(u_to_h("-000"), "0x?");
  EXPECT_EQ(u_to_h(std::string(68, '1')), then("0x", 17, 'F'));
}

// The index is the nibble's value plus one, and 17 stands for everything that has no hex digit. A
// text shorter than four also gives 17, so padding has to come before this call.
TEST(HexOutput, NibbleIndex) {
  EXPECT_EQ(u_to_h_index("0000"), 1);
  EXPECT_EQ(u_to_h_index("1010"), 11);
  EXPECT_EQ(u_to_h_index("1111"), 16);
  EXPECT_EQ(u_to_h_index("1X11"), 17);
  EXPECT_EQ(u_to_h_index("111"), 17);  // not a nibble
}

// The two conversions need different markers for a non-binary element: -1 is a genuine signed
// result, as "1" shows, so s_to_d answers with the smallest integer.
TEST(Conversions, BitTextsToIntegers) {
  struct conversion {
    std::string bits;
    std::int32_t unsigned_value;
    std::int32_t signed_value;
  };
  const std::vector<conversion> cases = {
      {"", 0, 0},  // an empty signed text reads as 0, as the empty unsigned one does
      {"1", 1, -1},
      {"0", 0, 0},
      {"0000", 0, 0},
      {"0101", 5, 5},
      {"11111", 31, -1},
      {then("1", 30, '0'), 1073741824, -1073741824},
      {std::string(31, '1'), 2147483647, -1},
      {then("0", 31, '1'), 2147483647, 2147483647},
      // A non-binary element anywhere, 'L', 'H' and '-' included.
      {"1X0", -1, int_min},
      {"0L", -1, int_min},
      {"H0", -1, int_min},
      {"111-", -1, int_min},
      {"U", -1, int_min},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u_to_d(c.bits), c.unsigned_value) << c.bits;
    EXPECT_EQ(s_to_d(c.bits), c.signed_value) << c.bits;
  }
  // The first non-binary element ends the conversion before a too heavy '1' is reached.
  EXPECT_EQ(u_to_d(then("X", 40, '1')), -1);
  // The nine leading zeros have weights from 2^31 to 2^39, yet cause no overflow: only a '1' makes
  // a weight count.
  EXPECT_EQ(u_to_d(std::string(9, '0') + std::string(31, '1')), 2147483647);
}

// The text is 11 characters, the sign first and then ten digits; substr(2) drops the "I:" tag that
// fo puts in front. In the blank-filled case the digits read 0102030000.
TEST(Conversions, IntegerTextsToIntegers) {
  EXPECT_EQ(i_to_d(fo(42).substr(2)), 42);
  EXPECT_EQ(i_to_d(fo(-3).substr(2)), -3);
  EXPECT_EQ(i_to_d("-2147483648"), int_min);
  EXPECT_EQ(i_to_d(" 2147483647"), 2147483647);
  EXPECT_EQ(i_to_d("  1 2 3    "), 102030000);  // a blank counts as zero wherever it stands
  EXPECT_EQ(i_to_d("+0000000012"), 12);         // any sign but '-' is positive
  EXPECT_EQ(i_to_d(blanks(11)), 0);
  // Digits beyond the integer range keep the low 32 bits.
  EXPECT_EQ(i_to_d(" 9999999999"), 1410065407);
  // 2^31 does not fit a positive 32-bit integer, so it wraps to the smallest one even without a
  // '-' sign.
  EXPECT_EQ(i_to_d(" 2147483648"), int_min);
}

// A bit that is neither '0' nor '1' yields -1, but a boolean has no such marker: whatever is not
// 'T' counts as false.
TEST(Conversions, SingleValues) {
  EXPECT_EQ(b_to_d("1"), 1);
  EXPECT_EQ(b_to_d("0"), 0);
  EXPECT_EQ(b_to_d("H"), -1);
  EXPECT_EQ(l_to_d("T"), 1);
  EXPECT_EQ(l_to_d("F"), 0);
  EXPECT_EQ(l_to_d("x"), 0);
  EXPECT_EQ(l_to_b("T"), "1");
  EXPECT_EQ(l_to_b("F"), "0");
  EXPECT_EQ(l_to_b("?"), "0");
}

TEST(Formatters, SingleValuesOfOtherLengths) {
  // 'r' prints whatever value a "B:" or "L:" argument holds; 'b' takes its first character.
  EXPECT_EQ(reasonableoutput("B:", false, 0), "");
  EXPECT_EQ(reasonableoutput("L:", false, 0), "");
  EXPECT_EQ(reasonableoutput("B:10", false, 0), "10");
  EXPECT_EQ(bitoutput("B:10", false, 0), "1");
  EXPECT_EQ(bitoutput("L:TF", false, 0), "1");
  // 'r' does not look at the digits, whereas 'b' stops the run on this same argument, as the death
  // test below expects.
  EXPECT_EQ(reasonableoutput("I:  1234x6789", false, 0), "  1234x6789");  // copied unchanged
  EXPECT_EQ(reasonableoutput("xy", false, 0), "xy");
  EXPECT_EQ(bitoutput("C:", false, 0), "C:");
  // decimaloutput returns a number rather than a text, so these three compare with integers.
  EXPECT_EQ(decimaloutput("C:"), int_min);
  EXPECT_EQ(decimaloutput("U:"), 0);
  EXPECT_EQ(decimaloutput("S:"), 0);
}

TEST(FormattersDeathTest, ArgumentsThatCannotBeSplitOrDecodedStopTheRun) {
  struct stop_case {
    const char* what;
    std::string argument;
    char specifier;
    // The line of the package body that the stop message names. The same nine numbers are listed
    // in the fuzz test's is_defined_stop, so both must follow when those lines move.
    int line;
  };
  const std::vector<stop_case> cases = {
      {"too short for r", "I", 'r', 331},
      {"empty for r", "", 'r', 331},
      {"integer of 10 characters for r", "I:1234567890", 'r', 332},
      {"too short for b", "U", 'b', 356},
      {"integer of 12 characters for b", "I:123456789012", 'b', 357},
      {"empty bit for b", "B:", 'b', 364},
      {"empty boolean for b", "L:", 'b', 369},
      {"too short for d", "x", 'd', 383},
      {"integer of 2 characters for d", "I:12", 'd', 384},
      {"empty bit for d", "B:", 'd', 384},
      {"two bits for d", "B:10", 'd', 384},
      {"empty boolean for d", "L:", 'd', 384},
      {"two booleans for d", "L:TT", 'd', 384},
      {"bad digit for b", "I:  1234x6789", 'b', 158},
      {"bad digit for d", "I:-123456789-", 'd', 158},
  };
  for (const auto& c : cases) {
    const std::string format = std::string("%") + c.specifier;
    EXPECT_EXIT(print(format, c.argument), ::testing::ExitedWithCode(1), body_stop(c.line)) << c.what;
  }
}

// A '1' followed by 31 zeros weighs 2^31, one more than the largest 32-bit integer. Leading zeros
// do not change this, and the signed vector stops too, although its value -2^31 would fit.
TEST(FormattersDeathTest, AOneOfWeightTwoToThe31StopsWithTheOverflow) {
  const std::string overflow = "overflow in exponentiation";
  EXPECT_EXIT(print("%d", fo(u(then("1", 31, '0')))), ::testing::ExitedWithCode(1), overflow);
  EXPECT_EXIT(print("%d", fo(slv(then("", 40, '0') + then("1", 31, '0')))), ::testing::ExitedWithCode(1), overflow);
  EXPECT_EXIT(print("%d", fo(s(then("1", 31, '0')))), ::testing::ExitedWithCode(1), overflow);
  EXPECT_EXIT(print("%d", fo(s(then("01", 31, '0')))), ::testing::ExitedWithCode(1), overflow);
  // Elements are taken from the left, so the '1' overflows before any 'X' is seen. With the 'X' in
  // front the same function returns -1.
  EXPECT_EXIT(u_to_d(then("1", 31, 'X')), ::testing::ExitedWithCode(1), overflow);
}
