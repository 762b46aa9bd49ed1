// Listing a card file on the screen or the printer (menu 3).
#ifndef VIMO_LISTING_OUTPUT_CHOICE_H_
#define VIMO_LISTING_OUTPUT_CHOICE_H_

namespace vimo {

void ChooseOutput();

}  // namespace vimo

#endif  // VIMO_LISTING_OUTPUT_CHOICE_H_
