// Adding cards at the end of an existing card file (menu 2).
#ifndef VIMO_CARDS_ADD_H_
#define VIMO_CARDS_ADD_H_

namespace vimo {

// Takes cards one after another, each written as soon as its number is
// valid, until the user answers "n" to more. Expects CardFile open after
// its last card.
void AddCards();

}  // namespace vimo

#endif  // VIMO_CARDS_ADD_H_
