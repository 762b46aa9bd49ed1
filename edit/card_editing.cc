/*
 * Shows the working card, reads a replacement number and writes the card back, all through the
 * shared State.CurrentCard. The caller keeps `shown`, the card as last read, as the basis for
 * detecting another program's change.
 */
#include "edit/card_editing.h"

#include <optional>

#include "cards/card_file.h"
#include "console/console.h"
#include "console/line_input.h"
#include "os/cp865.h"
#include "records/card_number_rule.h"
#include "state/program_state.h"

namespace vimo {

void ShowCardValues(int column) {
  const CardRecord& card = State.CurrentCard;
  for (const CardFormField& field : kCardForm) {
    MoveCursor(column, field.edit_row);
    if (field.text) {
      WriteGlyphs(FieldText(card, field));
    } else {
      WriteNumber(static_cast<int16_t>(card.Number));
    }
  }
}

int16_t ReadChangedNumber(void (*prepare)()) {
  std::optional<int16_t> number;
  do {
    prepare();
    // The length limit cuts before parsing: "-32768" arrives as "-3276" and is accepted as that.
    number = ParseCardNumber(ReadLine(kNumberForm.edit_capacity));
  } while (!number);
  return *number;
}

WriteBack WriteBackCard(int64_t position, CardRecord* shown) {
  RecordFile& file = State.CardFile;
  CardRecord& card = State.CurrentCard;
  switch (file.RewriteRecord(position, shown, &card)) {
    case RecordFile::Rewrite::kWritten: *shown = card; return WriteBack::kWritten;
    case RecordFile::Rewrite::kGone: ShowFileNotFound(); return WriteBack::kEnd;
    case RecordFile::Rewrite::kChanged: break;
  }
  MoveCursor(6, 21);
  ClearToRowEnd();
  Write("Kortet er ændret af et andet program"_cp);
  WaitMs(2500);
  // Positions count from 0, so with 3 records position 3 is already past the end.
  if (file.RecordCount() <= position) return WriteBack::kEnd;  // emptied meanwhile
  file.SeekRecord(position);
  // This discards the user's edits; with `shown` refreshed too, the next attempt compares against
  // the other program's version.
  file.ReadRecord(&card);
  *shown = card;
  return WriteBack::kShowAgain;
}

}  // namespace vimo
