// The design-change menu (F3): redesign the main menu, the labels or the
// colours at any time.
#ifndef VIMO_DESIGN_DESIGN_MENU_H_
#define VIMO_DESIGN_DESIGN_MENU_H_

namespace vimo {

void DesignMenu();

}  // namespace vimo

#endif  // VIMO_DESIGN_DESIGN_MENU_H_
