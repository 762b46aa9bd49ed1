// The screen listing: a whole card file, eight cards to a page.
#ifndef VIMO_LISTING_SCREEN_LISTING_H_
#define VIMO_LISTING_SCREEN_LISTING_H_

namespace vimo {

// Lists CardFile, open at its first card, in the full-screen window: a key
// after every eighth card, then "* Slut på fil * " and a key. Leaves the
// file open.
void ListToScreen();

}  // namespace vimo

#endif  // VIMO_LISTING_SCREEN_LISTING_H_
