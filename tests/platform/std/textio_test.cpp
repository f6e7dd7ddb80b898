/*
 * Checks the text output package from number images up to files. Writes append to a line held in
 * memory, and writeline then moves that line into a text_file and leaves it empty, so one line
 * variable can serve several records. The file tests read the result back through a separate
 * stream to see what has really reached the disk. Writing to a file that is not open ends the
 * process, so that case runs as a death test.
 */
#include "std/textio.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

using namespace textio;

TEST(TextioReal, ImageCutsTheExactDigitsToSixteen) {
  struct case_t {
    double value;
    const char* image;
  } cases[] = {
      {5.5, "5.5e0"},
      {0.375, "3.75e-1"},
      {100.0, "1.0e2"},
      {-2.5, "-2.5e0"},
      {0.0, "0.0e0"},
      {-0.0, "-0.0e0"},  // the sign of zero is kept (the most negative fixed-point code reads as -0.0)
      {1.0, "1.0e0"},
      {-32767.0 / 32768.0, "-9.99969482421875e-1"},
      {std::ldexp(1.0, -15), "3.0517578125e-5"},
      {0.1, "1.0e-1"},                // exact digits 1000000000000000055...: zeros dropped
      {0.3, "2.999999999999999e-1"},  // exact digits 2999999999999999888...: cut, not rounded
      {2.0 / 3.0, "6.666666666666666e-1"},
      {1e23, "9.999999999999999e22"},
      {0.1 + 0.2, "3.0e-1"},  // the 17th digit is not written
      {123456789012345678.0, "1.234567890123456e17"},
      {1e300, "1.0e300"},
      {std::numeric_limits<double>::max(), "1.797693134862315e308"},
      {std::numeric_limits<double>::denorm_min(), "4.940656458412465e-324"},
      {-1.5e-10, "-1.499999999999999e-10"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  // Both routes to the text are compared, the append to a line and real_image. Cutting shows in
  // 0.3, where rounding to sixteen digits would give 3.0e-1, and in the largest double, where it
  // would end in 316 instead of 315.
  for (const auto& c : cases) {
    line l;
    write(l, c.value);
    EXPECT_EQ(l, c.image) << c.image;
    EXPECT_EQ(real_image(c.value), c.image);
  }
}

TEST(TextioReal, DigitsGiveFixedNotationAndFieldsPad) {
  line l;
  // The last two arguments are field width and digits after the point. Width 0 adds no padding,
  // "2.500" is filled to 8 with three spaces on the right, and "-3.75e-1" has 8 characters, so
  // width 9 puts one space before it.
  write(l, 3.14159, side::right, 0, 2);
  write(l, ' ');
  write(l, 2.5, side::left, 8, 3);
  write(l, '|');
  write(l, -0.375, side::right, 9);
  EXPECT_EQ(l, "3.14 2.500   | -3.75e-1");
}

TEST(TextioWrite, JustificationPadsButNeverCuts) {
  // Lambdas without captures convert to plain function pointers, so each row can pick a different
  // write overload at compile time. The literal rows matter because a const char* converts to bool
  // more readily than to string_view. INT_MIN is included because its magnitude does not fit in an
  // int.
  struct case_t {
    void (*append)(line&);
    const char* expected;
  } cases[] = {
      {[](line& l) { write(l, std::string_view("ab"), side::right, 5); }, "   ab"},
      {[](line& l) { write(l, std::string_view("ab"), side::left, 5); }, "ab   "},
      {[](line& l) { write(l, "abcdef", side::right, 3); }, "abcdef"},
      {[](line& l) { write(l, "abc"); }, "abc"},  // a literal is text, not a boolean
      {[](line& l) { write(l, std::string("")); }, ""},
      {[](line& l) { write(l, 'x', side::left, 3); }, "x  "},
      {[](line& l) { write(l, 'x', side::right, -4); }, "x"},
      {[](line& l) { write(l, -42, side::right, 6); }, "   -42"},
      {[](line& l) { write(l, 7, side::left, 3); }, "7  "},
      {[](line& l) { write(l, INT_MIN); }, "-2147483648"},
      {[](line& l) { write(l, true); }, "true"},
      {[](line& l) { write(l, false, side::left, 7); }, "false  "},
  };
  for (const auto& c : cases) {
    line l = "";
    c.append(l);
    EXPECT_EQ(l, c.expected);
  }
  line l = "x=";
  write(l, 5);
  EXPECT_EQ(l, "x=5");  // write appends
}

std::string read_file(const std::string& path) {
  // Binary mode shows the stored bytes without newline translation. For an empty file the
  // insertion below sets failbit on s, but str() still returns the empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TextioFile, WritelineWritesEachLineAtOnceAndEmptiesIt) {
  const std::string path = testing::TempDir() + "textio_writeline.txt";
  text_file f;
  ASSERT_TRUE(f.open_write(path));
  line l = "first";
  writeline(f, l);
  EXPECT_EQ(l, "");
  EXPECT_EQ(read_file(path), "first\n");  // flushed before the file is closed
  // The previous call emptied l, so this writes just the newline seen as the blank record in the
  // final text.
  writeline(f, l);                        // an empty line is an empty record
  l = "third";
  writeline(f, l);
  f.close();
  EXPECT_EQ(read_file(path), "first\n\nthird\n");

  text_file again(path);  // opening by name truncates
  ASSERT_TRUE(again.is_open());
  again.close();
  EXPECT_EQ(read_file(path), "");
  // The same object is reopened after close. The file was truncated above, so the appended record
  // is its whole content.
  ASSERT_TRUE(again.open_append(path));
  l = "more";
  writeline(again, l);
  EXPECT_EQ(read_file(path), "more\n");
  std::remove(path.c_str());
}

TEST(TextioFile, OpeningAMissingFolderFails) {
  text_file f;
  // Opening does not create the folder, and the failed call must leave f closed.
  EXPECT_FALSE(f.open_write(testing::TempDir() + "no_such_folder/x.txt"));
  EXPECT_FALSE(f.is_open());
}

TEST(TextioFile, OutputIsTheStandardOutput) {
  // Capture has to start before the write, and GetCapturedStdout ends it.
  testing::internal::CaptureStdout();
  line l = "x'length     = 4";
  writeline(output(), l);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x'length     = 4\n");
}

TEST(TextioFileDeathTest, WritelineToAClosedFileIsFatal) {
  text_file f;
  line l = "lost";
  // The statement runs in a child process, so its exit does not end the test run. The anchors
  // require the message to be all that is written to standard error.
  EXPECT_EXIT(writeline(f, l), testing::ExitedWithCode(1), "^program:error: writeline: file not open\n$");
}

TEST(TextioPackage, InitSetsItsFlag) {
  // Only the state after the call is checked, so the result does not depend on an earlier init in
  // the same process.
  init();
  EXPECT_TRUE(initialised());
}

}  // namespace
