#include "query/sorted_view.h"

#include "cards/card_file.h"
#include "query/name_sort.h"
#include "shell/platform/console.h"
#include "shell/platform/cp865.h"
#include "shell/program_state.h"
#include "shell/screen_helpers.h"

namespace vimo {
namespace {

constexpr int kFirstRow = 6;
constexpr int kRowStep = 2;
constexpr int kPageEndRow = 22;  // eight names: rows 6 to 20

void ShowPageHeading() {
  WriteAt(2, 2, "SORTERE PÅ NAVNE/NR"_cp);
  MoveCursor(1, 3);
  DrawRule();
}

void NextPage() {
  MoveCursor(1, 22);
  DrawRule();
  WriteAt(4, 24, "Videre...tryk på en tast"_cp);
  GetKey();
  ClearWindow();
  ShowPageHeading();
}

void ShowEnd() {
  WriteAt(55, 2, "* Slut på fil * "_cp);
  MoveCursor(1, 22);
  DrawRule();
  MoveCursor(2, 23);
  ClearToRowEnd();
  PressAnyKey();
}

}  // namespace

void LoadSortedCards() {
  State.CardBuffer.clear();
  LoadCardBuffer();
  SortByName(State.CardBuffer);
}

void SortedView() {
  LoadSortedCards();
  ClearWindow();
  ShowPageHeading();
  int row = kFirstRow;
  for (const CardRecord& card : State.CardBuffer) {
    MoveCursor(6, row);
    WriteGlyphs(card.Name);
    row += kRowStep;
    if (row >= kPageEndRow) {
      NextPage();
      row = kFirstRow;
    }
  }
  ShowEnd();
}

}  // namespace vimo
