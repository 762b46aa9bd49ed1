/*
 * Checks the formatters and converters of os/numbers.h against tables of literal cases, mostly at
 * the edges: ties, carries, signs of zero, the limits of 32 bits and of a double. Failed
 * conversions are checked by their error position or by the mere fact of failing, not by their
 * value.
 */
#include "os/numbers.h"

#include <gtest/gtest.h>

namespace vimo {
namespace {

TEST(FormatInteger, ShortestFormRightAligned) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(-32768), "-32768");
  EXPECT_EQ(FormatInteger(42, 5), "   42");
  EXPECT_EQ(FormatInteger(-42, 2), "-42");  // a longer number is written whole
}

// The sign survives rounding to zero for -0.4, but a -0.0 passed in prints as plain "0".
TEST(FormatReal, NoDecimalsRoundsHalfAwayFromZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      // clang-format off
      {2.5, "3"},   {-2.5, "-3"}, {10.6, "11"},  {20.4, "20"},    {0.5, "1"},
      {-0.4, "-0"}, {-0.5, "-1"}, {0.49, "0"},   {100, "100"},    {-32768, "-32768"},
      {1e6, "1000000"},           {32767.5, "32768"},        {-0.0, "0"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value, 0, 0), c.text) << c.value;
}

TEST(FormatReal, DecimalsAndWidth) {
  EXPECT_EQ(FormatReal(3.14159, 0, 2), "3.14");
  EXPECT_EQ(FormatReal(0.125, 0, 2), "0.13");
  EXPECT_EQ(FormatReal(9.995, 8, 2), "    9.99");  // 9.995 is 9.99499... in binary
  // The carry runs through every digit and makes the number one digit longer.
  EXPECT_EQ(FormatReal(99.96, 0, 1), "100.0");
  EXPECT_EQ(FormatReal(-0.01, 0, 1), "-0.0");
  EXPECT_EQ(FormatReal(7, 4, 0), "   7");
}

// The limits lie apart by sign and base: 2147483648 is valid only with a minus, and $FFFFFFFF
// wraps to -1 while a ninth digit in $100000000 is refused. An error at one past the end, as for
// "" or "-", means that digits were still expected.
TEST(ConvertInteger, AcceptsDecimalAndHex) {
  const struct {
    const char* text;
    int64_t value;
    int error_position;
  } cases[] = {
      // clang-format off
      {"42", 42, 0},          {"+42", 42, 0},       {"-7", -7, 0},
      {"$1F", 31, 0},         {"$1f", 31, 0},       {"$FFFFFFFF", -1, 0},
      {"-$10", -16, 0},       {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483648LL, 0},
      {"", 0, 1},             {"-", 0, 2},          {"$", 0, 2},
      {"4 2", 0, 2},          {"12a", 0, 3},        {"42 ", 0, 3},
      {"2147483648", 0, 10},  {"$100000000", 0, 10}, {"1.5", 0, 2},
      // clang-format on
  };
  for (const auto& c : cases) {
    const IntegerConversion r = ConvertInteger(c.text);
    EXPECT_EQ(r.error_position, c.error_position) << c.text;
    if (c.error_position == 0) {
      EXPECT_EQ(r.value, c.value) << c.text;
    }
  }
}

// Numbers too close to zero are accepted as 0, and those too large are refused. The exponent alone
// does not decide: 0.0001e309 is 1e305 and fits, while 99999e305 does not.
TEST(ConvertReal, Syntax) {
  const struct {
    const char* text;
    double value;
    bool ok;
  } cases[] = {
      // clang-format off
      {"1e2", 100, true},  {"10.6", 10.6, true}, {"-0.4", -0.4, true}, {".5", 0.5, true},
      {"5.", 5, true},     {"+3", 3, true},      {"2E-1", 0.2, true},  {"-32768", -32768, true},
      {"abc", 0, false},   {".", 0, false},      {"1e", 0, false},     {"1,5", 0, false},
      {"", 0, false},      {"--1", 0, false},    {"1e999", 0, false},  {"0x10", 0, false},
      {"1e-400", 0, true}, {"-0.0001e-400", 0, true}, {"123456e-400", 0, true},
      {"0.0001e309", 1e305, true}, {"99999e305", 0, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    const RealConversion r = ConvertReal(c.text);
    EXPECT_EQ(r.error_position == 0, c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    }
  }
  // The x is the third character, counted from 1.
  EXPECT_EQ(ConvertReal("12x").error_position, 3);
}

}  // namespace
}  // namespace vimo
