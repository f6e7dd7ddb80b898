// The format engine: fprint's records and line, repeat groups and the two warnings.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fmt_test_support.hpp"
#include "pck_fmt/pck_fmt.hpp"

using namespace fmt_test;
using namespace pck_fmt;

namespace {

using records = std::vector<std::string>;

struct print_case {
  std::string initial_line;
  std::string format;
  std::vector<std::string> args;
  records written;
  std::string left_in_line;
};

void expect_prints(const std::vector<print_case>& cases) {
  for (const auto& c : cases) {
    const printed p = print_list(c.initial_line, c.format, c.args);
    EXPECT_EQ(p.records, c.written) << "format: " << c.format;
    EXPECT_EQ(p.line, c.left_in_line) << "format: " << c.format;
  }
}

// The three records of "Format specifier beyond last argument" for a format, caret at p.
records beyond_last(const std::string& format, int p) {
  return {"** Warning: FMT_PrintLastValue: Format specifier beyond last argument",
          "**  in format string: \"" + format + "\"",
          "**" + blanks(21) + std::string(static_cast<std::size_t>(p - 1), '-') + "^"};
}

// The three records of "Unexpected format specifier" for c in a format, caret at p.
records unexpected(char c, const std::string& format, int p) {
  return {std::string("** Warning: FMT_PrintArg: Unexpected format specifier '") + c + "'",
          "**   in format string: \"" + format + "\"",
          "**" + blanks(22) + std::string(static_cast<std::size_t>(p - 1), '-') + "^"};
}

records join(std::initializer_list<records> parts) {
  records all;
  for (const auto& r : parts) all.insert(all.end(), r.begin(), r.end());
  return all;
}

const std::string assuming_q = "**   Assuming 'q' to proceed: ";

}  // namespace

TEST(Fprint, WorkedExamples) {
  expect_prints({
      {"", R"(x=%d\n)", {fo(42)}, {"x=42"}, ""},
      {"", "%-5r]", {fo(-3)}, {}, "-3   ]"},
      {"", R"(%5s]%-5s]\n)", {"ab", "cd"}, {"   ab]cd   ]"}, ""},
      {"", R"(%05d]\n%5-d]\n)", {fo(42), fo(42)}, {"   42]", "42   ]"}, ""},
      {"", R"(%d %d\n)", {fo(1), fo(2), fo(3)}, {"1 2"}, ""},
      {"", R"(%3{ab}\n)", {}, {"ababab"}, ""},
      {"", R"(%2{%d,}\n)", {fo(1), fo(2)}, {"1,2,"}, ""},
      {"", R"(%2{x\n})", {}, {"x", "x"}, ""},
      {"", R"(%d\%\n)", {fo(50)}, {"50%"}, ""},
      {"", R"(a\tb\\c)", {}, {}, R"(atb\c)"},
      {"", R"(no args\nrest)", {}, {"no args"}, "rest"},
      {"", "x%", {fo(1)}, {}, "x"},
      {"", "", {fo(1)}, {}, ""},
      {"", R"(a=%d b=%d\n)", {fo(1)}, join({{"a=1 b="}, beyond_last(R"(a=%d b=%d\n)", 8)}), ""},
      {"abc", "%d", {}, join({{"abc"}, beyond_last("%d", 1)}), ""},
      {"", R"(%s-%s-%s\n)", {"a", "\\", "c"}, join({{"a-"}, beyond_last(R"(%s-%s-%s\n)", 4)}), ""},
      {"",
       R"(v=%x\n)",
       {fo(7)},
       join({{"v="}, unexpected('x', R"(v=%x\n)", 4), {assuming_q + "I:" + blanks(10) + "7"}}),
       ""},
      {"", R"(%%\n)", {fo(5)}, join({{""}, unexpected('%', R"(%%\n)", 2), {assuming_q + "I:" + blanks(10) + "5"}}), ""},
  });
}

TEST(Fprint, LiteralTextAndEscapes) {
  expect_prints({
      {"", "", {}, {}, ""},
      {"", "plain text, no specifier", {fo(1), "x"}, {}, "plain text, no specifier"},
      {"keep ", "going", {}, {}, "keep going"},
      {"", R"(\%)", {}, {}, "%"},
      {"", R"(ab\)", {}, {}, "ab"},  // a backslash at the very end prints nothing
      {"", R"(\{\}\\)", {}, {}, R"({}\)"},
      {"", R"(\n\n)", {}, {"", ""}, ""},
      {"", R"(%s\n)", {R"(50%\n)"}, {R"(50%\n)"}, ""},  // argument text is never interpreted
  });
}

