// The card number rule: how a typed text becomes a card's Number, on the
// entry and change screens and in vimo-csv's import.
#ifndef VIMO_RECORDS_CARD_NUMBER_RULE_H_
#define VIMO_RECORDS_CARD_NUMBER_RULE_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace vimo {

// The rule: leading blanks, an optional sign, then decimal digits whose
// magnitude fits in 31 bits, or "$" and hexadecimal digits taken as a 32-bit
// two's-complement value; nothing after them. Anything else has no value.
std::optional<int32_t> ParseNumber(std::string_view text);

// ParseNumber, when the value fits a card's Number (-32768..32767): what
// the screens and the import store.
std::optional<int16_t> ParseCardNumber(std::string_view text);

}  // namespace vimo

#endif  // VIMO_RECORDS_CARD_NUMBER_RULE_H_
