#include "cards/create.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/console.h"
#include "records/import_rollback.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/screen_picture.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// A new console and disk for each test, holding only the design files, so a file found beside them
// was put there by the test or by the command.
class CreateTest : public ::testing::Test {
 protected:
  CreateTest() { InstallDesignFiles(vc.disk); }
  VirtualConsole vc;
};

// Only "N" and "n" keep the file. An empty line, "j" and a letter with no meaning here all empty
// it, so the default is to go on.
TEST_F(CreateTest, WarningAnswersNLeaveTheFileAndOthersEmptyIt) {
  const std::string old = CardBytes({"gammel", "x", "y", 1});
  for (const char* answer : {"N", "n", "", "j", "x"}) {
    // Put back in each round, because an earlier answer may have emptied it.
    vc.disk.files["kort.dat"] = old;
    vc.Line("kort").Line(answer);
    const bool empties = std::string(answer) != "N" && std::string(answer) != "n";
    // An answer that empties the file leads into the entry loop, which reads on until "!!!";
    // without that line the run would end as script_exhausted.
    if (empties) vc.Line("!!!");
    ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted) << answer;
    EXPECT_EQ(vc.disk.Bytes("kort.dat"), empties ? "" : old) << answer;
    EXPECT_FALSE(State.CardFile.IsOpen());
  }
}

// An import that was cut off left its rollback record: emptying the file
// puts it back first, so the record cannot later cut off the new cards.
TEST_F(CreateTest, EmptyingTheFileRemovesALeftRollbackRecord) {
  vc.disk.files["kort.dat"] = CardBytes({"gammel", "x", "y", 1});
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(vc.disk.Open("kort.dat", /*writable=*/true, &file));
  std::string made;
  ASSERT_FALSE(MakeRollbackRecord(vc.disk, *file, 0, vc.disk.Bytes("kort.dat"), &made));
  file.reset();
  vc.Line("kort").Line("j").Line("a").Line("b").Line("c").Line("1").Line("!!!");
  ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted);
  EXPECT_FALSE(vc.disk.Exists("kort.dat.rollback"));
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), CardBytes({"a", "b", "c", 1}));
}

// The old cards go to the trash before the file is emptied, and the file
// stays the same file (its inode: another program's locks and handles on
// it hold). A file new or without a byte puts nothing there.
TEST_F(CreateTest, EmptyingAFilePutsItsCardsInTheTrash) {
  const struct {
    const char* what;
    const char* bytes;  // of kort.dat before; null: none
    bool trashed;
  } cases[] = {
      {"three cards", "", true},
      {"an empty file", "", false},
      {"no file", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vc.disk.files.erase("kort.dat");
    vc.disk.trash.clear();
    const std::string old = c.trashed ? NumberedCards(3) : c.bytes ? c.bytes : "";
    if (c.bytes) vc.disk.files["kort.dat"] = old;
    const uint64_t id = c.bytes ? vc.disk.FileId("kort.dat") : 0;
    vc.Line("kort").Line("j").Line("!!!");
    ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted);
    EXPECT_EQ(vc.disk.Bytes("kort.dat"), "");
    if (c.bytes) {
      EXPECT_EQ(vc.disk.FileId("kort.dat"), id);
    }
    ASSERT_EQ(vc.disk.trash.size(), c.trashed ? 1u : 0u);
    if (c.trashed) {
      EXPECT_EQ(vc.disk.trash[0].name, "kort.dat");
      EXPECT_EQ(vc.disk.trash[0].bytes, old);
      EXPECT_FALSE(vc.disk.trash[0].moved);
    }
  }
}

