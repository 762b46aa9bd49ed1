#include "edit/find_update.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

void ShowHeading() {
  WriteAt(3, 2, "FIND/OPDATER"_cp);
  MoveCursor(1, 3);
  DrawRule();
}

void ShowSearchScreen(std::string_view search) {
  ClearWindow();
  WriteAt(6, 6, "Søgning på :  "_cp);
  Write(search);
  Write("  i filen  "_cp);
  WriteGlyphs(State.CardFileName);
  ShowHeading();
  WriteAt(50, 2, "Søgenavn:  "_cp);
  Write(search);
}

void ShowNotFound(std::string_view search) {
  MoveCursor(6, 6);
  ClearToRowEnd();
  MoveCursor(6, 8);
  ClearToRowEnd();
  Write("Kunne ikke finde "_cp);
  WriteChar('"');
  Write(search);
  WriteChar('"');
  PressAnyKey();
}

// The found card beside its labels, and the question whether to change it.
bool AskToChange() {
  ShowColonLabels();
  ShowHeading();
  ShowCardValues(kFindValueColumn);
  MoveCursor(6, 6);
  ClearToRowEnd();
  WriteAt(6, 21, "Ønsker du at ændre oplysninger? j/n: "_cp);
  const uint8_t answer = ReadAnswer();
  return answer == 'j' || answer == 'J';
}

// The entry screen of one field: of the prompts only the chosen field's
// stays, and the cursor waits where its new value goes.
void ShowEntryScreen(const CardFormField& field) {
  ShowNewValuePrompts();
  WriteAt(2, 2, "SKRIV NYE DATA"_cp);
  MoveCursor(1, 3);
  DrawRule();
  MoveCursor(1, 23);
  DrawRule();
  for (const CardFormField& other : kCardForm) {
    if (&other == &field) continue;
    MoveCursor(kEditLabelColumn, other.edit_row);
    ClearToRowEnd();
  }
  MoveCursor(kFindInputColumn, field.edit_row);
}

// Replaces fields of CurrentCard one at a time until Escape. The card is not
// shown again: the legend and the prompt go over the last entry screen.
void EditCurrentCard() {
  CardRecord& card = State.CurrentCard;
  for (;;) {
    ShowEditLegend();
    MoveCursor(6, 21);
    ClearToRowEnd();
    Write("Indtast nr: "_cp);
    const uint8_t key = UpcaseKey(GetKey());
    if (key == kKeyEscape) return;
    if (key >= '1' && key <= '3') {
      const CardFormField& field = KeyField(key);
      ShowEntryScreen(field);
      FieldText(card, field) = ReadLine(field.edit_capacity);
    } else if (key == '4') {
      card.Number = ReadChangedNumber([] { ShowEntryScreen(kNumberForm); });
    }
  }
}

}  // namespace

void FindAndUpdate() {
  WriteAt(2, 24, "Indtast navn du søger på: "_cp);
  ClearToRowEnd();
  const std::string search = ReadLine(30);
  ShowSearchScreen(search);

  // The names are compared where they lie in the file's read-ahead; the
  // found card is then read into the working card. Every card passes
  // through the working card, so without a match it keeps the last.
  RecordFile& file = State.CardFile;
  CardRecord& card = State.CurrentCard;
  const char* records = nullptr;
  bool read_any = false;
  for (size_t n; (n = file.PeekRecords(&records)) > 0;) {
    read_any = true;
    for (size_t i = 0; i < n; ++i) {
      if (CardText(records + i * kCardSize, offsetof(CardRecord, Name)) != search) continue;
      file.SkipRecords(i);
      // 64 bits, so a card beyond the 32768th is written back in its place.
      const int64_t found_position = file.RecordPosition();
      file.ReadRecord(&card);
      // Rewritten in place even when nothing changed. A card changed by
      // another program meanwhile is shown again as it now is, and asked again.
      CardRecord shown = card;
      for (;;) {
        if (AskToChange()) EditCurrentCard();
        if (WriteBackCard(found_position, &shown) != WriteBack::kShowAgain) return;
        ClearWindow();
      }
    }
    std::memcpy(&card, records + (n - 1) * kCardSize, kCardSize);
    file.SkipRecords(n);
  }
  if (read_any) ShowNotFound(search);
}

}  // namespace vimo
