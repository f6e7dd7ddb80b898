// Binary text of fixed_pt: the parsers, the printers and the value reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixed_pt/fixed_pt.hpp"
#include "fixed_pt_test_support.hpp"

using namespace fixed_pt;

namespace {

logic_array elements(const std::string& bits, int high) {
  return logic_array::from_string(bits, high, direction::downto);
}
ufixed_t U(const std::string& bits, int high) { return ufixed_t(elements(bits, high)); }
sfixed_t S(const std::string& bits, int high) { return sfixed_t(elements(bits, high)); }

using fixed_pt_test::reports_without_time;

std::string error_at(int line, const std::string& message) {
  return "fixed_pt_body:" + std::to_string(line) + ":16:(assertion error): " + message;
}
std::string warning_at(int line, const std::string& message) {
  return "fixed_pt_body:" + std::to_string(line) + ":16:(assertion warning): " + message;
}

const std::string extra_point = "More than one DP not found.";
const std::string illegal = "Illegal character in binary string.";
const std::string no_point = "DP not found. Using left alignment.";

std::string stop_at(int line) {
  // The whole line, so that line 45 does not match 455.
  return "tb_fir_parallel:error: bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:" +
         std::to_string(line) + "\n";
}

}  // namespace

// ---- parsers ---------------------------------------------------------------------------------

struct parse_case {
  std::string text;
  int left, right;
  std::string bits;
  std::vector<std::string> reports;
};

TEST(ExtParse, UnsignedTextGivesItsOwnFormat) {
  const parse_case cases[] = {
      {"101.1", 2, -1, "1011", {}},
      {"0.011", 0, -3, "0011", {}},  // the leading '0' stays an integer bit
      {".1", -1, -1, "1", {}},
      {"10.", 1, 0, "10", {}},
      {"101", 2, 0, "101", {warning_at(774, no_point)}},
      {"1.0.1", 1, -1, "101", {error_at(759, extra_point)}},
      {"1..1", 0, -1, "11", {error_at(759, extra_point)}},
      {"1_0", 1, 0, "10", {error_at(768, illegal), warning_at(774, no_point)}},
      {"-1", 0, 0, "1", {error_at(768, illegal), warning_at(774, no_point)}},
      {"", -1, 0, "", {warning_at(774, no_point)}},
      {".", -1, 0, "", {}},
      // Reports in scan order, right to left.
      {"a1.b1.c", 1, 0, "11", {error_at(768, illegal), error_at(768, illegal), error_at(759, extra_point), error_at(768, illegal)}},
      {std::string(70, '1') + ".01", 69, -2, std::string(70, '1') + "01", {}},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const ufixed_t r = to_ufixed(c.text);
    EXPECT_EQ(reports_without_time(testing::internal::GetCapturedStderr()), c.reports) << '"' << c.text << '"';
    EXPECT_TRUE(r.descending()) << c.text;
    EXPECT_EQ(r.left(), c.left) << c.text;
    EXPECT_EQ(r.right(), c.right) << c.text;
    EXPECT_EQ(r.image(), c.bits) << c.text;
  }
}

TEST(ExtParse, SignedTextAddsASignAndNegatesForALeadingMinus) {
  const parse_case cases[] = {
      {"101.1", 3, -1, "01011", {}},
      {"-101.1", 3, -1, "10101", {}},
      {"-0.1", 1, -1, "111", {}},
      {"+1.1", 1, -1, "011", {}},
      {"-000.0", 3, -1, "00000", {}},  // minus zero stays zero
      // Only a leading '-' counts; other signs are skipped without a report.
      {"1-1", 2, 0, "011", {warning_at(817, no_point)}},
      {"--1", 1, 0, "11", {warning_at(817, no_point)}},
      {"+-1.", 1, 0, "01", {}},
      {"-", 0, 0, "0", {warning_at(817, no_point)}},
      {"-.", 0, 0, "0", {}},
      {"1x.0.1", 2, -1, "0101", {error_at(802, extra_point), error_at(811, illegal)}},
      {" 1 ", 1, 0, "01", {error_at(811, illegal), error_at(811, illegal), warning_at(817, no_point)}},
      {"-" + std::string(69, '0') + "1.1", 70, -1, std::string(70, '1') + "01", {}},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const sfixed_t r = to_sfixed(c.text);
    EXPECT_EQ(reports_without_time(testing::internal::GetCapturedStderr()), c.reports) << '"' << c.text << '"';
    EXPECT_TRUE(r.descending()) << c.text;
    EXPECT_EQ(r.left(), c.left) << c.text;
    EXPECT_EQ(r.right(), c.right) << c.text;
    EXPECT_EQ(r.image(), c.bits) << c.text;
  }
}

