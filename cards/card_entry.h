// Pieces the two entry screens share.
#ifndef VIMO_CARDS_CARD_ENTRY_H_
#define VIMO_CARDS_CARD_ENTRY_H_

#include <cstdint>
#include <string>

#include "design/card_form.h"

namespace vimo {

// Clears the field's entry row from the input column and reads at most
// `capacity` characters there.
std::string ReadEntryField(const CardFormField& field, int capacity);
// Reads the number at its entry place, at most `capacity` characters, until
// it is a valid card number. `before` runs before each attempt.
int16_t ReadEntryNumber(int capacity, void (*before)() = nullptr);

}  // namespace vimo

#endif  // VIMO_CARDS_CARD_ENTRY_H_
