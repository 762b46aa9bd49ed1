/*
 * Runs ChooseOutput with scripted keys on a virtual console, then checks the screen, the output
 * target, the disk and the printer. An exhausted script means the run stopped while waiting for
 * input, so the number of scripted keys decides which step each test looks at.
 */
#include "listing/output_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// Stands in for the main menu the choice is drawn over.
void FillRows(std::initializer_list<int> rows) {
  // Stopping at 79 keeps the write out of column 80, after which the cursor would move on to the
  // next row.
  for (int row : rows) {
    MoveCursor(1, row);
    Write(std::string(79, '#'));
  }
}

TEST(OutputChoice, ChoiceIsDrawnOverTheMenuAndOtherKeysReturnAtOnce) {
  // 0x86 is å in CP865; taking off 0x20 gives 0x66, an f, which is neither P nor S.
  const struct {
    const char* name;
    std::initializer_list<uint8_t> keys;
    uint8_t target;
    int next_key;  // what the main menu reads next; -1 for none
  } cases[] = {
      {"x", {'x'}, 'X', -1},
      {"å upper-cases past z", {0x86}, 'f', -1},
      {"extended key leaves its scan code", {0, 59}, 0, 59},
  };
  for (const auto& c : cases) {
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    FillRows({8, 9, 11});
    for (uint8_t key : c.keys) vc.Key(key);
    ASSERT_FALSE(vc.Run(ChooseOutput).script_exhausted) << c.name;
    EXPECT_EQ(static_cast<uint8_t>(State.OutputTarget), c.target) << c.name;
    // Stays -1 when no key is left, since GetKey then returns no value.
    int next_key = -1;
    vc.Run([&] { next_key = GetKey(); });
    EXPECT_EQ(next_key, c.next_key) << c.name;
    // Starting at column 39 takes in one menu character on either side, which shows that the
    // choice overwrote just its own cells.
    EXPECT_EQ(vc.Text(39, 8, 20), "#< P - Printer >   #") << c.name;
    EXPECT_EQ(vc.Text(39, 9, 22), "#< S - Skærm   >     #") << c.name;
    EXPECT_EQ(vc.Text(39, 11, 19), "# tast P eller S: #") << c.name;
    EXPECT_EQ(vc.RowText(24), "") << c.name;  // no file name asked
    EXPECT_EQ(vc.disk.open_files(), 0) << c.name;
  }
}

TEST(OutputChoice, PAndSClearTheChoiceAndAskForTheFile) {
  for (uint8_t key : {'p', 'P', 's', 'S'}) {
    VirtualConsole vc;
    FillRows({8, 9, 11});
    vc.Key(key);
    ASSERT_TRUE(vc.Run(ChooseOutput).script_exhausted);
    EXPECT_EQ(static_cast<uint8_t>(State.OutputTarget), key & ~0x20);
    for (int row : {8, 9, 11}) EXPECT_EQ(vc.RowText(row), std::string(39, '#')) << key;
    EXPECT_EQ(vc.Text(2, 24, 38), "Indtast filnavn < max 8 karakterer >: ") << key;
    EXPECT_EQ(vc.Text(65, 5, 5), "FILER") << key;
  }
}

TEST(OutputChoice, MissingFileShowsTheBannerWithRow24ClearedFromColumnOne) {
  for (uint8_t key : {'p', 's'}) {
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    FillRows({24});
    vc.Key(key).Line("mangler").Key(' ');
    ASSERT_FALSE(vc.Run(ChooseOutput).script_exhausted) << key;
    EXPECT_EQ(vc.Text(55, 2, 24), "* Filen er ikke fundet *") << key;
    // The # signs filled columns 1 to 79, so the 25 blanks before the prompt show that clearing
    // began at column 1.
    EXPECT_EQ(vc.RowText(24), std::string(25, ' ') + "Tryk på en tast for at forsætte..") << key;
    EXPECT_FALSE(vc.disk.Exists("mangler.dat")) << key;
    EXPECT_EQ(vc.printer.output, "") << key;
    EXPECT_EQ(vc.keys_left(), 0u) << key;
  }
}

TEST(OutputChoice, ScreenListingIsInTheUsersColoursAndPrintsNothing) {
  VirtualConsole vc;
  TestDesign design;
  design.background = 3;
  design.text_colour = 15;
  InstallDesignFiles(vc.disk, design);
  vc.disk.files["kort.dat"] = CardBytes({"Hansen", "Gade 1", "Aarhus", 42});
  // One card is fewer than the eight that fill a page, so the single space answers the end prompt.
  vc.Key('s').Line("kort").Key(' ');
  ASSERT_FALSE(vc.Run(ChooseOutput).script_exhausted);
  EXPECT_EQ(vc.CellAt(2, 2), (Cell{'I', 15, 3}));
  EXPECT_EQ(vc.CellAt(80, 25), (Cell{' ', 15, 3}));  // the menu is gone
  EXPECT_EQ(vc.printer.output, "");
  EXPECT_EQ(vc.printer.jobs, 0);
  EXPECT_EQ(State.OutputTarget, Output::kScreen);
  EXPECT_EQ(vc.disk.open_files(), 0);
}

}  // namespace
}  // namespace vimo
