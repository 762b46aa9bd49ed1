#include "listing/printer_listing.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "cards/card_file.h"
#include "design/labels.h"
#include "listing/card_lines.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/lock_wait.h"
#include "platform/printer.h"
#include "platform/run_error.h"
#include "records/card_record.h"
#include "shell/program_state.h"
#include "shell/screen_helpers.h"

namespace vimo {
namespace {

constexpr size_t kCardsPerPage = 50;

// Shows the printer dialog until P or F is typed; true for P.
bool AskPrintAgain() {
  PopupBox(20, 10, 60, 20, 14, 4);
  uint8_t key;
  do {
    ClearWindow();
    Beep();
    static constexpr PlacedText kPrinterFault[] = {
        {6, 2, "[ Printer fejl - Check printer ]"_cp},
        {1, 3, "-----------------------------------------"_cp},
        {12, 5, "< P: PRINT   >"_cp},
        {12, 6, "< F: FORTRYD >"_cp},
    };
    WritePlaced(kPrinterFault);
    MoveCursor(11, 2);
    key = UpcaseKey(GetKey());
  } while (key != 'P' && key != 'F');
  return key == 'P';
}

void WritePrintingMessage() {
  WriteAt(5, 2, "* Filen: "_cp);
  WriteGlyphs(State.CardFileName);
  Write(" skrives til printer *"_cp);
}

}  // namespace

void CheckPrinter() {
  do {
    if (PrinterTestWrite(" ")) {
      State.OutputTarget = 'p';
      try {
        ListToPrinter();
      } catch (const CommandAbandoned&) {
        PrinterEndJob();  // what was printed is one job, not the start of the next
        throw;
      }
      // The test blank began the job, so it ends here even when the file
      // is empty and nothing else was printed.
      PrinterEndJob();
      return;
    }
  } while (AskPrintAgain());
}

void ListToPrinter() {
  ClearWindow();
  if (State.CardFile.RecordCount() == 0) {
    ShowFileEmpty();
    return;
  }
  PopupBox(15, 10, 65, 12, 0, 2);
  ClearWindow();
  WritePrintingMessage();
  if (const DiskError error = State.CardFile.OpenRecordFile(kCardSize))
    RunError(error, "åbning af", State.CardFile.name());

  Print("Side 1 - Indhold af filen: "_cp);
  Print(State.CardFileName);
  Print(" ");
  PrintLineEnd();
  Print(std::string(78, '-'));
  // Ends the dash line and prints the label line; its screen labels fall
  // outside the box and follow the message until the box is cleared.
  ShowListHeader();
  ClearWindow();
  WritePrintingMessage();
  Print(" ");
  PrintLineEnd();

  int64_t next_page = 2;  // page numbers go on past 255 in a long file
  // A page of cards at a time, as the screen listing reads them.
  while (LoadCardPage(kCardsPerPage)) {
    for (const CardRecord& card : State.CardBuffer) {
      Print(CardLine(card, 15));
      PrintLineEnd();
    }
    if (State.CardBuffer.size() == kCardsPerPage) {
      Print("\f");
      Print("Side ");
      PrintNumber(next_page);
      PrintLineEnd();
      ++next_page;
    }
  }
}

}  // namespace vimo
