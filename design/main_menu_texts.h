// The main menu's heading, title and item texts, kept in design.001.
#ifndef VIMO_DESIGN_MAIN_MENU_TEXTS_H_
#define VIMO_DESIGN_MAIN_MENU_TEXTS_H_

namespace vimo {

// Clears the window and draws the user's ten texts (designing them first
// when design.001 is missing). The main loop draws the numbers and frame.
void ShowMainMenu();
// Asks for the ten texts anew and replaces design.001.
void EditMainMenu();

}  // namespace vimo

#endif  // VIMO_DESIGN_MAIN_MENU_TEXTS_H_
