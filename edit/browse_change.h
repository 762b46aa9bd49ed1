// Walking through all cards, changing any of them (menu 5).
#ifndef VIMO_EDIT_BROWSE_CHANGE_H_
#define VIMO_EDIT_BROWSE_CHANGE_H_

namespace vimo {

// Shows the cards of CardFile (open at its first card) one at a time from the
// first; keys 1 to 4 replace a field, Enter goes on, Escape stops. The card
// shown is rewritten in its place after every such key. The file keeps its
// length and stays open.
void BrowseAndChange();

}  // namespace vimo

#endif  // VIMO_EDIT_BROWSE_CHANGE_H_
