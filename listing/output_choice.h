// Listing a card file on the screen or the printer (menu 3).
#ifndef VIMO_LISTING_OUTPUT_CHOICE_H_
#define VIMO_LISTING_OUTPUT_CHOICE_H_

namespace vimo {

// Asks over the main menu where the listing goes, then asks for the card
// file and lists it there. Any key but P or S returns at once. Opens and
// closes the card file itself.
void ChooseOutput();

}  // namespace vimo

#endif  // VIMO_LISTING_OUTPUT_CHOICE_H_
