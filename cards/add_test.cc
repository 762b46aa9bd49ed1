/*
 * Drives the add command through a scripted console and an in-memory disk, then compares screen
 * rows and file bytes with what a user and another program would find. The script is queued before
 * the run, in the order the prompts read it: file name, three fields, number, answer. A script
 * that runs out stops the command in the middle of a prompt, which some tests use on purpose to
 * look at the screen as it stands there.
 */
#include "cards/add.h"

#include <gtest/gtest.h>

#include "cards/card_file.h"
#include "console/console.h"
#include "os/run_error.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

class AddTest : public ::testing::Test {
 protected:
  AddTest() { InstallDesignFiles(vc.disk); }
  RunResult RunAdd() {
    // SeekCardFileEnd runs between the opening and AddCards, which expects the file to stand after
    // its last card.
    return vc.Run([] { RunCardFileCommand(AddCards, {.before = SeekCardFileEnd}); });
  }
  VirtualConsole vc;
};

TEST_F(AddTest, ThreeCardsGrowTheFileBy285BytesAtItsEnd) {
  const std::string old =
      CardBytes({"Hansen", "Gade", "By", 1}) + CardBytes({"Jensen", "Vej", "By", 2});
  vc.disk.files["kort.dat"] = old;
  vc.Line("kort");
  vc.Line("Olsen").Line("12345678901234567890").Line("Aarhus").Line("3").Line("j");
  // The empty last line answers the question about more cards; it is not n, so a third card
  // follows.
  vc.Line("").Line("").Line("").Line("-4").Line("");
  // $7FFF is 32767, the largest number a card can hold, and the capital N ends the command as n
  // does.
  vc.Line("Æbelø").Line("ø").Line(std::string(20, 'z')).Line("$7FFF").Line("N");
  ASSERT_FALSE(RunAdd().script_exhausted);
  // The 20 characters typed for the second field are cut to 15, while the third field keeps all 20
  // of its own.
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), old + CardBytes({"Olsen", "123456789012345", "Aarhus", 3}) +
                                           CardBytes({"", "", "", -4}) +
                                           CardBytes({"Æbelø", "ø", std::string(20, 'z'), 32767}));
}

TEST_F(AddTest, ThirdFieldLongerThanTwentyIsAskedAgain) {
  vc.disk.files["kort.dat"] = "";
  vc.Line("kort").Line("a").Line("b").Line(std::string(21, 'x'));
  // Exhausted is the expected end here: the 21 characters were refused and the command waits for
  // the third field again.
  EXPECT_TRUE(RunAdd().script_exhausted);
  EXPECT_EQ(vc.RowText(13), "     Indtast By:");  // cleared and asked again
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), "");
}

TEST_F(AddTest, ScreenAndQuestion) {
  vc.disk.files["kort.dat"] = "";
  vc.Line("kort").Line("Olsen").Line("Gade").Line("By").Line("7");
  EXPECT_TRUE(RunAdd().script_exhausted);
  EXPECT_EQ(vc.Text(6, 5, 31), "TILFØJELSE AF DATA TIL KARTOTEK");
  EXPECT_EQ(vc.RowText(24), " Flere tilføjelser?  j/n:");
  // The question starts at column 2 and is 25 characters long with its final blank, so the answer
  // is typed at column 27.
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 27);
  EXPECT_EQ(vc.RowText(9), "     Indtast Navn:      Olsen");  // the card stays while asking
  EXPECT_EQ(vc.disk.Bytes("kort.dat").size(), 95u);           // written before the question
  EXPECT_EQ(vc.tones.size(), 1u);
}

TEST_F(AddTest, AppendsAfterTheLastWholeCardOfADamagedFile) {
  const std::string card = CardBytes({"a", "b", "c", 1});
  std::string damaged = card;
  damaged[0] = static_cast<char>(255);  // a length byte above 30
  // 95 + 4 bytes hold one whole card, so the new card starts at byte 95 and overwrites the tail.
  vc.disk.files["kort.dat"] = damaged + "tail";
  vc.Line("kort").Line("d").Line("e").Line("f").Line("2").Line("n");
  ASSERT_FALSE(RunAdd().script_exhausted);
  const std::string bytes = vc.disk.Bytes("kort.dat");
  EXPECT_EQ(bytes.substr(0, 95), damaged);  // untouched
  EXPECT_EQ(bytes.substr(95), CardBytes({"d", "e", "f", 2}));
}

TEST_F(AddTest, MissingFileShowsTheBanner) {
  // The key answers the pause after the banner; without it the script would run out.
  vc.Line("mangler").Key(' ');
  ASSERT_FALSE(RunAdd().script_exhausted);
  EXPECT_EQ(vc.Text(55, 2, 24), "* Filen er ikke fundet *");
  EXPECT_FALSE(vc.disk.Exists("mangler.dat"));
}

// Two programs adding to one file in turn keep every card of both, each
// card at the end of the file as it is at the moment of its write.
TEST_F(AddTest, CardsOfAnotherProgramAddingMeanwhileStay) {
  const std::string old = CardBytes({"Hansen", "Gade", "By", 1});
  const std::string theirs = CardBytes({"Theirs", "x", "y", 9});
  vc.disk.files["kort.dat"] = old;
  vc.Line("kort").Line("A").Line("").Line("").Line("1").Line("j");
  // Runs after the answer j and before B is typed, so the file has grown by a card since this
  // program last wrote to it.
  vc.Then([&] { AppendAsAnotherProgram(vc.disk, "kort.dat", theirs); });
  vc.Line("B").Line("").Line("").Line("2").Line("n");
  ASSERT_FALSE(RunAdd().script_exhausted);
  EXPECT_EQ(vc.disk.Bytes("kort.dat"),
            old + CardBytes({"A", "", "", 1}) + theirs + CardBytes({"B", "", "", 2}));
}

// A file removed, or replaced by another, while cards are added to it: the
// card is not written into a file no one can see, and the banner says so.
TEST_F(AddTest, FileRemovedOrReplacedMeanwhileShowsTheBanner) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "removed");
    // Each pass needs a disk and a script of its own, so the fixture's console is not used.
    VirtualConsole fresh;
    InstallDesignFiles(fresh.disk);
    fresh.disk.files["kort.dat"] = "";
    fresh.Line("kort").Line("A").Line("").Line("").Line("1").Line("j").Line("B").Line("");
    // Card A is already written by now; the file goes while card B is half typed, so it is B's
    // append that fails.
    fresh.Then([&] { RemoveAsAnotherProgram(fresh.disk, "kort.dat", replace); });
    fresh.Line("").Line("2").Key(' ');
    const RunResult r =
        fresh.Run([] { RunCardFileCommand(AddCards, {.before = SeekCardFileEnd}); });
    ASSERT_FALSE(r.script_exhausted);
    ASSERT_FALSE(r.ended) << r.report;
    EXPECT_EQ(fresh.Text(55, 2, 24), "* Filen er ikke fundet *");
    EXPECT_EQ(fresh.disk.Exists("kort.dat"), replace);
    if (replace) {
      // Neither card may turn up in the file that took the old one's place.
      EXPECT_EQ(fresh.disk.Bytes("kort.dat"), "");
    }
    // AddCards returns early here, and the frame around it must still close the file.
    EXPECT_EQ(fresh.disk.open_files(), 0);
  }
}

}  // namespace
}  // namespace vimo
