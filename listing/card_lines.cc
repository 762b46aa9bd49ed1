/*
 * Builds a card's line by appending padded fields, and reports an empty file with a beep.
 */
#include "listing/card_lines.h"

#include "console/console.h"
#include "design/card_form.h"
#include "os/cp865.h"
#include "os/numbers.h"
#include "state/screen_helpers.h"

namespace vimo {

std::string CardLine(const CardRecord& card, int number_width) {
  std::string line(card.Name.View());
  // A six-character name leaves Field2 27 columns, ending in column 33.
  line += PadLeft(card.Field2, kField2Form.line_width - card.Name.Size());
  line += PadLeft(card.Field3, kField3Form.line_width);
  line += FormatInteger(static_cast<int16_t>(card.Number), number_width);
  return line;
}

void ShowFileEmpty() {
  Beep();
  WriteAt(6, 10, "Filen er tom"_cp);
}

}  // namespace vimo