// A cut-off import is put back before the old cards go to the trash: the
// trash holds the cards that were there before the import.
TEST_F(CreateTest, TheTrashHoldsTheFileAsBeforeACutOffImport) {
  const std::string before = NumberedCards(2);
  vc.disk.files["kort.dat"] = before;
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(vc.disk.Open("kort.dat", /*writable=*/true, &file));
  std::string made;
  ASSERT_FALSE(MakeRollbackRecord(vc.disk, *file, before.size(), NumberedCards(1), &made));
  file.reset();
  AppendAsAnotherProgram(vc.disk, "kort.dat", NumberedCards(1));
  vc.Line("kort").Line("j").Line("!!!");
  ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted);
  ASSERT_EQ(vc.disk.trash.size(), 1u);
  EXPECT_EQ(vc.disk.trash[0].bytes, before);
  EXPECT_FALSE(vc.disk.Exists("kort.dat.rollback"));
}

TEST_F(CreateTest, WarningScreen) {
  vc.Line("kort");
  EXPECT_TRUE(vc.Run(CreateCommand).script_exhausted);
  EXPECT_EQ(vc.RowText(10), "         Evt fil med samme navn vil blive slettet! OK? j/n:");
  // The text ends in column 59 and one blank follows it, so the answer is typed from column 61.
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 61);
  EXPECT_EQ(vc.tones.size(), 1u);
}

TEST_F(CreateTest, CardsUntilThreeExclamationMarks) {
  vc.Line("kort").Line("j");
  vc.Line("Hansen").Line("Storgade 1").Line("Odense").Line("12");
  // Only "!!!" exactly ends the entry, so "!!! " with a blank is a name. The empty lines are asked
  // again, "x" is refused as a number, and the blank before -7 is accepted.
  vc.Line("!!! ").Line("").Line("a").Line("").Line("b").Line("x").Line(" -7");
  // Of the 25 digits the first 20 are kept, the most an entry field takes. "$10" is hexadecimal
  // and gives 16.
  vc.Line("!!!!").Line("1234567890123456789012345").Line("c").Line("$10");
  vc.Line("!!!");
  ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted);
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), CardBytes({"Hansen", "Storgade 1", "Odense", 12}) +
                                           CardBytes({"!!! ", "a", "b", -7}) +
                                           CardBytes({"!!!!", "12345678901234567890", "c", 16}));
}

TEST_F(CreateTest, ExclamationMarksFirstGiveAnEmptyFile) {
  vc.Line("tom").Line("j").Line("!!!");
  ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted);
  EXPECT_EQ(vc.disk.Bytes("tom.dat"), "");
}

TEST_F(CreateTest, NumbersOutsideTheCardRangeAreAskedAgain) {
  // The first two numbers lie just or far outside -32768..32767 and "12a" is no number. Each costs
  // one more line at the same prompt, and the texts typed before it are kept.
  vc.Line("k").Line("j").Line("a").Line("b").Line("c").Line("40000").Line("-32769").Line("12a");
  vc.Line("32767").Line("!!!");
  ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted);
  EXPECT_EQ(vc.disk.Bytes("k.dat"), CardBytes({"a", "b", "c", 32767}));
}

TEST_F(CreateTest, EntryScreenAndItsHints) {
  vc.Line("k").Line("j").Line("Hansen").Line("Gade");
  EXPECT_TRUE(vc.Run(CreateCommand).script_exhausted);  // waiting for the third field
  // No hint on row 5 while the first card's fields are typed.
  EXPECT_TRUE(ScreenIs(vc.screen(), R"(

 OPRET
--------------------------------------------------------------------------------

     OPRETTELSE AF KARTOTEK



     Indtast Navn:      Hansen

     Indtast Adresse:   Gade

     Indtast By:

     Indtast Tlf:







--------------------------------------------------------------------------------
                                  VIMO Vizevuri

)"));
  // Columns and rows count from 1: the label and its blanks fill 24 columns, so the third field
  // begins in column 25.
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 25);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 13);
}

