// Creating a card file (menu 1) and its entry help (ALT-H).
#ifndef VIMO_CARDS_CREATE_H_
#define VIMO_CARDS_CREATE_H_

namespace vimo {

// Asks for the name, warns that a file of that name is emptied, creates the
// file and takes its cards.
void CreateCommand();
// The entry loop: cards until "!!!" is typed as a name. Expects CardFile
// freshly created and open; leaves it open.
void CreateCardFile();
// The entry screen with the maximum lengths beside it, until a key waits.
void CreateHelp();

}  // namespace vimo

#endif  // VIMO_CARDS_CREATE_H_