TEST(ExtParseDeathTest, EmptySignedTextStops) {
  EXPECT_EXIT(to_sfixed(std::string_view()), testing::ExitedWithCode(1), stop_at(793));
}

// ---- printers --------------------------------------------------------------------------------

TEST(ExtPrint, UnsignedDigitsAroundThePoint) {
  const struct {
    ufixed_t value;
    std::string text;
  } cases[] = {
      {U("1011", 2), "101.1"},
      {U("0101", 3), "0101."},  // integer digits are not trimmed
      {U("101", -1), ".101"},
      {ufixed_t(-1, direction::downto, 0), "."},
      {ufixed_t(-3, direction::downto, 0), "."},
      {U("U1X1", 2), "010.1"},  // only '1' prints as '1'
      {U("HLZW-", 0), "0.0000"},
      // Elements are taken by index: an ascending value prints as the descending one.
      {ufixed_t(logic_array::from_string("1101", -1, direction::to)), "101.1"},
      {U(std::string(66, '1'), 65), std::string(66, '1') + "."},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(c.value), c.text) << c.value.image();
}

TEST(ExtPrint, SignedSignAndMagnitude) {
  const struct {
    sfixed_t value;
    std::string text;
  } cases[] = {
      {S("0101", 2), "10.1"},
      {S("1011", 2), "-10.1"},
      {S("0110", 0), ".110"},
      {S("1010", 0), "-.110"},
      {S("0101", 3), "101."},
      {S("0", 0), "."},
      {S("H011", 2), "10.1"},  // 'H' counts in the magnitude; only '1' prints the '-'
      {S("1L11", 2), "-10.1"},
      // Undefined elements make the magnitude all 'X': digits all '0'.
      {S("0U11", 2), "00.0"},
      {S("1U11", 2), "-00.0"},
      // The most negative code keeps the text of the steps: '-', zeros and the point.
      {S("100", 2), "-00."},
      {S("1", 0), "-."},
      {S("1000000000000001", 0), "-.111111111111111"},
      {S("0" + std::string(69, '1') + "0", 69), std::string(69, '1') + ".0"},
      {S("1" + std::string(69, '0') + "1", 69), "-" + std::string(69, '1') + ".1"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(to_string(c.value), c.text) << c.value.image();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.value.image();
  }
}

TEST(ExtPrint, SignedFormatBelowThePointReportsAndGoesOn) {
  const std::vector<std::string> report = {error_at(957, "Illegal signed fix point number")};
  const struct {
    sfixed_t value;
    std::string text;
  } cases[] = {
      {S("010", -1), "010"},   // no point: the sign column is dropped
      {S("110", -1), "-.01"},  // -0.25
      {S("100", -1), "-.10"},  // abs leaves the most negative code as it is
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(to_string(c.value), c.text) << c.value.image();
    EXPECT_EQ(reports_without_time(testing::internal::GetCapturedStderr()), report) << c.value.image();
  }
}

TEST(ExtPrint, LogicVectorPutsElementIAtPositionIPlusOne) {
  const struct {
    std_logic_vector value;
    std::string text;
  } cases[] = {
      {std_logic_vector(elements("1010", 3)), "1010"},
      {std_logic_vector(logic_array::from_string("1010", 0, direction::to)), "0101"},
      {std_logic_vector(elements("0000", 7)), "0000"},
      {std_logic_vector(elements("0UXH", 7)), "0000"},  // no '1': nothing is placed, no stop
      {std_logic_vector(elements("U1H0", 3)), "0100"},
      {std_logic_vector(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(c.value), c.text) << c.value.image();
}

TEST(ExtPrintDeathTest, UnprintableValuesStop) {
  EXPECT_EXIT(to_string(U("111", 3)), testing::ExitedWithCode(1), stop_at(928));
  EXPECT_EXIT(to_string(ufixed_t()), testing::ExitedWithCode(1), stop_at(928));
  EXPECT_EXIT(to_string(U("111", -2)), testing::ExitedWithCode(1), stop_at(938));
  EXPECT_EXIT(to_string(sfixed_t()), testing::ExitedWithCode(1), stop_at(964));
  EXPECT_EXIT(to_string(S("111", 3)), testing::ExitedWithCode(1), stop_at(974));
  EXPECT_EXIT(to_string(std_logic_vector(elements("1000", 7))), testing::ExitedWithCode(1), stop_at(1002));
  // After the report of the format below the point.
  EXPECT_EXIT(to_string(S("101", -1)), testing::ExitedWithCode(1), "Illegal signed fix point number\n.*" + stop_at(985));
  EXPECT_EXIT(to_string(S("010", -2)), testing::ExitedWithCode(1), "Illegal signed fix point number\n.*" + stop_at(984));
  EXPECT_EXIT(to_string(sfixed_t(-1, direction::downto, 0)), testing::ExitedWithCode(1),
              "Illegal signed fix point number\n.*" + stop_at(964));
}

// ---- value reports ---------------------------------------------------------------------------

TEST(ExtPrintInfo, WritesTheLinesOfEachForm) {
  testing::internal::CaptureStdout();
  print_info(U("1011", 2), "x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "x'length     = 4\n"
            "x'high(left) = 2(2)\n"
            "x'low(right) = -1(-1)\n"
            "x'value      = B101.1\n"
            "x'value      = 5.5e0\n"
            "\n");
  testing::internal::CaptureStdout();
  print_info(S("1011", 2), "y");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "y'length     = 4\n"
            "y'high(left) = 2(2)\n"
            "y'low(right) = -1(-1)\n"
            "y'value      = B-10.1\n"
            "y'value      = -2.5e0\n"
            "\n");
  testing::internal::CaptureStdout();
  print_info(std_logic_vector(logic_array::to(0, 7)), "v");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "v'length     = 8\n"
            "v'high(left) = 7(0)\n"
            "v'low(right) = 0(7)\n"
            "\n");
  testing::internal::CaptureStdout();
  print_info(U("011", -1), "a b");
  print_info(U("0000001", 6), "");
  print_info(S("0", 0), "zero");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "a b'length     = 3\n"
            "a b'high(left) = -1(-1)\n"
            "a b'low(right) = -3(-3)\n"
            "a b'value      = B.011\n"
            "a b'value      = 3.75e-1\n"
            "\n"
            "'length     = 7\n"
            "'high(left) = 6(6)\n"
            "'low(right) = 0(0)\n"
            "'value      = B0000001.\n"
            "'value      = 1.0e0\n"
            "\n"
            "zero'length     = 1\n"
            "zero'high(left) = 0(0)\n"
            "zero'low(right) = 0(0)\n"
            "zero'value      = B.\n"
            "zero'value      = 0.0e0\n"
            "\n");
}

