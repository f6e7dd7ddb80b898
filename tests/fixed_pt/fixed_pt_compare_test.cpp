// The relational operators of fixed_pt: value comparison across formats and types.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixed_pt/fixed_pt.hpp"
#include "fixed_pt_test_support.hpp"

using namespace fixed_pt;

namespace {

// An operand of either type, given by its elements from the high index down.
struct operand {
  bool is_signed;
  logic_array value;
};
operand u(const char* bits, int high) { return {false, logic_array::from_string(bits, high, direction::downto)}; }
operand s(const char* bits, int high) { return {true, logic_array::from_string(bits, high, direction::downto)}; }
operand u_range(int left, direction dir, int right) { return {false, logic_array(left, dir, right, std_ulogic::zero)}; }
operand s_range(int left, direction dir, int right) { return {true, logic_array(left, dir, right, std_ulogic::zero)}; }

std::string name_of(const operand& o) {
  return std::string(o.is_signed ? "sfixed " : "ufixed ") + std::to_string(o.value.left()) +
         (o.value.descending() ? " downto " : " to ") + std::to_string(o.value.right()) + " " + o.value.image();
}

enum class op { eq, ne, lt, le, gt, ge };
constexpr op all_ops[] = {op::eq, op::ne, op::lt, op::le, op::gt, op::ge};
// The base operator whose warning each of the six gives.
const char* base_name(op o) {
  switch (o) {
    case op::eq:
    case op::ne: return "=";
    case op::lt:
    case op::ge: return "<";
    case op::gt:
    case op::le: return ">";
  }
  return "";
}

template <class L, class R>
bool apply(op o, const L& l, const R& r) {
  switch (o) {
    case op::eq: return l == r;
    case op::ne: return l != r;
    case op::lt: return l < r;
    case op::le: return l <= r;
    case op::gt: return l > r;
    case op::ge: return l >= r;
  }
  return false;
}

bool apply(op o, const operand& l, const operand& r) {
  if (!l.is_signed && !r.is_signed) return apply(o, ufixed_t(l.value), ufixed_t(r.value));
  if (l.is_signed && r.is_signed) return apply(o, sfixed_t(l.value), sfixed_t(r.value));
  if (!l.is_signed) return apply(o, ufixed_t(l.value), sfixed_t(r.value));
  return apply(o, sfixed_t(l.value), ufixed_t(r.value));
}

// The expected result of each operator from = < > alone: the other three are their negations.
bool expected(op o, bool eq, bool lt, bool gt) {
  switch (o) {
    case op::eq: return eq;
    case op::ne: return !eq;
    case op::lt: return lt;
    case op::le: return !gt;
    case op::gt: return gt;
    case op::ge: return !lt;
  }
  return false;
}

using fixed_pt_test::reports_without_time;

// The message of a report line (the text after "): ").
std::string message_of(const std::string& report) {
  const auto k = report.find("): ");
  return k == std::string::npos ? report : report.substr(k + 3);
}

// Evaluates o and returns its result and the reports it gave.
bool apply_capturing(op o, const operand& l, const operand& r, std::vector<std::string>& reports) {
  testing::internal::CaptureStderr();
  const bool result = apply(o, l, r);
  reports = reports_without_time(testing::internal::GetCapturedStderr());
  return result;
}

const std::string u_dual_point =
    "fixed_pt_body:93:16:(assertion error): U: reshape: Bad dual point (Upper bound < (-1))";
const std::string s_dual_point =
    "fixed_pt_body:205:16:(assertion error): Reshape(S): Bad dual point (Upper bound < (0))";

std::string stop_at(int line) {
  // The whole line, so that line 45 does not match 455.
  return "tb_fir_parallel:error: bound check failure at \\.\\./\\.\\./\\.\\./lib/src/fixed_pt/fixed_pt_body:" +
         std::to_string(line) + "\n";
}

}  // namespace

struct compare_case {
  operand l, r;
  bool eq, lt, gt;
};

