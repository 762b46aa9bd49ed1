// Pieces the two entry screens share.
#ifndef VIMO_CARDS_CARD_ENTRY_H_
#define VIMO_CARDS_CARD_ENTRY_H_

#include <cstdint>
#include <string>

namespace vimo {

// Clears row `row` from column 25 and reads a line there.
std::string ReadEntryField(int row, int capacity);
// Reads the number at (25, 15) until it is a valid card number. `before`
// runs before each attempt.
int16_t ReadEntryNumber(void (*before)() = nullptr);

}  // namespace vimo

#endif  // VIMO_CARDS_CARD_ENTRY_H_
