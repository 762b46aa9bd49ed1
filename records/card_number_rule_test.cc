/*
 * Pins down which texts count as numbers and which of those fit a card's 16-bit number. One table
 * runs ParseNumber over decimal and $-prefixed hexadecimal texts, good and bad; a second test
 * probes ParseCardNumber at both ends of int16_t.
 */
#include "records/card_number_rule.h"

#include <gtest/gtest.h>

#include <optional>

namespace vimo {
namespace {

// Blanks may lead but not trail or stand after a sign. Hexadecimal may fill all 32 bits, so
// $FFFFFFFF is -1, while decimal 2147483648 is refused.
TEST(ParseNumber, Table) {
  const struct {
    const char* text;
    bool valid;
    int32_t value;
  } cases[] = {
      // clang-format off
      {"42", true, 42},         {"  42", true, 42},       {"+42", true, 42},
      {"-7", true, -7},         {"$1F", true, 31},        {"$1f", true, 31},
      {"-$10", true, -16},      {"$FFFFFFFF", true, -1},  {"40000", true, 40000},
      {"2147483647", true, 2147483647},
      {"", false, 0},           {"   ", false, 0},        {"42 ", false, 0},
      {"4 2", false, 0},        {"-", false, 0},          {"$", false, 0},
      {"x", false, 0},          {"12a", false, 0},        {"+ 5", false, 0},
      {"2147483648", false, 0}, {"-2147483648", false, 0}, {"$100000000", false, 0},
      {"$1G", false, 0},        {"1.5", false, 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    const std::optional<int32_t> p = ParseNumber(c.text);
    EXPECT_EQ(p.has_value(), c.valid) << "'" << c.text << "'";
    // Refused texts carry 0 in the table, which is what value_or(0) gives for them.
    EXPECT_EQ(p.value_or(0), c.value) << "'" << c.text << "'";
  }
}

TEST(ParseCardNumber, OnlyValuesThatFitANumber) {
  EXPECT_EQ(ParseCardNumber("32767"), std::optional<int16_t>(32767));
  EXPECT_EQ(ParseCardNumber("-32768"), std::optional<int16_t>(-32768));
  EXPECT_EQ(ParseCardNumber("32768"), std::nullopt);
  EXPECT_EQ(ParseCardNumber("40000"), std::nullopt);
  EXPECT_EQ(ParseCardNumber("$FFFF"), std::nullopt);  // 65535, not -1
}

}  // namespace
}  // namespace vimo
