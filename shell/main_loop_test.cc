#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "console/key_codes.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"
#include "testing/design_test_support.h"
#include "testing/screen_picture.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

class MainLoopTest : public ::testing::Test {
 protected:
  MainLoopTest() { InstallDesignFiles(vc.disk); }
  VirtualConsole vc;
};

TEST_F(MainLoopTest, VersionSplash) {
  VersionSplash();
  EXPECT_EQ(vc.Text(29, 14, 29), "   VIMO Vizevuri.Version 1.00");
  EXPECT_EQ(vc.Text(25, 15, 29), "                 af          ");
  EXPECT_EQ(vc.Text(25, 16, 29), "           Programforfatter  ");
  EXPECT_EQ(vc.CellAt(25, 10).bg, 2);  // the green box
  EXPECT_EQ(vc.CellAt(61, 21).bg, 7);  // its light grey shadow
  EXPECT_EQ(vc.CellAt(25, 21).bg, 0);
  EXPECT_EQ(vc.waits, (std::vector<int>{200, 200, 200, 200, 200, 2500}));
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 25);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 20);
}

TEST_F(MainLoopTest, FrameLegendNumbersAndPrompt) {
  EXPECT_TRUE(vc.Run([] {
                  MainColours();
                  MainLoop();
                }).script_exhausted);
  EXPECT_TRUE(ScreenIs(vc.screen(), R"(

 MIT KARTOTEK                                                   * F1 - Pause *
--------------------------------------------------------------------------------

     HOVEDMENU


     1 - Opret
     2 - Tilføj
     3 - Vis
     4 - Find
     5 - Ret
     6 - Sorter
     7 - Udtag
     8 - Slut

     Indtast ønske:





--------------------------------------------------------------------------------
 * F2 - Ur *              * F3 - Ændring af design *              * I - INFO *

)"));
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 20);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 17);
  EXPECT_EQ(vc.CellAt(1, 1), (Cell{' ', 14, 1}));  // the user's colours
  EXPECT_EQ(State.OutputTarget, Output::kMainMenu);
}

TEST_F(MainLoopTest, UnlistedKeysChangeNothing) {
  vc.Type("x09 ").Escape().Key(kKeyExtended).Key(200);
  EXPECT_TRUE(vc.Run(MainLoop).script_exhausted);
  const std::string before = vc.ScreenText();
  const int presents = vc.presents;
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 20);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 17);
  EXPECT_GE(presents, 1);
  EXPECT_EQ(vc.ScreenText(), before);
}

TEST_F(MainLoopTest, EveryListedTurnReadsTheDesignFilesAgain) {
  // F3 then "4" closes the design menu; the next turn draws a changed file.
  vc.Extended(kScanF3).Key('4');
  EXPECT_TRUE(vc.Run(MainLoop).script_exhausted);
  TestDesign changed;
  changed.heading = "NYT NAVN";
  InstallDesignFiles(vc.disk, changed);
  vc.Extended(kScanF3).Key('4');
  EXPECT_TRUE(vc.Run(MainLoop).script_exhausted);
  EXPECT_EQ(vc.Text(2, 2, 8), "NYT NAVN");
}

TEST_F(MainLoopTest, MenuEightEndsAfterTheClosingAnimation) {
  vc.Key('8');
  const RunResult r = vc.Run(RunProgram);
  EXPECT_FALSE(r.ended);
  EXPECT_FALSE(r.script_exhausted);
  EXPECT_EQ(vc.CellAt(40, 13), (Cell{' ', 15, 0}));  // black screen
  EXPECT_EQ(vc.CellAt(1, 1), (Cell{' ', 15, 0}));
  // 5 boxes, the version window, 11 closing rectangles.
  EXPECT_EQ(vc.waits.size(), 5u + 1u + 11u);
}

TEST_F(MainLoopTest, AltQEndsAtOnceLeavingTheMenu) {
  vc.Extended(kScanAltQ);
  const RunResult r = vc.Run(RunProgram);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(vc.RowText(17), "     Indtast ønske:");
  EXPECT_EQ(vc.waits.size(), 6u);  // no closing animation
}

