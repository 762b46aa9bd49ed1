/*
 * Turns typed text into a 32-bit number and then, if it fits, into a card's 16-bit one, reporting
 * failure through a flag.
 */
#include "cards/card_number.h"

#include "shell/platform/numbers.h"

namespace vimo {

ParsedNumber ParseNumber(std::string_view text) {
  constexpr ParsedNumber kInvalid{0, false};
  const size_t start = text.find_first_not_of(' ');
  // Covers both an empty text and one of blanks only.
  if (start == std::string_view::npos) return kInvalid;
  const std::string_view number = text.substr(start);
  const IntegerConversion converted = ConvertInteger(number);
  // A decimal magnitude must fit in 31 bits: -2147483648 only in hexadecimal.
  const bool hex = number.find('$') != std::string_view::npos;
  if (converted.error_position != 0 || (!hex && converted.value == INT32_MIN)) return kInvalid;
  return {static_cast<int32_t>(converted.value), true};
}

bool ParseCardNumber(std::string_view text, int16_t* number) {
  const ParsedNumber parsed = ParseNumber(text);
  // 40000 passes ParseNumber but is refused here, and *number then keeps its old value.
  if (!parsed.valid || parsed.value < INT16_MIN || parsed.value > INT16_MAX) return false;
  *number = static_cast<int16_t>(parsed.value);
  return true;
}

}  // namespace vimo
