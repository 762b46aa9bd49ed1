#include "shell/pause_screen.h"

#include "console/console.h"
#include "os/cp865.h"
#include "state/screen_helpers.h"

namespace vimo {

void PauseScreen() {
  SeedRandom();
  ResetColours();
  int row = 1;
  for (;;) {
    SetTextColour(RandomBelow(14) + 1);
    for (int column = 2; column <= 67; ++column) {
      WriteAt(column, row, "VIMO Vizevuri"_cp);
      WaitMs(300);
      ClearWindow();
      // Tested after the write: the sweep that starts on row 25 shows once
      // there and carries on along row 1 in the same colour.
      if (row > 23) row = 1;
      if (KeyWaiting()) return;
    }
    row += 3;
    if (KeyWaiting()) return;
  }
}

}  // namespace vimo
