// Pieces the two card editors share: the field a key chooses, the values of
// the working card, and the entry of a new number.
#ifndef VIMO_EDIT_CARD_EDITING_H_
#define VIMO_EDIT_CARD_EDITING_H_

#include <cstdint>

#include "design/card_form.h"
#include "records/card_record.h"

namespace vimo {

// The field that key 1, 2, 3 or 4 chooses, numbered so in the legend.
inline const CardFormField& KeyField(uint8_t key) { return kCardForm[key - '1']; }

// The four values of CurrentCard at `column` of the fields' edit rows, the
// number in decimal without leading blanks.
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
