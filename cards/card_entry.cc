/*
 * Reads one typed field or number at the entry screens' input column, on the row the form gives
 * it.
 */
#include "cards/card_entry.h"

#include <optional>

#include "console/console.h"
#include "console/line_input.h"
#include "records/card_number_rule.h"

namespace vimo {

std::string ReadEntryField(const CardFormField& field, int capacity) {
  MoveCursor(kEntryInputColumn, field.entry_row);
  ClearToRowEnd();
  return ReadLine(capacity);
}

int16_t ReadEntryNumber(int capacity, void (*before)()) {
  for (;;) {
    // Runs ahead of the cursor moves, so it may leave the cursor anywhere.
    if (before) before();
    MoveCursor(kEntryInputColumn, kNumberForm.entry_row);
    ClearToRowEnd();
    MoveCursor(kEntryInputColumn, kNumberForm.entry_row);
    if (const std::optional<int16_t> number = ParseCardNumber(ReadLine(capacity))) return *number;
  }
}

}  // namespace vimo
