#include "listing/screen_listing.h"

#include <cstddef>
#include <string_view>

#include "cards/card_file.h"
#include "console/console.h"
#include "design/card_form.h"
#include "design/labels.h"
#include "listing/card_lines.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

constexpr size_t kCardsPerPage = 8;

// The file name, the two rules, the page prompt on the lower rule and the
// column heads. Leaves the cursor after the fourth label on row 4.
void DrawPageHeading(std::string_view prompt) {
  WriteAt(2, 2, "Indhold af filen: "_cp);
  WriteGlyphs(State.CardFileName);
  MoveCursor(1, 3);
  DrawRule();
  MoveCursor(1, 23);
  DrawRule();
  WriteAt(2, 23, prompt);
  ShowListHeader();
}

}  // namespace

void ListToScreen() {
  ClearWindow();
  if (State.CardFile.RecordCount() == 0) {
    ShowFileEmpty();
  } else {
    DrawPageHeading("[ Tryk på en tast ]"_cp);
    // Both headings leave the cursor at column 1 two rows below the row the
    // fourth label ended on; every card starts and ends with a line end, so
    // the cards stand on every second row.
    for (int i = 0; i < 80; ++i) WriteChar(' ');
    WriteLineEnd();
    // A page of cards at a time, read just before it is shown: the
    // memory of a listing does not grow with the file.
    while (LoadCardPage(State.CardFile, kCardsPerPage)) {
      for (const CardRecord& card : State.CardBuffer) {
        WriteLineEnd();
        WriteGlyphs(CardLine(card, kNumberForm.line_width));
        WriteLineEnd();
      }
      if (State.CardBuffer.size() == kCardsPerPage) {
        GetKey();
        ClearWindow();
        DrawPageHeading("[ Videre...tryk på en tast ]"_cp);
        WriteLineEnd();
        WriteLineEnd();
      }
    }
  }
  WriteAt(55, 2, "* Slut på fil * "_cp);
  MoveCursor(2, 23);
  ClearToRowEnd();
  MoveCursor(1, 23);
  DrawRule();
  PressAnyKey();
}

}  // namespace vimo
