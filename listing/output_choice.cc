#include "listing/output_choice.h"

#include "cards/card_file.h"
#include "design/colours.h"
#include "listing/printer_listing.h"
#include "listing/screen_listing.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "shell/program_state.h"
#include "shell/screen_helpers.h"

namespace vimo {
namespace {

void ClearChoice() {
  for (int row : {8, 9, 11}) {
    MoveCursor(40, row);
    ClearToRowEnd();
  }
}

// Clears the choice and opens the card file the user names; a file that
// cannot be opened gets the banner, with row 24 cleared from column 1.
bool OpenFileToList() {
  ClearChoice();
  if (!OpenCardFile()) {
    ShowFileNotFound(1);
    return false;
  }
  WriteChar(' ');
  return true;
}

}  // namespace

void ChooseOutput() {
  static constexpr PlacedText kChoices[] = {
      {40, 8, "< P - Printer >   "_cp},
      {40, 9, "< S - Skærm   >     "_cp},
      {40, 11, " tast P eller S: "_cp},
  };
  WritePlaced(kChoices);
  State.OutputTarget = GetKey();
  State.OutputTarget = UpcaseKey(State.OutputTarget);

  if (State.OutputTarget == 'P') {
    if (!OpenFileToList()) return;
    // Nothing is printed while another program keeps the file from being read.
    State.CardFile.AwaitWholeFileLock(/*exclusive=*/false);
    CheckPrinter();
    ResetColours();
    LoadColours();
    CloseCardFile();
  } else if (State.OutputTarget == 'S') {
    if (!OpenFileToList()) return;
    ResetColours();
    LoadColours();
    ListToScreen();
    CloseCardFile();
  }
}

}  // namespace vimo
