// The rule by which a typed text becomes a card's number.
#ifndef VIMO_CARDS_CARD_NUMBER_H_
#define VIMO_CARDS_CARD_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace vimo {

// A typed text as a card number: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, and nothing after them.
std::optional<int32_t> ParseNumber(std::string_view text);

// ParseNumber, and the value fits a card's Number (-32768..32767).
std::optional<int16_t> ParseCardNumber(std::string_view text);

}  // namespace vimo

#endif  // VIMO_CARDS_CARD_NUMBER_H_
