#include "listing/printer_listing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cards/card_file.h"
#include "console/console.h"
#include "console/lock_wait.h"
#include "console/platform.h"
#include "console/printer.h"
#include "design/card_form.h"
#include "design/labels.h"
#include "listing/card_lines.h"
#include "listing/printed_header.h"
#include "os/cp865.h"
#include "os/run_error.h"
#include "records/card_record.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

constexpr size_t kCardsPerPage = 50;

constexpr int kWhyRow = 24;

// Row 24 as it stood before the dialog told why the printer is not ready,
// given back when the dialog goes.
class SavedWhyRow {
 public:
  SavedWhyRow() {
    for (int column = 1; column <= kScreenColumns; ++column)
      cells_[column - 1] = CurrentPlatform().screen.At(column, kWhyRow);
  }
  void Restore() const {
    MainColours();
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = cells_[column - 1];
      MoveCursor(column, kWhyRow);
      SetTextColour(cell.fg);
      SetBackground(cell.bg);
      WriteGlyphs(std::string(1, static_cast<char>(cell.ch)));
    }
  }

 private:
  std::array<Cell, kScreenColumns> cells_;
};

// The dialog's box: (20, 10)-(60, 20), yellow on red.
void SelectDialogBox() {
  SetWindow(20, 10, 60, 20);
  SetTextColour(14);
  SetBackground(4);
}

// Shows the printer dialog until P or F is typed; true for P. When the
// printer says why it is not ready, row 24 says so meanwhile.
bool AskPrintAgain() {
  const std::string why = PrinterErrorLine();
  const SavedWhyRow saved;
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
    if (!why.empty()) {
      MainColours();
      MoveCursor(1, kWhyRow);
      ClearToRowEnd();
      WriteAt(2, kWhyRow, std::string_view(why).substr(0, kScreenColumns - 1));
      SelectDialogBox();
    }
    MoveCursor(11, 2);
    key = UpcaseKey(GetKey());
  } while (key != 'P' && key != 'F');
  if (!why.empty()) {
    saved.Restore();
    SelectDialogBox();
  }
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
      State.OutputTarget = Output::kPrinting;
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
  ShowListHeader(PrintListHeader);
  ClearWindow();
  WritePrintingMessage();
  Print(" ");
  PrintLineEnd();

  int64_t next_page = 2;  // page numbers go on past 255 in a long file
  // A page of cards at a time, as the screen listing reads them.
  while (LoadCardPage(State.CardFile, kCardsPerPage)) {
    for (const CardRecord& card : State.CardBuffer) {
      Print(CardLine(card, kPrintedNumberWidth));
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