TEST(ExtPrintInfoDeathTest, LinesAlreadyWrittenStayWhenThePrinterStops) {
  // Standard output goes to standard error here, so the regex sees both, in order.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        print_info(S("101", -1), "z");
      },
      testing::ExitedWithCode(1),
      "z'length     = 3\nz'high\\(left\\) = -1\\(-1\\)\nz'low\\(right\\) = -3\\(-3\\)\n"
      ".*Illegal signed fix point number\n.*" +
          stop_at(985));
}

// ---- fuzz ------------------------------------------------------------------------------------

namespace {

// The digits of a text and where the rightmost point puts the binary point: the text that
// to_string gives back for a parsed value.
std::string digits_with_point(const std::string& text) {
  std::string digits;
  std::size_t fraction = 0;
  bool point = false;
  for (auto c = text.rbegin(); c != text.rend(); ++c) {
    if (*c == '0' || *c == '1') digits.insert(digits.begin(), *c);
    if (*c == '.' && !point) {
      fraction = digits.size();
      point = true;
    }
  }
  return digits.substr(0, digits.size() - fraction) + "." + digits.substr(digits.size() - fraction);
}

}  // namespace

TEST(ExtTextFuzz, ParsersSurviveAnyTextAndPrintTheirDigitsBack) {
  std::mt19937 rng(2024);
  const char favoured[] = "0101..+-_ x";
  for (int k = 0; k < 20000; ++k) {
    std::string text(rng() % 81, ' ');
    for (char& c : text) c = rng() % 3 ? favoured[rng() % (sizeof favoured - 1)] : static_cast<char>(rng() % 256);
    const std::string expected = digits_with_point(text);
    const bool zero = expected.find('1') == std::string::npos;
    testing::internal::CaptureStderr();
    const ufixed_t u = to_ufixed(text);
    const std::string u_text = to_string(u);
    std::string s_text;
    if (!text.empty()) s_text = to_string(to_sfixed(text));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(u_text, expected) << '"' << text << '"';
    if (text.empty()) continue;
    const bool negative = text.front() == '-' && !zero;
    ASSERT_EQ(s_text, (negative ? "-" : "") + expected) << '"' << text << '"';
  }
}

