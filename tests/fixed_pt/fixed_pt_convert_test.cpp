// Conversions between fixed point, integers, vectors and array rows.
#include <regex>

#include "fixed_pt_test_support.hpp"

namespace {

using namespace fixed_pt_test;
using numeric_std::signed_;
using numeric_std::unsigned_;

// One platform warning line with this message, whatever its source location.
bool is_platform_warning(const std::string& text, const std::string& message) {
  // The match must cover the whole text, so extra output or a second warning line makes it fail.
  // The message goes into the pattern unescaped, which means characters special to a regex keep
  // that meaning, and a dot in it matches any character.
  return std::regex_match(
      text, std::regex("numeric_std:[0-9]+:[0-9]+:@[0-9]+[a-z]+:\\(assertion warning\\): " + message + "\n"));
}

// --- Integers and vectors into fixed point -----------------------------------------------------

TEST(ConvertIntegers, RawCodesPlacedAtTheLowEnd) {
  struct Case {
    bool is_signed;
    // This is the raw code, not the value: 5 in an unsigned format of 8 bits with 4 integer bits
    // is 00000101, which is worth 5/16.
    int arg;
    // For signed formats the integer count leaves out the sign. 8 bits with 3 integer bits run 3
    // downto -4, the same range as an unsigned format of 8 bits with 4 integer bits.
    int nbits, nbits_int;
    const char* expected;  // elements from the high index
  } cases[] = {
      {false, 5, 8, 4, "00000101"},
      {true, -3, 8, 3, "11111101"},
      {true, 16384, 16, 0, "0100000000000000"},
      {true, -32768, 16, 0, "1000000000000000"},
      {true, 32767, 16, 0, "0111111111111111"},
      {true, 0, 17, 1, "00000000000000000"},
      {true, -1, 1, 0, "1"},
      {false, 0, 1, 0, "0"},
      {true, -2147483647 - 1, 32, 0, "10000000000000000000000000000000"},
      {true, -5, 40, 10, "1111111111111111111111111111111111111011"},
      {false, 2147483647, 31, 0, "1111111111111111111111111111111"},
  };
  for (const auto& c : cases) {
    std::string pair_form, proto_form;
    // Both forms run inside one capture, so the empty-text check below covers the pair form and
    // the proto form together.
    const std::string err = stderr_of([&] {
      if (c.is_signed) {
        pair_form = describe(to_sfixed(c.arg, c.nbits, c.nbits_int));
        proto_form = describe(to_sfixed(c.arg, sproto(c.nbits, c.nbits_int)));
      } else {
        pair_form = describe(to_ufixed(c.arg, c.nbits, c.nbits_int));
        proto_form = describe(to_ufixed(c.arg, uproto(c.nbits, c.nbits_int)));
      }
    });
    // The signed format has its sign at index nbits_int, one above the highest integer bit, while
    // the unsigned one ends at nbits_int - 1.
    const int high = c.is_signed ? c.nbits_int : c.nbits_int - 1;
    EXPECT_EQ(proto_form, describe(logic_array::from_string(c.expected, high, direction::downto))) << c.arg;
    EXPECT_EQ(pair_form, proto_form);
    EXPECT_EQ(err, "");
  }
}

TEST(ConvertIntegers, IntegersThatDoNotFitKeepTheirLowBitsWithThePlatformWarning) {
  sfixed_t s;
  // 40000 needs 17 signed bits. The low 16 are kept and read as 40000 - 65536 = -25536.
  std::string err = stderr_of([&] { s = to_sfixed(40000, sproto(16, 0)); });
  EXPECT_EQ(s.image(), "1001110001000000");
  EXPECT_EQ(to_integer(s), -25536);
  EXPECT_TRUE(is_platform_warning(err, "NUMERIC_STD.TO_SIGNED: vector truncated")) << err;

  // Dropping the high bits can flip the sign: -129 leaves 01111111, which is +127. The assignment
  // also gives s the new 8-element format.
  err = stderr_of([&] { s = to_sfixed(-129, 8, 0); });
  EXPECT_EQ(s.image(), "01111111");
  EXPECT_TRUE(is_platform_warning(err, "NUMERIC_STD.TO_SIGNED: vector truncated")) << err;

  ufixed_t u;
  // 300 - 256 = 44 is what remains in eight bits.
  err = stderr_of([&] { u = to_ufixed(300, uproto(8, 0)); });
  EXPECT_EQ(to_integer(u), 44);
  EXPECT_EQ(describe(u), "-1 downto -8: 00101100");
  EXPECT_TRUE(is_platform_warning(err, "NUMERIC_STD.TO_UNSIGNED: vector truncated")) << err;
}

TEST(ConvertIntegers, VectorsAsRawCodes) {
  // The three-element vector is zero-extended to five bits and put at the low end, while the
  // signed one below repeats its sign: 1011 is -5 and stays -5 in eight bits.
  EXPECT_EQ(describe(to_ufixed(unsigned_(logic_array::from_string("101")), 5, 3)), "2 downto -2: 00101");
  EXPECT_EQ(describe(to_sfixed(signed_(logic_array::from_string("1011")), 8, 2)), "2 downto -5: 11111011");
}

TEST(ConvertVectors, LogicVectorsIntoProtoBounds) {
  // The vector has no sign of its own, so the target type decides how it widens to six bits:
  // 111011 as signed, 001011 as unsigned.
  const std_logic_vector v(logic_array::from_string("1011"));
  EXPECT_EQ(describe(to_sfixed(v, sproto(4, 1))), "1 downto -2: 1011");
  EXPECT_EQ(describe(to_ufixed(v, uproto(6, 2))), "1 downto -4: 001011");
  EXPECT_EQ(describe(to_sfixed(v, sproto(6, 3))), "3 downto -2: 111011");
  // The U has to come through in place; a metavalue is neither replaced nor spread to its
  // neighbour.
  EXPECT_EQ(describe(to_ufixed(std_logic_vector(logic_array::from_string("U1")), uproto(2, 0))), "-1 downto -2: U1");
  // An ascending proto of two or more elements, or a null proto: the null value of
  // (left downto right), arg not looked at.
  EXPECT_EQ(describe(to_sfixed(v, sfixed_t(-3, direction::to, 0))), "-3 downto 0: ");
  EXPECT_EQ(describe(to_ufixed(nslv, ufixed_t(-3, direction::to, 0))), "-3 downto 0: ");
  // No bits at all gives the range -1 downto 0, which is null, so the four-element vector yields
  // an empty result instead of a stop.
  EXPECT_EQ(describe(to_ufixed(v, uproto(0, 0))), "-1 downto 0: ");
  // An ascending proto of one element is a format like any other.
  EXPECT_EQ(describe(to_sfixed(std_logic_vector(logic_array::from_string("1")), sfixed_t(2, direction::to, 2))),
            "2 downto 2: 1");
}

using ConvertDeathTest = ::testing::Test;

TEST(ConvertDeathTest, VectorAndIntegerStops) {
  // Turned to downto, 0 to -3 is a range of four elements, unlike -3 to 0, which becomes null and
  // gives an empty result.
  EXPECT_EXIT(to_ufixed(std_logic_vector(logic_array::from_string("1011")), ufixed_t(0, direction::to, -3)),
              testing::ExitedWithCode(1), body_stop_regex(606));
  // The signed placement stops first on the null format of such a proto.
  EXPECT_EXIT(to_sfixed(std_logic_vector(logic_array::from_string("1011")), sfixed_t(0, direction::to, -3)),
              testing::ExitedWithCode(1), body_stop_regex(592));
  // The same argument is accepted with an ascending proto, where it is not looked at, but stops
  // once the format has elements to fill.
  EXPECT_EXIT(to_ufixed(nslv, uproto(4, 1)), testing::ExitedWithCode(1), body_stop_regex(551));
  EXPECT_EXIT(to_sfixed(nslv, sproto(4, 1)), testing::ExitedWithCode(1), body_stop_regex(592));
  // An integer has no null result to fall back on: the empty format that gives an empty value for
  // a vector stops here.
  EXPECT_EXIT(to_ufixed(3, uproto(0, 0)), testing::ExitedWithCode(1), body_stop_regex(551));
  EXPECT_EXIT(to_sfixed(0, sproto(0, 0)), testing::ExitedWithCode(1), body_stop_regex(592));
  // A natural argument below 0 is the platform's range failure.
  EXPECT_EXIT(to_ufixed(-1, uproto(4, 0)), testing::ExitedWithCode(1), "range failure");
}

// --- Copies and type changes --------------------------------------------------------------------

TEST(ConvertCopies, MagnitudeOfSignedIntoUnsigned) {
  // The result has one element fewer than the operand. 1011 is -5 and gives 101, but 1000 is -8,
  // whose magnitude needs four bits, so only 000 is left. One metavalue turns the whole result
  // into X, and L and H come out as 0 and 1.
  struct Case {
    const char* bits;
    const char* expected;  // (high - 1 downto low)
  } cases[] = {{"1011", "101"}, {"0101", "101"}, {"1000", "000"}, {"1U00", "XXX"},
               {"H011", "101"}, {"0LH1", "011"}, {"1", ""},       {"0111", "111"}};
  for (const auto& c : cases) {
    const ufixed_t r = to_ufixed(sf(c.bits, 0));
    EXPECT_EQ(describe(r), describe(logic_array::from_string(c.expected, -1, direction::downto))) << c.bits;
    // The general routine must give the same bounds and elements as the public conversion for each
    // of these operands, metavalues and the empty result included.
    EXPECT_EQ(describe(detail::to_ufixed_general(sf(c.bits, 0))), describe(r));
  }
  // Ascending, fewer than three elements: the magnitude of the elements read from the left.
  EXPECT_EQ(describe(to_ufixed(sfixed_t(logic_array::from_string("10", -1, direction::to)))), "-1 downto -1: 0");
  // 11 is -1, with magnitude 1. The 10 above is -2, and the single result bit keeps only the low 0
  // of its magnitude 2.
  EXPECT_EQ(describe(to_ufixed(sfixed_t(logic_array::from_string("11", -1, direction::to)))), "-1 downto -1: 1");
}

TEST(ConvertCopies, UnsignedIntoSignedAddsAZeroSign) {
  EXPECT_EQ(describe(to_sfixed(uf("1011", 0))), "1 downto -3: 01011");
  // Only a sign is put in front, so a metavalue stays where it was, in contrast to the magnitude
  // conversion.
  EXPECT_EQ(describe(to_sfixed(uf("U1", 5))), "6 downto 4: 0U1");
  EXPECT_EQ(describe(to_sfixed(ufixed_t(3, direction::downto, 4))), "4 downto 4: 0");
  // 40 downto -23 is 64 elements and the added sign makes 65, so the result no longer fits one
  // 64-bit word. Both end bits are set to show a loss at either end.
  const ufixed_t wide = ufixed_t(logic_array::from_code(40, -23, 0x8000000000000001ull));
  std::string expected(1, '0');
  expected += wide.image();
  EXPECT_EQ(to_sfixed(wide).image(), expected);
}

TEST(ConvertCopies, SameTypeCopies) {
  const ufixed_t u = uf("1UHZ", 2);
  EXPECT_EQ(describe(to_ufixed(u)), describe(u));
  const sfixed_t asc(logic_array::from_string("1UHZ", -2, direction::to));
  // An ascending signed operand is copied with its direction and metavalues intact, whereas an
  // ascending unsigned one stops.
  EXPECT_EQ(describe(to_sfixed(asc)), describe(asc));
  ufixed_t r;
  // A high index below -1 is reported, yet the copy still returns the operand's bounds and
  // elements.
  const std::string err = stderr_of([&] { r = to_ufixed(uf("10", -2)); });
  EXPECT_EQ(describe(r), "-2 downto -3: 10");
  EXPECT_NE(err.find("U: reshape: Bad dual point (Upper bound < (-1))"), std::string::npos) << err;
}

TEST(ConvertCopies, RequantisingFormsAreReshape) {
  const sfixed_t s = sval(-1.625, 2, -4);
  // The operands make the modes matter. -1.625 falls between the 0.5 steps of 1 downto -1 and is
  // below the -1 limit of 0 downto -2. 5.375 exceeds the 3.5 limit of 1 downto -1 and needs
  // rounding in 3 downto 0. Each line also sets one way of giving the format against the other.
  for (round_mode_t rnd : {round_mode_t::none, round_mode_t::round_nearest, round_mode_t::round_convergent}) {
    for (saturate_mode_t sat : {saturate_mode_t::none, saturate_mode_t::saturate}) {
      EXPECT_EQ(describe(to_sfixed(s, 3, 1, rnd, sat)), describe(reshape(s, sproto(3, 1), rnd, sat)));
      EXPECT_EQ(describe(to_sfixed(s, sproto(3, 0), rnd, sat)), describe(reshape(s, 3, 0, rnd, sat)));
      const ufixed_t u = uval(5.375, 3, -4);
      EXPECT_EQ(describe(to_ufixed(u, 3, 2, rnd, sat)), describe(reshape(u, uproto(3, 2), rnd, sat)));
      EXPECT_EQ(describe(to_ufixed(u, uproto(4, 4), rnd, sat)), describe(reshape(u, 4, 4, rnd, sat)));
    }
  }
  // The filter's requantisation of a product (0 downto -32) into the stage format.
  EXPECT_EQ(to_sfixed(sval(-0.1, 0, -32), sproto(17, 1)).image(), sval(-3276.0 / 32768, 1, -15).image());
}

TEST(ConvertDeathTest, CopyStops) {
  // Three ascending elements stop, although the two-element operands above convert.
  EXPECT_EXIT(to_ufixed(sfixed_t(logic_array::from_string("101", -2, direction::to))), testing::ExitedWithCode(1),
              body_stop_regex(438));
  EXPECT_EXIT(to_ufixed(sfixed_t()), testing::ExitedWithCode(1), body_stop_regex(592));
  EXPECT_EXIT(to_sfixed(ufixed_t(logic_array::from_string("101", -2, direction::to))), testing::ExitedWithCode(1),
              body_stop_regex(455));
  // The sign would go to index 4, which is below the low bound 5, so no element can hold it. With
  // 3 downto 4 the range 4 downto 4 has just enough room.
  EXPECT_EXIT(to_sfixed(ufixed_t(3, direction::downto, 5)), testing::ExitedWithCode(1), body_stop_regex(455));
  EXPECT_EXIT(to_ufixed(ufixed_t(logic_array::from_string("101", -2, direction::to))), testing::ExitedWithCode(1),
              body_stop_regex(102));
  EXPECT_EXIT(to_sfixed(sfixed_t(logic_array::from_string("101", -2, direction::to)), 4, 1), testing::ExitedWithCode(1),
              body_stop_regex(215));
  EXPECT_EXIT(to_ufixed(ufixed_t(logic_array::from_string("101", -2, direction::to)), uproto(4, 1)),
              testing::ExitedWithCode(1), body_stop_regex(102));
}

// --- Rows ------------------------------------------------------------------------------------------

TEST(ConvertRows, RowsKeepTheArraysBitRange) {
  sfixed_array_t coeffs(0, direction::to, 32, 1, direction::downto, -15, std_ulogic::zero);
  // The largest code, 32000, stays below the sign bit of the 17-element rows, and each row gets a
  // different code, so reading the wrong row shows.
  for (int k = 0; k <= 32; ++k)
    coeffs.row(k) = sfixed_t(logic_array::from_code(1, -15, static_cast<std::uint64_t>(k * 1000)));
  coeffs.row(7).set(-3, std_ulogic::U);
  EXPECT_EQ(describe(to_sfixed(coeffs, 5)), describe(sfixed_t(logic_array::from_code(1, -15, 5000))));
  EXPECT_EQ(to_sfixed(coeffs, 7).get(-3), std_ulogic::U);

  // Here the rows count down and the bits count up, the reverse of coeffs, so neither direction
  // may be assumed when a row is read.
  ufixed_array_t asc(3, direction::downto, 1, -2, direction::to, 1, std_ulogic::zero);
  asc.row(2) = ufixed_t(logic_array::from_string("1HU0", -2, direction::to));
  EXPECT_EQ(describe(to_ufixed(asc, 2)), "-2 to 1: 1HU0");

  const sfixed_array_t null_bits(0, direction::to, 3, 0, direction::downto, 1);
  // With a null bit range the row index is not checked: 99 is outside 0 to 3 and still gives a
  // null value.
  EXPECT_TRUE(to_sfixed(null_bits, 99).is_null());
}

TEST(ConvertDeathTest, RowOutsideTheArrayStops) {
  const sfixed_array_t coeffs(0, direction::to, 32, 1, direction::downto, -15, std_ulogic::zero);
  // 33 is one past the last row, and the unsigned case below uses 0, one before the first, so both
  // ends of the range are tried.
  EXPECT_EXIT(to_sfixed(coeffs, 33), testing::ExitedWithCode(1), body_stop_regex(739));
  const ufixed_array_t u(1, direction::to, 4, 3, direction::downto, 0, std_ulogic::zero);
  EXPECT_EXIT(to_ufixed(u, 0), testing::ExitedWithCode(1), body_stop_regex(726));
}

// --- Conversion out ------------------------------------------------------------------------------

TEST(ConvertOut, ToIntegerGivesTheRawCode) {
  struct Case {
    bool is_signed;
    const char* bits;
    int expected;
    const char* warning;  // nullptr: none
  } cases[] = {
      {false, "1011", 11, nullptr},
      {false, "1H11", 15, nullptr},  // 'H' reads as '1'
      {false, "10U1", 0, "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0"},
      {true, "1111111111111111", -1, nullptr},
      {true, "1100000000000000", -16384, nullptr},
      {true, "UUUUUUUUUUUUUUUU", 0, "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0"},
      {true, "0LLLLLLLLLLLLLLH", 1, nullptr},
      {true, "", 0, "NUMERIC_STD.TO_INTEGER: null detected, returning 0"},
      {false, "", 0, "NUMERIC_STD.TO_INTEGER: null detected, returning 0"},
      {true, "10000000000000000000000000000000", -2147483647 - 1, nullptr},
      {false, "1111111111111111111111111111111", 2147483647, nullptr},
      {true, "11111111111111111111111111111111111111111111111111111", -1, nullptr},
  };
  for (const auto& c : cases) {
    // No case expects -7, so a result left unassigned cannot pass.
    int got = -7;
    const std::string err = stderr_of([&] { got = c.is_signed ? to_integer(sf(c.bits, 0)) : to_integer(uf(c.bits, 0)); });
    EXPECT_EQ(got, c.expected) << c.bits;
    if (c.warning) EXPECT_TRUE(is_platform_warning(err, c.warning)) << c.bits << ": " << err;
    else EXPECT_EQ(err, "") << c.bits;
  }
  // Read from the left end also when ascending.
  EXPECT_EQ(to_integer(sfixed_t(logic_array::from_string("110", -2, direction::to))), -2);
}

TEST(ConvertDeathTest, ToIntegerOutsideTheResultTypeStops) {
  // As signed, these bits are the lowest int and convert. As unsigned they are 2147483648, one
  // above the highest.
  EXPECT_EXIT(to_integer(uf("10000000000000000000000000000000", 0)), testing::ExitedWithCode(1), "range failure");
  // The leading 0 makes the value positive, so the ones after it exceed the int range; a long run
  // of ones without it is just -1 and converts.
  EXPECT_EXIT(to_integer(sf("011111111111111111111111111111111", 0)), testing::ExitedWithCode(1), "range failure");
}

}  // namespace
