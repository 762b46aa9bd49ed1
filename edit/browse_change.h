// Walking through all cards, changing any of them (menu 5).
#ifndef VIMO_EDIT_BROWSE_CHANGE_H_
#define VIMO_EDIT_BROWSE_CHANGE_H_

namespace vimo {

void BrowseAndChange();

}  // namespace vimo

#endif  // VIMO_EDIT_BROWSE_CHANGE_H_
