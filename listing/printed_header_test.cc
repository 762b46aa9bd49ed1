#include "listing/printed_header.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "design/labels.h"
#include "os/run_error.h"
#include "state/program_state.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

class PrintedHeaderTest : public ::testing::Test {
 protected:
  PrintedHeaderTest() { InstallDesignFiles(vc.disk); }
  VirtualConsole vc;
};

TEST_F(PrintedHeaderTest, ListHeaderIsPrintedForPrinterTargets) {
  for (uint8_t target : {'p', 'P'}) {
    vc.printer.output.clear();
    State.OutputTarget = static_cast<Output>(target);
    ShowListHeader(PrintListHeader);
    EXPECT_EQ(vc.printer.output, " \r\nNavn" + std::string(21, ' ') + "Adresse" +
                                     std::string(23, ' ') + "By" + std::string(15, ' ') +
                                     "Tlf \r\n");
  }
  for (uint8_t target : {'S', 'f'}) {
    vc.printer.output.clear();
    State.OutputTarget = static_cast<Output>(target);
    ShowListHeader(PrintListHeader);
    EXPECT_EQ(vc.printer.output, "");
  }
}

TEST_F(PrintedHeaderTest, PrinterFailureInTheHeaderEndsTheRun) {
  State.OutputTarget = Output::kPrinting;
  vc.printer.byte_budget = 3;
  const RunResult r = vc.Run([] { ShowListHeader(PrintListHeader); });
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, kDeviceWriteFault);
}

// The editor runs on the whole screen; once it is done the box the header
// was called in is back as it stood, and the header goes on from there.
TEST_F(PrintedHeaderTest, MissingLabelsAreDesignedOnTheWholeScreenEvenFromABox) {
  vc.disk.files.erase("design.002");
  State.OutputTarget = Output::kPrinting;
  SetWindow(15, 10, 65, 12);  // the printer listing's message box
  SetBackground(2);
  ClearWindow();
  MoveCursor(5, 2);
  Write("* Filen: kort.dat skrives til printer *");
  ScreenModel box = vc.screen();
  std::string editor_rows;
  Window editor_window;
  vc.Key(' ').Line("Navn").Line("Gade").Line("By").Type("Tlf");
  vc.Then([&] {
      editor_rows = vc.RowText(6) + "|" + vc.RowText(10);
      editor_window = vc.screen().window();
    }).Enter();
  ASSERT_FALSE(vc.Run([] { ShowListHeader(PrintListHeader); }).script_exhausted);
  // The last label typed where the editor asks, from column 65.
  EXPECT_EQ(editor_rows,
            "     Indtast < navn max 9 tegn >: Navn|"
            "               navnet SKAL henvise til et tal på max 4 tegn) >: Tlf");
  EXPECT_EQ(editor_window, Window{});
  EXPECT_EQ(vc.printer.output, " \r\nNavn" + std::string(24, ' ') + "Gade" + std::string(23, ' ') +
                                   "By" + std::string(15, ' ') + "Tlf \r\n");
  // The header's screen labels fall outside the box, as when the file is
  // there: they follow the message at the cursor.
  box.ClearToRowEnd();
  box.Put("NavnGadeByTlf");
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      ASSERT_EQ(vc.CellAt(column, row), box.At(column, row)) << column << ", " << row;
  EXPECT_EQ(vc.screen().window(), (Window{15, 10, 65, 12}));
}

}  // namespace
}  // namespace vimo