TEST(ExtTextFuzz, PrintersSurviveAnyValueAndBinaryTextParsesBack) {
  std::mt19937 rng(77);
  for (int k = 0; k < 20000; ++k) {
    const int length = 1 + static_cast<int>(rng() % 90);
    const int low = -static_cast<int>(rng() % (length + 1));  // the value holds index 0 or -1
    const bool binary = k % 2 == 0;
    logic_array v(low + length - 1, direction::downto, low);
    for (int i = 0; i < length; ++i)
      v.set_at(i, binary ? (rng() % 2 ? std_ulogic::one : std_ulogic::zero) : static_cast<std_ulogic>(rng() % 9));
    const ufixed_t u(v);
    const sfixed_t s(v);
    const std::string u_text = to_string(u);
    ASSERT_EQ(u_text.size(), static_cast<std::size_t>(length + 1)) << v.image();
    std::string s_text;
    if (v.high() >= 0) {
      s_text = to_string(s);
      const bool minus = v.get(v.high()) == std_ulogic::one;
      ASSERT_EQ(s_text.size(), static_cast<std::size_t>(length + (minus ? 1 : 0))) << v.image();
    }
    const std::string slv_text = to_string(std_logic_vector(v.with_bounds(length - 1, direction::downto)));
    ASSERT_EQ(slv_text.size(), static_cast<std::size_t>(length));
    if (!binary) continue;
    // Binary values come back from their own text: same format, same elements.
    testing::internal::CaptureStderr();
    const ufixed_t u_back = to_ufixed(u_text);
    ASSERT_EQ(testing::internal::GetCapturedStderr(), "") << u_text;
    ASSERT_TRUE(u_back.same_bounds(u) && u_back.same_elements(u)) << u_text << " from " << u.image();
    const bool most_negative = v.get(v.high()) == std_ulogic::one && cmsb(v.slice(v.high() - 1, v.low())) < v.low();
    if (v.high() < 0 || most_negative || length == 1) continue;
    const sfixed_t s_back = to_sfixed(s_text);
    ASSERT_TRUE(s_back.same_bounds(s) && s_back.same_elements(s)) << s_text << " from " << s.image();
  }
}
