#include "edit/browse_change.h"

#include <cstdint>

#include "cards/card_file.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "console/line_input.h"
#include "design/card_form.h"
#include "design/labels.h"
#include "edit/card_editing.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

// What the key read on a card screen did.
enum class Outcome { kFieldChanged, kNextCard, kStop };

// The values without labels beside them; the labels are in the legend.
void ShowCardScreen() {
  ClearWindow();
  ShowCardValues(kBrowseColumn);
  ShowEditLegend();
  MoveCursor(1, 3);
  DrawRule();
  WriteAt(2, 2, "ÆNDRE/OPDATERE"_cp);
  WriteAt(50, 2, "Videre...tryk retur"_cp);
  MoveCursor(6, 21);
  ClearToRowEnd();
  Write("Indtast nr: "_cp);
}

// The heading row and the field's value row cleared (its legend entry goes
// with it), the cursor where the new value goes.
void PrepareEntry(const CardFormField& field) {
  MoveCursor(2, 2);
  ClearToRowEnd();
  Write("SKRIV NYE DATA"_cp);
  MoveCursor(kBrowseColumn, field.edit_row);
  ClearToRowEnd();
}

// Reads keys until one has a meaning, and acts on it. A key without one
// changes nothing on the screen.
Outcome ReadCommand() {
  CardRecord& card = State.CurrentCard;
  for (;;) {
    const uint8_t key = UpcaseKey(GetKey());
    switch (key) {
      case '1':
      case '2':
      case '3': {
        const CardFormField& field = KeyField(key);
        PrepareEntry(field);
        FieldText(card, field) = ReadLine(field.edit_capacity);
        return Outcome::kFieldChanged;
      }
      case '4':
        card.Number = ReadChangedNumber([] { PrepareEntry(kNumberForm); });
        return Outcome::kFieldChanged;
      case kKeyEnter: return Outcome::kNextCard;
      case kKeyEscape: return Outcome::kStop;
      default: break;
    }
  }
}

}  // namespace

void BrowseAndChange() {
  RecordFile& file = State.CardFile;
  Outcome outcome = Outcome::kNextCard;
  while (outcome != Outcome::kStop && !CardFileAtEnd()) {
    file.ReadRecord(&State.CurrentCard);
    const int64_t position = file.RecordPosition() - 1;
    CardRecord shown = State.CurrentCard;
    do {
      ShowCardScreen();
      outcome = ReadCommand();
      // After every accepted key, also when nothing changed. A card changed
      // by another program meanwhile is shown again as it now is.
      switch (WriteBackCard(position, &shown)) {
        case WriteBack::kWritten: break;
        case WriteBack::kShowAgain: outcome = Outcome::kFieldChanged; break;
        case WriteBack::kEnd: return;
      }
    } while (outcome == Outcome::kFieldChanged);
  }
}

}  // namespace vimo
