// What the screen and the printer listing write alike.
#ifndef VIMO_LISTING_CARD_LINES_H_
#define VIMO_LISTING_CARD_LINES_H_

#include <string>

#include "records/card_record.h"

namespace vimo {

// One card as a listing line, without the line end: Name, then Field2
// right-aligned to end in column 33, Field3 right-aligned in 30 and Number
// right-aligned in `number_width` (the card form's line widths; the Number's
// differs on paper). A Field2 longer than its field is kept whole and pushes
// the rest to the right. The text bytes are the card's own.
std::string CardLine(const CardRecord& card, int number_width);

// The beep and "Filen er tom" at (6, 10) of the current window.
void ShowFileEmpty();

}  // namespace vimo

#endif  // VIMO_LISTING_CARD_LINES_H_
