// Deleting a card file (F5), after the user has named it and confirmed.
#ifndef VIMO_CARDS_DELETE_H_
#define VIMO_CARDS_DELETE_H_

namespace vimo {

void DeleteCardFile();

}  // namespace vimo

#endif  // VIMO_CARDS_DELETE_H_
