// Finding a card by its name and changing it (menu 4).
#ifndef VIMO_EDIT_FIND_UPDATE_H_
#define VIMO_EDIT_FIND_UPDATE_H_

namespace vimo {

// Asks for a name, finds the first card of CardFile (open at its first card)
// whose Name equals it exactly, shows it and, if the user wants, changes its
// fields one at a time. The found card is then rewritten in its place, changed
// or not; nothing else in the file is written. The file stays open.
void FindAndUpdate();

}  // namespace vimo

#endif  // VIMO_EDIT_FIND_UPDATE_H_
