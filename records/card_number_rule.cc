/*
 * Parses typed text in two layers: the 32-bit parse settles the syntax, and the 16-bit one only
 * narrows its range.
 */
#include "records/card_number_rule.h"

#include "os/numbers.h"

namespace vimo {

std::optional<int32_t> ParseNumber(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  // Empty or all-blank text stops here; substr would throw on npos.
  if (start == std::string_view::npos) return std::nullopt;
  const std::string_view number = text.substr(start);
  const IntegerConversion converted = ConvertInteger(number);
  // A decimal magnitude must fit in 31 bits: -2147483648 only in hexadecimal.
  const bool hex = number.find('$') != std::string_view::npos;
  if (converted.error_position != 0 || (!hex && converted.value == INT32_MIN)) return std::nullopt;
  return static_cast<int32_t>(converted.value);
}

std::optional<int16_t> ParseCardNumber(std::string_view text) {
  const std::optional<int32_t> parsed = ParseNumber(text);
  // Out-of-range values are refused, not wrapped: 40000 would otherwise become -25536, and "$FFFF"
  // is 65535, not -1.
  if (!parsed || *parsed < INT16_MIN || *parsed > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(*parsed);
}

}  // namespace vimo