TEST(Fprint, FlagsAndWidths) {
  expect_prints({
      {"", "%-s|%s|%0s|%1s|%-4s|%4s", {"ab", "ab", "ab", "ab", "ab", "ab"}, {}, "ab|ab|ab|ab|ab  |  ab"},
      {"", "%-5d|%5-d|%-5-d|%0005d", {fo(7), fo(7), fo(7), fo(7)}, {}, "7    |7    |7    |    7"},
      {"", "%q|%3q", {fo(true), "x"}, {}, "L:T|  x"},
      {"", "%-", {"a"}, {}, ""},  // cut off before the specifier letter
      {"", "%12", {"a"}, {}, ""},
  });
}

TEST(Fprint, PercentPercentIsNoEscape) {
  expect_prints({
      {"", "%%", {"a"}, join({{""}, unexpected('%', "%%", 2)}), assuming_q + "a"},
      {"", "%%", {}, join({{""}, beyond_last("%%", 1)}), ""},
  });
}

TEST(Fprint, UnexpectedSpecifiersArePrintedAsTheArgument) {
  // Upper case letters, a blank, '{' and '\' are no specifiers; the width still applies.
  for (const char c : std::string("DSRBx {\\.")) {
    const std::string format = std::string("%4") + c + ".";
    expect_prints({{"", format, {"ab"}, join({{""}, unexpected(c, format, 3)}), assuming_q + "  ab."}});
  }
}

TEST(Fprint, AllThirtyTwoArgumentsAreUsed) {
  std::vector<std::string> args;
  std::string format;
  std::string expected;
  for (int k = 1; k <= 32; ++k) {
    args.push_back(fo(k));
    format += "%d,";
    expected += std::to_string(k) + ",";
  }
  expect_prints({{"", format, args, {}, expected}});
  // A thirty-third specifier has no argument left.
  const std::string longer = format + "%d";
  expect_prints({{"", longer, args, join({{expected}, beyond_last(longer, 97)}), ""}});
  // Slots beyond the thirty-second are never looked at.
  args.push_back(fo(33));
  expect_prints({{"", format + "%d", args, join({{expected}, beyond_last(longer, 97)}), ""}});
}

TEST(Fprint, TheVariadicFormTakesUpToThirtyTwoArguments) {
  captured_file out;
  textio::line l;
  const std::string a = fo(1);
  fprint(out.file(), l, "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", a, a, a, a, a, a, a, a, a,
         a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a);
  EXPECT_EQ(l, std::string(32, '1'));
  fprint(out.file(), l, R"(\n%s %s\n)", "text", std::string("string"));
  EXPECT_EQ(out.records(), (records{std::string(32, '1'), "text string"}));
}

TEST(Fprint, WarningsBeginWithTheLineAsItStood) {
  // With an empty line the first record of a warning is empty.
  expect_prints({
      {"", "%d", {}, join({{""}, beyond_last("%d", 1)}), ""},
      {"pending", "%Q", {"z"}, join({{"pending"}, unexpected('Q', "%Q", 2)}), assuming_q + "z"},
      // After the unexpected-specifier warning the rest of the format continues on the line.
      {"",
       R"(%Y tail\nnext)",
       {"v"},
       join({{""}, unexpected('Y', R"(%Y tail\nnext)", 2), {assuming_q + "v tail"}}),
       "next"},
  });
}

TEST(Fprint, WarningsPointIntoTheExpandedFormat) {
  expect_prints({
      {"", "%2{ab}%d", {}, join({{"abab"}, beyond_last("abab%d", 5)}), ""},
      // A group with count 0 stays as text: its '{' is then a specifier.
      {"", "%0{x}", {"a"}, join({{""}, unexpected('{', "%0{x}", 3)}), assuming_q + "ax}"},
      {"", "%0{x}", {}, join({{""}, beyond_last("%0{x}", 1)}), ""},
      // An unclosed group stays as text, and so does every later one.
      {"", "%2{x}%2{y", {"a"}, join({{"xx"}, unexpected('{', "xx%2{y", 5)}), assuming_q + " ay"},
  });
}

