#include "cards/card_entry.h"

#include <optional>

#include "cards/card_number.h"
#include "platform/console.h"
#include "platform/line_input.h"

namespace vimo {

std::string ReadEntryField(int row, int capacity) {
  MoveCursor(25, row);
  ClearToRowEnd();
  return ReadLine(capacity);
}

int16_t ReadEntryNumber(void (*before)()) {
  for (;;) {
    if (before) before();
    MoveCursor(25, 15);
    ClearToRowEnd();
    MoveCursor(25, 15);
    if (const std::optional<int16_t> number = ParseCardNumber(ReadLine(20))) return *number;
  }
}

}  // namespace vimo
