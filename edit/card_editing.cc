#include "edit/card_editing.h"

#include <optional>

#include "cards/card_number.h"
#include "shell/platform/console.h"
#include "shell/platform/line_input.h"
#include "shell/program_state.h"

namespace vimo {

CountedString<30>& TextField(CardRecord& card, int field) {
  switch (field) {
    case 1: return card.Name;
    case 2: return card.Field2;
    default: return card.Field3;
  }
}

void ShowCardValues(int column) {
  const CardRecord& card = State.CurrentCard;
  MoveCursor(column, FieldRow(1));
  WriteGlyphs(card.Name);
  MoveCursor(column, FieldRow(2));
  WriteGlyphs(card.Field2);
  MoveCursor(column, FieldRow(3));
  WriteGlyphs(card.Field3);
  MoveCursor(column, FieldRow(4));
  WriteNumber(static_cast<int16_t>(card.Number));
}

int16_t ReadChangedNumber(void (*prepare)()) {
  std::optional<int16_t> number;
  do {
    prepare();
    number = ParseCardNumber(ReadLine(5));
  } while (!number);
  return *number;
}

}  // namespace vimo