TEST(FormatExpand, RepeatGroups) {
  struct expansion {
    std::string format;
    std::string expanded;
  };
  const std::vector<expansion> cases = {
      {"%3{ab}", "ababab"},
      {"%03{x}", "xxx"},
      {"%1{x}", "x"},
      {"%12{-}", std::string(12, '-')},
      {"%0{x}", "%0{x}"},
      {"%00{x}", "%00{x}"},
      {"%{x}", "%{x}"},
      {"%-3{x}", "%-3{x}"},
      {"%0{x}%2{y}", "%0{x}yy"},  // the scan goes on after a count of 0
      {"%2{a%3{b}}", "abbbabbb"},
      {"%2{a}%3{b}", "aabbb"},
      {"%2{%d }", "%d %d "},
      {"%%2{x}", "%%2{x}"},
      {"%d%2{x}", "%dxx"},
      {"%2{x}%2{y", "xx%2{y"},
      {"%2{x", "%2{x"},
      {"%2", "%2"},
      {"%", "%"},
      {"%2{}", ""},
      {"%5{}x", "x"},
      {"%2{%2{%2{x}}}", "xxxxxxxx"},
      {"%2{{a}}", "{a}{a}"},  // braces in the text nest
      {R"(\%2{x})", R"(\%2{x})"},
      {R"(%2{a\}})", R"(a\}a\})"},  // an escaped brace does not close the group
      {R"(%2{a\{})", R"(a\{a\{)"},
      {R"(%2{x}\)", "xx\\"},
      // Copies are scanned again together with what follows them.
      {"%1{%}3{y}", "yyy"},
      {"%2{%}1{z}", "%%1{z}"},  // "%%" passes over the count's place
      {"%3{%1}{q}", "%1%1q"},
  };
  for (const auto& c : cases) {
    textio::line expanded = "kept:";
    fmt_formatexpand(expanded, c.format, 1);
    EXPECT_EQ(expanded, "kept:" + c.expanded) << c.format;
  }
}

namespace {

// The repeat-group scan done the direct way: rebuild the whole format around each group
// found and rescan it from the group's start. Empty when the result would grow past limit.
std::string expand_by_rescanning(std::string f, std::size_t limit) {
  std::size_t start = 0;
  for (;;) {
    std::size_t p = start;
    bool expanded = false;
    while (p < f.size() && !expanded) {
      if (f[p] == '\\') {
        p += 2;
        continue;
      }
      if (f[p] != '%') {
        ++p;
        continue;
      }
      const std::size_t group_start = p++;
      std::size_t count = 0;
      for (; p < f.size() && f[p] >= '0' && f[p] <= '9'; ++p) count = count * 10 + (f[p] - '0');
      if (p >= f.size()) return f;
      if (f[p] != '{') {
        ++p;
        continue;
      }
      const std::size_t text_start = ++p;
      if (count == 0) continue;
      int depth = 1;
      while (p < f.size()) {
        if (f[p] == '}' && --depth == 0) break;
        if (f[p] == '{') ++depth;
        p += f[p] == '\\' ? 2 : 1;
      }
      if (p >= f.size()) return f;
      const std::string text = f.substr(text_start, p - text_start);
      std::string rebuilt = f.substr(0, group_start);
      for (std::size_t k = 0; k < count; ++k) rebuilt += text;
      rebuilt += f.substr(p + 1);
      if (rebuilt.size() > limit) return {};
      f = std::move(rebuilt);
      start = group_start;
      expanded = true;
    }
    if (!expanded) return f;
  }
}

}  // namespace

TEST(FormatExpand, MatchesTheDirectRescanOverRandomFormats) {
  // Small alphabets make groups, nesting, escapes and groups formed across copies common.
  std::mt19937 rng(7u);
  const std::string alphabet = "%%%\\{{}}}0123ab";
  for (int k = 0; k < 20000; ++k) {
    std::string format;
    const int length = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int n = 0; n < length; ++n)
      format += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    const std::string expected = expand_by_rescanning(format, 100000);
    if (expected.empty() && !format.empty()) continue;  // grows too far for the direct way
    textio::line expanded;
    fmt_formatexpand(expanded, format, 1);
    ASSERT_EQ(expanded, expected) << "format: " << format;
  }
}

