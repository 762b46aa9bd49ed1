// The user's colour scheme, kept in design.003.
#ifndef VIMO_DESIGN_COLOURS_H_
#define VIMO_DESIGN_COLOURS_H_

namespace vimo {

// Clears the window, then selects the user's colours on the whole screen
// (designing them first when design.003 is missing). Nothing is cleared in
// the new colours; the caller's next clear does that.
void LoadColours();
// Asks for the background (0..7) and text colour (0..15) and replaces
// design.003. The new colours take effect at the next LoadColours.
void EditColours();

}  // namespace vimo

#endif  // VIMO_DESIGN_COLOURS_H_
