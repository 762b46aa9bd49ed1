#include "listing/printer_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "listing/output_choice.h"
#include "os/cp865.h"
#include "os/posix_printer.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

std::string B(int n) { return std::string(n, ' '); }

// Three cards, the last one holding bytes below 32 in its name.
std::string SmallFile() {
  std::string odd = CardBytes({"abcde", "", "", 32767});
  odd[2] = 1;
  odd[3] = 10;
  odd[4] = 13;
  return CardBytes({"Hansen", "Gade 1", "Aarhus", 42}) +
         CardBytes({"Æbelø", "Søndergade 10", "Ørsted", -7}) + odd;
}

// What the printer takes for SmallFile() as kort.dat with the default labels.
std::string SmallFilePrintout() {
  std::string out = " Side 1 - Indhold af filen: kort.dat \r\n";
  out += std::string(78, '-') + " \r\n";
  out += "Navn" + B(21) + "Adresse" + B(23) + "By" + B(15) + "Tlf" + " \r\n";
  out += " \r\n";
  out += "Hansen" + B(21) + "Gade 1" + B(24) + "Aarhus" + B(13) + "42\r\n";
  out += Utf8ToCp865("Æbelø" + B(15) + "Søndergade 10" + B(24) + "Ørsted" + B(13) + "-7") + "\r\n";
  out += "a\x01\n\re" + B(28) + B(30) + B(10) + "32767\r\n";
  return out;
}

class PrinterListingTest : public ::testing::Test {
 protected:
  PrinterListingTest() { InstallDesignFiles(vc.disk); }
  // Chooses the printer for kort.dat, then types `keys`.
  RunResult Print(const std::string& cards, std::string_view keys = "") {
    vc.disk.files["kort.dat"] = cards;
    vc.Key('p').Line("kort");
    for (char key : keys) vc.Key(static_cast<uint8_t>(key));
    return vc.Run(ChooseOutput);
  }
  // Nothing is left waiting, the file is closed and unchanged.
  void ExpectFinished(const RunResult& r, const std::string& cards) {
    EXPECT_FALSE(r.script_exhausted);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(vc.keys_left(), 0u);
    EXPECT_EQ(vc.disk.open_files(), 0);
    EXPECT_EQ(vc.disk.Bytes("kort.dat"), cards);
    // The screen cleared and the user's colours selected for the next clear.
    EXPECT_EQ(vc.ScreenText(), std::string(24, '\n'));
    EXPECT_EQ(vc.screen().window(), Window{});
    EXPECT_EQ(vc.screen().TextColour(), 14);
    EXPECT_EQ(vc.screen().Background(), 1);
  }
  VirtualConsole vc;
};

TEST_F(PrinterListingTest, SmallFileByteForByte) {
  const RunResult r = Print(SmallFile());
  ExpectFinished(r, SmallFile());
  EXPECT_EQ(vc.printer.output, SmallFilePrintout());
  EXPECT_EQ(vc.printer.jobs, 1);
  EXPECT_TRUE(vc.tones.empty());  // no dialog
  EXPECT_EQ(State.OutputTarget, Output::kPrinting);
}

TEST_F(PrinterListingTest, FormFeedAndPageLineAfterEveryFiftyCards) {
  const std::string kort51 = "Kort 51" + B(22) + "Gade" + B(28) + "By" + B(13) + "51\r\n";
  const struct {
    int cards;
    std::string after_form_feed;
  } cases[] = {{50, "Side 2\r\n"}, {51, "Side 2\r\n" + kort51}};
  for (const auto& c : cases) {
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.disk.files["kort.dat"] = NumberedCards(c.cards);
    vc.Key('p').Line("kort");
    ASSERT_FALSE(vc.Run(ChooseOutput).script_exhausted);
    const std::string& out = vc.printer.output;
    const size_t form_feed = out.find('\f');
    ASSERT_NE(form_feed, std::string::npos) << c.cards;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 1) << c.cards;
    EXPECT_EQ(out.substr(form_feed + 1), c.after_form_feed) << c.cards;
    const std::string page1 = out.substr(0, form_feed);
    EXPECT_TRUE(page1.ends_with(B(13) + "50\r\n")) << c.cards;
    // Four heading lines and fifty cards.
    EXPECT_EQ(std::count(page1.begin(), page1.end(), '\n'), 54) << c.cards;
  }
}