TEST(FormatExpand, TheScanStartsAtTheStartPosition) {
  textio::line expanded;
  fmt_formatexpand(expanded, "%2{x}%2{y}", 6);
  EXPECT_EQ(expanded, "%2{x}yy");
}

TEST(FormatExpand, LargeCountsCostTheirOutputOnly) {
  textio::line expanded;
  fmt_formatexpand(expanded, "%10000{%2{ab}}|", 1);
  ASSERT_EQ(expanded.size(), 40001u);
  EXPECT_EQ(expanded.substr(0, 8), "abababab");
  EXPECT_EQ(expanded.back(), '|');
  const printed p = print(R"(%100000{.}\n)");
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_EQ(p.records[0], std::string(100000, '.'));
  // An empty text repeated any number of times is nothing.
  EXPECT_EQ(print("%2000000000{}x").line, "x");
}

TEST(Fprint, EosAndPositions) {
  EXPECT_TRUE(fmt_eos("", 1));
  EXPECT_FALSE(fmt_eos("ab", 2));
  EXPECT_TRUE(fmt_eos("ab", 3));
  // Each argument pass prints the literal text up to its '%' and leaves the position just
  // after its specifier letter; the final pass prints the rest.
  captured_file out;
  textio::line l;
  int position = 1;
  const std::string format = "ab%3sd%s|";
  fmt_printarg(l, position, out.file(), format, "x");
  EXPECT_EQ(l, "ab  x");
  EXPECT_EQ(position, 6);
  fmt_printarg(l, position, out.file(), format, "y");
  EXPECT_EQ(l, "ab  xdy");
  EXPECT_EQ(position, 9);
  fmt_printvalue(l, position, out.file(), format, true);
  EXPECT_EQ(l, "ab  xdy|");
  EXPECT_TRUE(fmt_eos(format, position));
  EXPECT_TRUE(out.records().empty());
}

// Only a position past the last character is the end: none before the first one is.
TEST(Fprint, EosOnlyPastTheLastCharacter) {
  struct eos_case {
    std::string format;
    int position;
    bool eos;
  };
  const eos_case cases[] = {
      {"%d", 0, false}, {"%d", -3, false}, {"%d", std::numeric_limits<int>::min(), false},
      {"%d", 1, false}, {"%d", 2, false},  {"%d", 3, true},
      {"", 0, false},   {"", 1, true},     {"%d", std::numeric_limits<int>::max(), true},
  };
  for (const eos_case& c : cases)
    EXPECT_EQ(fmt_eos(c.format, c.position), c.eos) << '"' << c.format << "\" at " << c.position;
}

// A pass asked to start before the format's first character stops the run rather than read
// outside the format.
TEST(FprintDeathTest, PassesRefusePositionsBeforeTheFormat) {
  const auto pass = [](int start, bool argument_pass) {
    captured_file out;
    textio::line l;
    int position = start;
    if (argument_pass) fmt_printarg(l, position, out.file(), "ab%d", fo(1));
    else fmt_printvalue(l, position, out.file(), "ab%d", true);
  };
  for (const bool argument_pass : {false, true}) {
    EXPECT_EXIT(pass(0, argument_pass), ::testing::ExitedWithCode(1),
                "fprint: position 0 before the start of the format");
    EXPECT_EXIT(pass(-3, argument_pass), ::testing::ExitedWithCode(1),
                "fprint: position -3 before the start of the format");
  }
}

TEST(FprintDeathTest, OversizedExpansionsAndFieldsAreClearFatalErrors) {
  const std::string too_long = "fprint: expanded format longer than 16777216 characters";
  EXPECT_EXIT(print("%2000000000{x}"), ::testing::ExitedWithCode(1), too_long);
  EXPECT_EXIT(print("%99999999999999999999999{ab}"), ::testing::ExitedWithCode(1), too_long);
  EXPECT_EXIT(print("%5000{%5000{x}}"), ::testing::ExitedWithCode(1), too_long);
  EXPECT_EXIT(print(std::string(fmt_max_expanded_length + 1, 'a')), ::testing::ExitedWithCode(1), too_long);
  EXPECT_EXIT(print("%9999999999s", "a"), ::testing::ExitedWithCode(1), "fprint: field width greater than 16777216");
}
