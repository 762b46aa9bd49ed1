#include "listing/output_choice.h"

#include "cards/card_file.h"
#include "console/console.h"
#include "design/colours.h"
#include "listing/printer_listing.h"
#include "listing/screen_listing.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

void ClearChoice() {
  for (int row : {8, 9, 11}) {
    MoveCursor(40, row);
    ClearToRowEnd();
  }
}

// The full screen in the user's colours.
void RestoreColours() {
  ResetColours();
  LoadColours();
}

void PrintCardFile() {
  // Nothing is printed while another program keeps the file from being read.
  State.CardFile.AwaitWholeFileLock(/*exclusive=*/false);
  CheckPrinter();
  RestoreColours();
}

// The choice cleared, `list` runs on the card file the user names; a file
// that cannot be opened gets the banner, with row 24 cleared from column 1.
void ListCardFile(void (*list)(), void (*before)()) {
  ClearChoice();
  RunCardFileCommand(list, {.clear_from_column = 1, .before = before});
}

}  // namespace

void ChooseOutput() {
  static constexpr PlacedText kChoices[] = {
      {40, 8, "< P - Printer >   "_cp},
      {40, 9, "< S - Skærm   >     "_cp},
      {40, 11, " tast P eller S: "_cp},
  };
  WritePlaced(kChoices);
  State.OutputTarget = static_cast<Output>(UpcaseKey(GetKey()));

  if (State.OutputTarget == Output::kPrinter) {
    ListCardFile(PrintCardFile, nullptr);
  } else if (State.OutputTarget == Output::kScreen) {
    ListCardFile(ListToScreen, RestoreColours);
  }
}

}  // namespace vimo