TEST_F(CreateTest, SecondCardPromptAndThePreviousCardStaying) {
  vc.Line("k").Line("j").Line("Hansen").Line("Gade").Line("By").Line("12");
  EXPECT_TRUE(vc.Run(CreateCommand).script_exhausted);  // waiting for the next name
  EXPECT_EQ(vc.RowText(9), "     Indtast navn:");
  EXPECT_EQ(vc.Text(32, 5, 17), "< !!! afslutter >");
  EXPECT_EQ(vc.Text(25, 11, 4), "Gade");  // rows 11 to 15 keep the last card
  EXPECT_EQ(vc.Text(25, 15, 2), "12");
  // A card takes 95 bytes: three texts of a length byte and 30 characters (3 * 31 = 93) and a
  // number of two bytes.
  EXPECT_EQ(vc.disk.Bytes("k.dat").size(), 95u);  // written as soon as the number was valid
}

TEST_F(CreateTest, NumberHint) {
  vc.Line("k").Line("j").Line("Hansen").Line("Gade").Line("By").Line("x");
  EXPECT_TRUE(vc.Run(CreateCommand).script_exhausted);
  EXPECT_EQ(vc.Text(32, 5, 15), "< max 4 cifre >");
  // The refused "x" is wiped from the field, leaving the label alone on the row.
  EXPECT_EQ(vc.RowText(15), "     Indtast Tlf:");
}

TEST_F(CreateTest, RefusedNameShowsTheBannerAndCreatesNothing) {
  // The name leads out of the directory. It is refused only after the warning is answered, and the
  // key then dismisses the banner.
  vc.Line("../x").Line("j").Key(' ');
  ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted);
  EXPECT_EQ(vc.Text(55, 2, 24), "* Filen er ikke fundet *");
  EXPECT_EQ(vc.disk.files.size(), 3u);  // the design files only
}

TEST_F(CreateTest, WriteFailureEndsTheRun) {
  // Room for the first card's 95 bytes but not for the second's: 5 bytes are left, and no part of
  // the second card stays in the file.
  vc.disk.write_budget = 100;
  vc.Line("k").Line("j");
  for (int i = 0; i < 2; ++i) vc.Line("navn").Line("a").Line("b").Line("1");
  const RunResult r = vc.Run(CreateCommand);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_EQ(vc.disk.Bytes("k.dat").size(), 95u);  // the first card is there
}

// Another program removes the file after the first card: the second is not
// written into the removed file, and the banner says so.
TEST_F(CreateTest, FileRemovedMeanwhileShowsTheBanner) {
  vc.Line("k").Line("j").Line("navn").Line("a").Line("b").Line("1");
  // Runs between the two cards, once the first one's number has been read, while the command still
  // has the file open.
  vc.Then([&] { RemoveAsAnotherProgram(vc.disk, "k.dat", /*replace=*/false); });
  vc.Line("navn2").Line("a").Line("b").Line("2").Key(' ');
  const RunResult r = vc.Run(CreateCommand);
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  EXPECT_EQ(vc.Text(55, 2, 24), "* Filen er ikke fundet *");
  EXPECT_FALSE(vc.disk.Exists("k.dat"));
}

TEST_F(CreateTest, HelpScreenLeavesTheKeyForTheMenu) {
  vc.Idle(500).Key('1');
  ASSERT_FALSE(vc.Run(CreateHelp).script_exhausted);
  EXPECT_EQ(vc.Text(28, 24, 30), "HJÆLPE SKÆRM - TRYK PÅ EN TAST");
  // The label ends in column 18, so 11 blanks put the hint in column 30, where the one on row 15
  // begins too.
  EXPECT_EQ(vc.RowText(9), "     Indtast Navn:" + std::string(11, ' ') + "<< Max 20 tegn");
  EXPECT_EQ(vc.Text(30, 15, 31), "<< Max 4 tegn ( skal være tal )");
  EXPECT_EQ(vc.CellAt(30, 16).bg, 2);
  EXPECT_EQ(vc.CellAt(71, 17).bg, 0);  // shadow
  // The screen waits in steps of 10 ms between its looks for a key.
  EXPECT_EQ(vc.waits.back(), 10);
  // The help screen sees that a key waits but does not take it, so the next reader still gets the
  // '1'.
  EXPECT_EQ(GetKey(), '1');
}

}  // namespace
}  // namespace vimo
