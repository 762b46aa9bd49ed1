// Finding a card by its name and changing it (menu 4).
#ifndef VIMO_EDIT_FIND_UPDATE_H_
#define VIMO_EDIT_FIND_UPDATE_H_

namespace vimo {

void FindAndUpdate();

}  // namespace vimo

#endif  // VIMO_EDIT_FIND_UPDATE_H_