TEST(ExtCompare, ValuesNotCodesAcrossFormatsAndTypes) {
  const compare_case cases[] = {
      // 1.5 against 1.
      {u("011", 1), u("0001", 3), false, false, true},
      // Equal values in different formats.
      {u("1000", 0), u("0001", 3), true, false, false},
      {s("11", 0), s("1111", 2), true, false, false},
      {u("1", -2), u("01", -1), true, false, false},
      // Sign extension, not zero extension: -1.0 against 1 and against -1.
      {s("1000", 0), s("0001", 3), false, true, false},
      {s("1000", 0), s("1111", 3), true, false, false},
      {s("1000", 0), s("1110", 3), false, false, true},
      // Mixed pairs: the unsigned operand is never negative (15 against -1.0; -0.75 against 0.75).
      {u("1111", 3), s("1000", 0), false, false, true},
      {s("1101", 1), u("011", 0), false, true, false},
      {s("1000", 0), u("1111", 3), false, true, false},
      {u("011", 0), s("1101", 1), false, false, true},
      {u("11", 0), s("0110", 1), true, false, false},
      {s("0110", 1), u("11", 0), true, false, false},
      // Formats that do not overlap.
      {u("1", 7), u("1", -7), false, false, true},
      {s("10", 1), s("01", 6), false, true, false},
      // 'L' and 'H' count as '0' and '1'.
      {u("1H", 0), u("11", 0), true, false, false},
      {s("HL", 0), s("10", 0), true, false, false},
      {s("L1", 1), u("1", 0), true, false, false},
      // A null unsigned operand widens to zero.
      {u_range(0, direction::downto, 1), u("0000", 3), true, false, false},
      {u_range(0, direction::downto, 1), u("0010", 3), false, true, false},
      // A null unsigned (h downto h+1) becomes a one-element zero in a mixed pair.
      {u_range(3, direction::downto, 4), s("0000", 3), true, false, false},
      {s("1111", 3), u_range(3, direction::downto, 4), false, true, false},
  };
  for (const auto& c : cases) {
    for (op o : all_ops) {
      std::vector<std::string> reports;
      EXPECT_EQ(apply_capturing(o, c.l, c.r, reports), expected(o, c.eq, c.lt, c.gt))
          << name_of(c.l) << " " << base_name(o) << " " << name_of(c.r) << " (op " << static_cast<int>(o) << ")";
      EXPECT_TRUE(reports.empty()) << name_of(c.l) << " vs " << name_of(c.r);
    }
  }
}

TEST(ExtCompare, MetavaluesWarnOnceAndNegationsGiveTrue) {
  const struct {
    operand l, r;
  } cases[] = {
      {u("1X10", 0), u("0001", 3)}, {u("0001", 3), u("U", 0)}, {s("0Z", 0), s("01", 0)},
      {s("1000", 0), u("10W", 0)},  {u("-", 0), s("0", 0)},    {s("U0", 0), s("1", 9)},
  };
  for (const auto& c : cases) {
    for (op o : all_ops) {
      std::vector<std::string> reports;
      EXPECT_EQ(apply_capturing(o, c.l, c.r, reports), o == op::ne || o == op::le || o == op::ge)
          << name_of(c.l) << " vs " << name_of(c.r);
      ASSERT_EQ(reports.size(), 1u) << name_of(c.l) << " vs " << name_of(c.r);
      EXPECT_EQ(message_of(reports[0]),
                std::string("NUMERIC_STD.\"") + base_name(o) + "\": metavalue detected, returning FALSE");
      EXPECT_NE(reports[0].find("(assertion warning)"), std::string::npos) << reports[0];
    }
  }
}

TEST(ExtCompare, FormatsBelowThePointReportForEachOperandFirst) {
  const struct {
    operand l, r;
    bool eq, lt, gt;
    std::string report;
  } cases[] = {
      {u("0110", -2), u("1100", -3), true, false, false, u_dual_point},
      {s("010", -1), s("100", -2), false, false, true, s_dual_point},
      // The unsigned operand of a mixed pair counts one index higher: (-2 downto -4) becomes
      // (-1 downto -4).
      {u("011", -2), s("0011", -1), true, false, false, s_dual_point},
      {s("1101", -1), u("011", -2), false, true, false, s_dual_point},
  };
  for (const auto& c : cases) {
    for (op o : all_ops) {
      std::vector<std::string> reports;
      EXPECT_EQ(apply_capturing(o, c.l, c.r, reports), expected(o, c.eq, c.lt, c.gt))
          << name_of(c.l) << " vs " << name_of(c.r);
      EXPECT_EQ(reports, (std::vector<std::string>{c.report, c.report})) << name_of(c.l) << " vs " << name_of(c.r);
    }
  }
  // With a metavalue as well: both requantisation reports, then the comparison's warning.
  std::vector<std::string> reports;
  EXPECT_FALSE(apply_capturing(op::lt, u("1X0", -2), u("100", -2), reports));
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], u_dual_point);
  EXPECT_EQ(reports[1], u_dual_point);
  EXPECT_EQ(message_of(reports[2]), "NUMERIC_STD.\"<\": metavalue detected, returning FALSE");
}

