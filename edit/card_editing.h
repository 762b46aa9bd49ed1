// Pieces the two card editors share: where the four fields stand on their
// screens, the values of the working card, and the entry of a new number.
#ifndef VIMO_EDIT_CARD_EDITING_H_
#define VIMO_EDIT_CARD_EDITING_H_

#include <cstdint>

#include "records/card_record.h"
#include "records/counted_string.h"

namespace vimo {

// The rows of Name, Field2, Field3 and Number, fields 1 to 4 of the legend.
inline constexpr int kFieldRows[4] = {8, 11, 13, 15};
inline int FieldRow(int field) { return kFieldRows[field - 1]; }

// The text field that key 1, 2 or 3 chooses.
CountedString<30>& TextField(CardRecord& card, int field);

// The four values of CurrentCard at `column` of the field rows, the number
// in decimal without leading blanks.
void ShowCardValues(int column);

// A new Number: `prepare` draws the entry and leaves the cursor where it
// goes, then at most 5 characters are read. A text that is not a whole
// number within -32768..32767 is asked again, `prepare` first.
int16_t ReadChangedNumber(void (*prepare)());

enum class WriteBack {
  kWritten,    // `shown` is now the card written
  kShowAgain,  // changed by another program: CurrentCard and `shown` hold it as it now is
  kEnd,        // the file or the record is gone; the command ends
};

// Writes CurrentCard back as record `position` of CardFile if that record
// still holds `shown`, the card as it was read. A card that another program
// changed since it was read is not overwritten: "Kortet er ændret af et andet
// program" at (6, 21) for 2.5 s, then the card as it now is is read, for the
// caller to show and ask again (a card no longer in the file ends the
// command). A file removed or replaced meanwhile gives "* Filen er ikke
// fundet *" and a key.
WriteBack WriteBackCard(int64_t position, CardRecord* shown);

}  // namespace vimo

#endif  // VIMO_EDIT_CARD_EDITING_H_
