#include "listing/card_lines.h"

#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/numbers.h"
#include "shell/screen_helpers.h"

namespace vimo {

std::string CardLine(const CardRecord& card, int number_width) {
  std::string line(card.Name.View());
  line += PadLeft(card.Field2, 33 - card.Name.Size());
  line += PadLeft(card.Field3, 30);
  line += FormatInteger(static_cast<int16_t>(card.Number), number_width);
  return line;
}

void ShowFileEmpty() {
  Beep();
  WriteAt(6, 10, "Filen er tom"_cp);
}

}  // namespace vimo