TEST(ExtCompare, TwoEmptyUnsignedOperandsGiveTheNullWarning) {
  for (op o : all_ops) {
    std::vector<std::string> reports;
    EXPECT_EQ(apply_capturing(o, u_range(0, direction::downto, 1), u_range(0, direction::downto, 1), reports),
              o == op::ne || o == op::le || o == op::ge);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(message_of(reports[0]),
              std::string("NUMERIC_STD.\"") + base_name(o) + "\": null argument detected, returning FALSE");
  }
}

TEST(ExtCompareDeathTest, NullAndAscendingOperandsStop) {
  const struct {
    operand l, r;
    int line;
  } cases[] = {
      // Null operands: the signed requantisation has no sign element to read.
      {s_range(0, direction::downto, 1), s("0000", 3), 213},
      {s_range(0, direction::downto, 1), s_range(0, direction::downto, 1), 213},
      {s("0000", 3), s_range(0, direction::downto, 1), 213},
      // Two null unsigned operands with an empty common format: the one with the lower high.
      {u_range(0, direction::downto, 1), u_range(-1, direction::downto, 2), 102},
      // Ascending operands.
      {u_range(-3, direction::to, 0), u("0001", 3), 102},
      {s("0001", 3), s_range(-3, direction::to, 0), 215},
      {u_range(-3, direction::to, 0), s("0001", 3), 455},
      {s("0001", 3), u_range(-3, direction::to, 0), 455},
  };
  for (const auto& c : cases) {
    for (op o : {op::eq, op::lt, op::gt, op::ge}) {
      EXPECT_EXIT(apply(o, c.l, c.r), testing::ExitedWithCode(1), stop_at(c.line))
          << name_of(c.l) << " vs " << name_of(c.r);
    }
  }
}

// Its conversion gives a null unsigned operand (h downto h+1) one zero element at h+1; a
// shorter range has no room for the sign and stops there, before any requantisation.
TEST(ExtCompareDeathTest, ShortNullUnsignedOperandOfAMixedPairStopsInItsConversion) {
  for (op o : {op::eq, op::lt, op::gt, op::ge}) {
    EXPECT_EXIT(apply(o, u_range(3, direction::downto, 5), s("0000", 3)), testing::ExitedWithCode(1), stop_at(455));
    EXPECT_EXIT(apply(o, s("0000", 3), u_range(3, direction::downto, 5)), testing::ExitedWithCode(1), stop_at(455));
  }
}

// The packed path against the requantise-then-compare path, over random operands of every
// kind of element and format, including ones the packed path must hand over.
TEST(ExtCompare, FastPathMatchesTheGeneralPath) {
  std::mt19937 rng(9);
  const std_ulogic defined[] = {std_ulogic::zero, std_ulogic::one, std_ulogic::L, std_ulogic::H};
  auto random_value = [&](bool with_metavalues) {
    const int length = 1 + static_cast<int>(rng() % 40);
    const int low = static_cast<int>(rng() % 30) - 20;
    logic_array v(low + length - 1, direction::downto, low);
    for (int i = 0; i < length; ++i) {
      const bool meta = with_metavalues && rng() % 16 == 0;
      v.set_at(i, meta ? static_cast<std_ulogic>(rng() % 9) : (rng() % 4 ? defined[rng() % 2] : defined[rng() % 4]));
    }
    return v;
  };
  for (int k = 0; k < 4000; ++k) {
    const bool meta = k % 4 == 0;
    const logic_array a = random_value(meta), b = random_value(meta);
    const detail::relation rels[] = {detail::relation::eq, detail::relation::lt, detail::relation::gt};
    for (auto rel : rels) {
      for (bool is_signed : {false, true}) {
        testing::internal::CaptureStderr();
        bool fast;
        if (is_signed) {
          const sfixed_t l(a), r(b);
          fast = rel == detail::relation::eq ? l == r : rel == detail::relation::lt ? l < r : l > r;
        } else {
          const ufixed_t l(a), r(b);
          fast = rel == detail::relation::eq ? l == r : rel == detail::relation::lt ? l < r : l > r;
        }
        const std::string fast_err = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        const bool general = is_signed ? detail::compare_general(sfixed_t(a), sfixed_t(b), rel)
                                       : detail::compare_general(ufixed_t(a), ufixed_t(b), rel);
        const std::string general_err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(fast, general) << a.image() << " (low " << a.low() << ") vs " << b.image() << " (low " << b.low() << ")";
        ASSERT_EQ(reports_without_time(fast_err), reports_without_time(general_err)) << a.image() << " vs " << b.image();
      }
    }
  }
}