TEST_F(MainLoopTest, TheByteSixteenEndsTheRunLikeAltQ) {
  vc.Key(16);  // Ctrl+P
  const RunResult r = vc.Run(MainLoop);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(MainLoopTest, LowerCaseLettersAndTypedScanCodesWorkLikeTheirKeys) {
  // "o" opens the about window like "O"; ";" starts the pause screen like F1.
  // Each leaves the next key for the menu; "8" ends.
  vc.Key('o').Idle(100).Key('8');
  EXPECT_FALSE(vc.Run(MainLoop).script_exhausted);
  EXPECT_EQ(vc.keys_left(), 0u);
}

// A terminal that sets the eighth bit for ALT sends ALT-H as "è" (with
// SHIFT "È") and ALT-Q as "ñ" ("Ñ"): the menu takes them for those keys. Its
// other characters stay characters, unlisted here.
TEST(MainMenuKeys, CharactersSentForAltHAndAltQAreThoseKeys) {
  enum Outcome { kHelp, kQuit, kNothing };
  struct Case {
    const char* typed;
    uint8_t alt_scan;
    Outcome outcome;
  };
  const Case cases[] = {
      {"è", kScanAltH, kHelp}, {"È", kScanAltH, kHelp},    {"ñ", kScanAltQ, kQuit},
      {"Ñ", kScanAltQ, kQuit}, {"æ", kScanAltF, kNothing}, {"î", kScanAltN, kNothing},
  };
  for (const Case& c : cases) {
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.AltAsCharacter(c.typed, c.alt_scan);
    const RunResult r = vc.Run(MainLoop);
    EXPECT_EQ(r.ended, c.outcome == kQuit) << c.typed;
    EXPECT_EQ(r.exit_code, 0) << c.typed;
    EXPECT_EQ(vc.ScreenText().find("HJÆLPE SKÆRM") != std::string::npos, c.outcome == kHelp)
        << c.typed;
    if (c.outcome == kNothing) {
      EXPECT_TRUE(r.script_exhausted) << c.typed;
      EXPECT_EQ(vc.RowText(17), "     Indtast ønske:") << c.typed;
    }
  }
}

// Escape and a key within the escape delay come from the terminal as ALT and
// that key: ALT-H and ALT-Q stay those keys here, and with any other key the
// menu reads Escape, which it ignores, and then that key. So does a reader
// before it: the design menu takes the Escape, the menu the key after it.
TEST(MainMenuKeys, EscapeAndAKeyAreAltHAndAltQOrThatKey) {
  struct Case {
    const char* what;
    std::function<void(VirtualConsole&)> script;
    const char* shown;  // on the screen when the script has run out
    bool quits = false;
    bool leaves = false;  // menu 8
  };
  auto sent = [](const char* bytes) { return [bytes](VirtualConsole& vc) { vc.Sent(bytes); }; };
  const Case cases[] = {
      {"ESC h", sent("\033h"), "HJÆLPE SKÆRM"},
      {"ESC H", sent("\033H"), "HJÆLPE SKÆRM"},
      {"ESC q", sent("\033q"), "Indtast ønske:", true},
      {"ESC Q", sent("\033Q"), "Indtast ønske:", true},
      {"ESC 1", sent("\0331"), "Indtast filnavn"},
      {"ESC i", sent("\033i"), "* INFO *"},
      {"ESC n (not ALT-N, whose scan code is \"1\")", sent("\033n"), "Indtast ønske:"},
      {"F3, then ESC 8", [](VirtualConsole& vc) { vc.Extended(kScanF3).Sent("\0338"); }, "", false,
       true},
  };
  for (const Case& c : cases) {
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    c.script(vc);
    const RunResult r = vc.Run(MainLoop);
    EXPECT_EQ(r.ended, c.quits) << c.what;
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.script_exhausted, !c.quits && !c.leaves) << c.what;
    EXPECT_NE(vc.ScreenText().find(c.shown), std::string::npos) << c.what;
  }
}

// A draft that a killed program left in the middle of an editor is removed
// when the program starts, also the draft of a design file spelt in capitals
// (DESIGN.002); other files that begin alike stay.
TEST(ProgramStart, StaleDraftsGo) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  vc.disk.files[".design.001.tmp"] = "stale";
  vc.disk.files[".design.003.tmp.1"] = "stale";
  vc.disk.files[".design.txt"] = "not a draft";
  vc.disk.files[".DESIGN.002.tmp.1"] = "stale";
  vc.disk.files[".Design.003.tmp"] = "stale";
  vc.disk.files[".DESIGN.txt"] = "not a draft";
  EXPECT_TRUE(vc.Run(RunProgram).script_exhausted);
  std::vector<std::string> left;
  for (const auto& [name, bytes] : vc.disk.files)
    if (name.rfind(".design.", 0) == 0 || name.rfind(".D", 0) == 0) left.push_back(name);
  EXPECT_EQ(left, (std::vector<std::string>{".DESIGN.txt", ".design.txt"}));
}

}  // namespace
}  // namespace vimo
