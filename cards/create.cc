/*
 * Takes new cards from the keyboard into a card file that is emptied first, and shows help for
 * that entry screen. The command asks for the file and a confirmation, then hands the entry loop
 * to the card-file frame, which has the file open while the loop runs. Loop and help draw the same
 * labels and frame, so their rows match.
 */
#include "cards/create.h"

#include <string>
#include <string_view>

#include "cards/card_entry.h"
#include "cards/card_file.h"
#include "console/console.h"
#include "console/line_input.h"
#include "design/card_form.h"
#include "design/labels.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

constexpr PlacedText kCreateTexts[] = {
    {2, 2, "OPRET"_cp},
    {6, 5, "OPRETTELSE AF KARTOTEK"_cp},
    {32, 5, "< !!! afslutter >"_cp},
};

// The fixed parts of the create screen and its help screen.
void DrawCreateFrame(std::string_view bottom_text, int bottom_column) {
  MoveCursor(1, 3);
  DrawRule();
  MoveCursor(1, 23);
  DrawRule();
  WriteAt(bottom_column, 24, bottom_text);
  WritePlaced(kCreateTexts);
}

void ClearHint() {
  MoveCursor(32, 5);
  ClearToRowEnd();
}

void ShowNumberHint() {
  ClearHint();
  WriteAt(32, 5, "< max 4 cifre >"_cp);
}

}  // namespace

void CreateCommand() {
  AskCardFileName();
  ClearWindow();
  Beep();
  WriteAt(10, 10, "Evt fil med samme navn vil blive slettet! OK? j/n: "_cp);
  const uint8_t answer = ReadAnswer();
  // Only n or N stops here; any other answer, even a bare Enter, goes on to empty the file.
  if (answer == 'n' || answer == 'N') return;
  RunCardFileCommand(CreateCardFile, {.opening = CardFileOpening::kCreate});
}

void CreateCardFile() {
  CardRecord& card = State.CurrentCard;
  ClearWindow();
  ShowEntryLabels();
  DrawCreateFrame("VIMO Vizevuri"_cp, 35);
  MoveCursor(kEntryInputColumn, kNameForm.entry_row);
  std::string name = ReadLine(kNameForm.create_capacity);
  ClearHint();
  // The end mark counts only as a name and must match exactly: "!!! " with a trailing space
  // becomes a card, and so does an empty name.
  while (name != "!!!") {
    card.Name = name;
    std::string field2;
    do field2 = ReadEntryField(kField2Form, kField2Form.create_capacity);
    while (field2.empty());
    card.Field2 = field2;
    do card.Field3 = ReadEntryField(kField3Form, kField3Form.create_capacity);
    while (card.Field3.Size() == 0);
    card.Number = ReadEntryNumber(kNumberForm.create_capacity, ShowNumberHint);
    ClearHint();
    // Each card is written once its number is accepted, so ending later loses none of the earlier
    // ones.
    if (!State.CardFile.AppendRecord(&card)) {
      ShowFileNotFound();  // removed or replaced by another program
      return;
    }
    WriteAt(32, 5, "< !!! afslutter >"_cp);
    MoveCursor(kEntryPromptColumn, kNameForm.entry_row);
    ClearToRowEnd();
    Write("Indtast navn:      "_cp);
    name = ReadLine(kNameForm.create_capacity);
  }
}

void CreateHelp() {
  ShowEntryLabels();
  DrawCreateFrame("HJÆLPE SKÆRM - TRYK PÅ EN TAST"_cp, 28);
  PopupBox(30, 9, 70, 16, 0, 2);
  ClearWindow();
  // The empty lines skip the rows between fields, putting the limits on rows 9, 11, 13 and 15.
  for (std::string_view line : {"<< Max 20 tegn"_cp, ""_cp, "<< Max 10 tegn"_cp, ""_cp,
                                "<< Max 20 tegn"_cp, ""_cp, "<< Max 4 tegn ( skal være tal )"_cp}) {
    Write(line);
    WriteLineEnd();
  }
  // The key is left unread, for the menu to act on.
  WaitUntilKeyWaiting();
  WaitMs(10);
}

}  // namespace vimo