TEST_F(PrinterListingTest, MoreCardsThanA16BitCountAndPagesPast255) {
  std::string cards;
  const std::string card = CardBytes({"Kort", "", "", 1});
  for (int i = 0; i < 40000; ++i) cards += card;
  ASSERT_FALSE(Print(cards).script_exhausted);
  const std::string& out = vc.printer.output;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 800);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4 + 40000 + 800);
  EXPECT_NE(out.find("\fSide 256\r\nKort"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\fSide 801\r\n"));
  EXPECT_EQ(vc.printer.jobs, 1);
}

TEST_F(PrinterListingTest, AReadErrorPartWayEndsTheRunAfterThePagesBefore) {
  // 6000 cards, 570,000 bytes: reads past the first 300,000 bytes fail.
  vc.disk.fail_reads_past = 300000;
  const RunResult r = Print(NumberedCards(6000));
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 100) << r.report;
  // The cards before the failure are on paper, none after it.
  const std::string& out = vc.printer.output;
  EXPECT_NE(out.find("\r\nKort 1000 "), std::string::npos);
  EXPECT_EQ(out.find("\r\nKort " + std::to_string(300000 / 95 + 1) + " "), std::string::npos);
}

TEST_F(PrinterListingTest, DialogWhenThePrinterIsNotReady) {
  vc.printer.writes_to_fail = 1;
  ASSERT_TRUE(Print(SmallFile()).script_exhausted);
  // The box (20, 10)-(60, 20), yellow on red, with its black shadow.
  EXPECT_EQ(vc.Text(25, 11, 32), "[ Printer fejl - Check printer ]");
  EXPECT_EQ(vc.Text(19, 12, 43), " " + std::string(41, '-') + " ");
  EXPECT_EQ(vc.Text(31, 14, 14), "< P: PRINT   >");
  EXPECT_EQ(vc.Text(31, 15, 14), "< F: FORTRYD >");
  EXPECT_EQ(vc.CellAt(25, 11), (Cell{'[', 14, 4}));
  EXPECT_EQ(vc.CellAt(60, 20).bg, 4);
  EXPECT_EQ(vc.CellAt(61, 21).bg, 0);
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 30);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 11);
  EXPECT_EQ(vc.tones.size(), 1u);
  EXPECT_EQ(vc.printer.output, "");
}

// The dialog stays as it is drawn; row 24 says why the printer is not
// ready while it is shown, and is given back as it was when it goes.
TEST_F(PrinterListingTest, Row24SaysWhyWhileTheDialogIsShown) {
  const std::string why = "Ingen printer: sæt VIMO_PRINTER, se man vimo";
  std::vector<std::vector<Cell>> row24;  // at each write
  vc.printer.on_write = [&](std::string_view) {
    row24.emplace_back();
    for (int column = 1; column <= 80; ++column) row24.back().push_back(vc.CellAt(column, 24));
  };
  vc.printer.writes_to_fail = 1;
  vc.printer.error_line = Utf8ToCp865(why);
  int dialogs = 0;
  const auto check_dialog = [&] {
    ++dialogs;
    EXPECT_EQ(vc.Text(25, 11, 32), "[ Printer fejl - Check printer ]");
    EXPECT_EQ(vc.Row(24), " " + why + B(79 - static_cast<int>(Utf8ToCp865(why).size())));
    for (int column : {1, 2, 80}) {
      EXPECT_EQ(vc.CellAt(column, 24).fg, 14) << column;  // the main colours
      EXPECT_EQ(vc.CellAt(column, 24).bg, 1) << column;
    }
    EXPECT_EQ(vc.Text(31, 14, 14), "< P: PRINT   >");
    EXPECT_EQ(vc.Text(31, 15, 14), "< F: FORTRYD >");
    EXPECT_EQ(vc.CellAt(25, 11), (Cell{'[', 14, 4}));
    EXPECT_EQ(vc.screen().window(), (Window{20, 10, 60, 20}));
    EXPECT_EQ(vc.screen().CursorScreenColumn(), 30);
    EXPECT_EQ(vc.screen().CursorScreenRow(), 11);
  };
  // x draws the dialog again; P finds the printer ready.
  vc.disk.files["kort.dat"] = SmallFile();
  vc.Key('p').Line("kort").Then(check_dialog).Key('x').Then(check_dialog).Key('P');
  ExpectFinished(vc.Run(ChooseOutput), SmallFile());
  EXPECT_EQ(dialogs, 2);
  ASSERT_GE(row24.size(), 3u);
  EXPECT_EQ(row24[1], row24[0]) << "the retry's test write";
  EXPECT_EQ(row24.back(), row24[0]) << "the listing";
  EXPECT_EQ(vc.printer.output, SmallFilePrintout());
}

TEST_F(PrinterListingTest, ALongReasonIsCutAtTheRowEnd) {
  vc.printer.writes_to_fail = 1;
  vc.printer.error_line = std::string(100, 'x');
  ASSERT_TRUE(Print(SmallFile()).script_exhausted);
  EXPECT_EQ(vc.Row(24), " " + std::string(79, 'x'));
  EXPECT_EQ(vc.RowText(25), "");
}

// A printer path that cannot be opened names itself and what is wrong on
// row 24, with the real printer of the program.
TEST_F(PrinterListingTest, Row24SaysWhatIsWrongWithAPrinterPath) {
  PrinterSettings settings;
  settings.printer = "/no/such/dir/print.out";
  PosixPrinter printer(settings);
  CurrentPlatform().printer = &printer;
  EXPECT_TRUE(Print(SmallFile()).script_exhausted);
  EXPECT_EQ(vc.Text(25, 11, 32), "[ Printer fejl - Check printer ]");
  const std::string why = "/no/such/dir/print.out: mappen findes ikke";
  EXPECT_EQ(vc.Row(24), " " + why + B(79 - static_cast<int>(why.size())));
  CurrentPlatform().printer = &vc.printer;
}

TEST_F(PrinterListingTest, PAfterTheDialogPrintsOnce) {
  vc.printer.writes_to_fail = 1;
  const RunResult r = Print(SmallFile(), "P");
  ExpectFinished(r, SmallFile());
  EXPECT_EQ(vc.printer.output, SmallFilePrintout());
  EXPECT_EQ(vc.printer.jobs, 1);
  EXPECT_EQ(vc.tones.size(), 1u);
}

TEST_F(PrinterListingTest, OtherKeysRedrawPTestsAgainAndFGivesUp) {
  vc.printer.writes_to_fail = 2;
  const RunResult r = Print(SmallFile(), "xPf");
  ExpectFinished(r, SmallFile());
  EXPECT_EQ(vc.printer.output, "");
  EXPECT_EQ(vc.printer.jobs, 0);
  EXPECT_EQ(vc.tones.size(), 3u);  // a beep each time the dialog is drawn
}

TEST_F(PrinterListingTest, EmptyFilePrintsOnlyTheTestBlank) {
  const RunResult r = Print("");
  ExpectFinished(r, "");
  EXPECT_EQ(vc.printer.output, " ");
  EXPECT_EQ(vc.printer.jobs, 1);
  EXPECT_EQ(vc.tones.size(), 1u);
}

TEST_F(PrinterListingTest, PrinterFailingMidListingEndsTheRun) {
  // 1: the test blank only; 150: in the label line; 300: at the second card.
  for (int budget : {1, 150, 300}) {
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.disk.files["kort.dat"] = SmallFile();
    vc.printer.byte_budget = budget;
    vc.Key('p').Line("kort");
    const RunResult r = vc.Run(ChooseOutput);
    EXPECT_TRUE(r.ended) << budget;
    EXPECT_EQ(r.exit_code, 160) << budget;
    EXPECT_NE(r.report.find("160"), std::string::npos) << budget;
    EXPECT_EQ(vc.printer.output, SmallFilePrintout().substr(0, vc.printer.output.size())) << budget;
    EXPECT_LE(vc.printer.output.size(), static_cast<size_t>(budget)) << budget;
    EXPECT_EQ(vc.disk.Bytes("kort.dat"), SmallFile()) << budget;
    EXPECT_EQ(vc.printer.jobs, 0) << budget;
    // The green box (15, 10)-(65, 12) holds the message alone.
    EXPECT_EQ(vc.Text(15, 11, 51), B(4) + "* Filen: kort.dat skrives til printer *" + B(8))
        << budget;
    EXPECT_EQ(vc.Text(15, 12, 51), B(51)) << budget;
    EXPECT_EQ(vc.CellAt(19, 11), (Cell{'*', 0, 2})) << budget;
  }
}

// Writes to a printer may block: the user sees the box for the whole print,
// not the picture from before it.
TEST_F(PrinterListingTest, TheBoxIsOnTheTerminalWhileThePrinterTakesTheListing) {
  std::vector<std::string> seen;  // row 11 as presented, at each write
  vc.printer.on_write = [&](std::string_view) { seen.push_back(vc.PresentedRowText(11)); };
  ExpectFinished(Print(NumberedCards(60)), NumberedCards(60));
  ASSERT_GT(seen.size(), 100u);
  EXPECT_EQ(seen[0], "") << "the test blank, before the box";
  for (size_t i = 1; i < seen.size(); ++i)
    ASSERT_EQ(seen[i], B(18) + "* Filen: kort.dat skrives til printer *") << "write " << i;
}

TEST_F(PrinterListingTest, AJobThatFailsEndsTheRunWithItsStatus) {
  vc.printer.fail_job = true;
  const RunResult r = Print(SmallFile());
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 160);
  EXPECT_NE(r.report.find("status 1"), std::string::npos) << r.report;
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), SmallFile());
  EXPECT_EQ(vc.printer.output, SmallFilePrintout());
}

// The command's own words follow the report, on a line of their own.
TEST_F(PrinterListingTest, TheReportIsFollowedByTheCommandsLastErrorLine) {
  vc.printer.fail_job = true;
  vc.printer.error_line = Utf8ToCp865("lp: Fejl - køen findes ikke");
  const RunResult r = Print(SmallFile());
  EXPECT_EQ(r.exit_code, 160);
  EXPECT_EQ(r.report,
            "vimo: køretidsfejl 160 (skrivefejl på enheden): udskrift til printeren "
            "(kommandoen sluttede med status 1)\nlp: Fejl - køen findes ikke");
}

}  // namespace
}  // namespace vimo
