/*
 * Runs the design menu against a scripted keyboard and disk, then looks at the screen cells, the
 * files and the keys left over. The fixture installs the design files first, so the editors
 * replace files that are already there. A script that runs out means the menu was still waiting
 * for a key; one that does not means it returned.
 */
#include "design/design_menu.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

class DesignMenuTest : public ::testing::Test {
 protected:
  DesignMenuTest() {
    InstallDesignFiles(vc.disk);
    before = vc.disk.files;
  }
  VirtualConsole vc;
  std::map<std::string, std::string> before;
};

TEST_F(DesignMenuTest, BoxAndTexts) {
  EXPECT_TRUE(vc.Run(DesignMenu).script_exhausted);
  // Window column 6, row 2 of the box that starts at 20, 6 is screen column 20 + 6 - 1 = 25, row 6
  // + 2 - 1 = 7.
  EXPECT_EQ(vc.Text(25, 7, 17), "ÆNDRING AF DESIGN");
  EXPECT_EQ(vc.Text(25, 10, 13), "1 - Hovedmenu");
  EXPECT_EQ(vc.Text(25, 13, 11), "4 - Fortryd");
  EXPECT_EQ(vc.Text(25, 16, 14), "Indtast valg: ");
  EXPECT_EQ(vc.CellAt(20, 6), (Cell{' ', 0, 2}));
  EXPECT_EQ(vc.CellAt(53, 23).bg, 0);  // shadow
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 39);
}

TEST_F(DesignMenuTest, OtherKeysTouchNoFileAndLeaveABlackScreen) {
  for (int key : {int{'4'}, 27, int{'a'}, 13}) {
    vc.Key(static_cast<uint8_t>(key));
    ASSERT_FALSE(vc.Run(DesignMenu).script_exhausted);
    EXPECT_EQ(vc.disk.files, before);
    EXPECT_EQ(vc.CellAt(30, 10), (Cell{' ', 15, 0}));
    EXPECT_EQ(vc.screen().Background(), 1);  // main colours selected, not cleared
  }
}

TEST_F(DesignMenuTest, AnExtendedKeyLeavesItsScanCode) {
  vc.Extended(kScanF1);
  ASSERT_FALSE(vc.Run(DesignMenu).script_exhausted);
  EXPECT_EQ(vc.disk.files, before);
  EXPECT_EQ(GetKey(), 59);
}

TEST_F(DesignMenuTest, EachKeyRunsItsEditor) {
  vc.Key('3').Line("0").Line("7");
  ASSERT_FALSE(vc.Run(DesignMenu).script_exhausted);
  EXPECT_EQ(vc.disk.Bytes("design.003")[170], 0);
  EXPECT_EQ(vc.disk.Bytes("design.003")[192], 7);
  EXPECT_EQ(vc.ScreenText(), std::string(24, '\n'));  // cleared blue after the colours
  EXPECT_EQ(vc.CellAt(1, 1).bg, 1);

  vc.Key('2').Line("A").Line("B").Line("C").Line("D");
  ASSERT_FALSE(vc.Run(DesignMenu).script_exhausted);
  // The length byte 1 is written in octal, which stops after three digits; with a hex escape the D
  // would be read as one more digit.
  EXPECT_EQ(vc.disk.Bytes("design.002").substr(117, 2), "\001D");
  EXPECT_EQ(vc.Text(6, 4, 19), "DESIGN AF UNDERMENU");  // the editor's screen stays

  vc.Key('1');
  // The heading, the title and eight items take ten answers.
  for (int i = 0; i < 10; ++i) vc.Line("m");
  ASSERT_FALSE(vc.Run(DesignMenu).script_exhausted);
  EXPECT_EQ(vc.disk.Bytes("design.001").substr(235, 2), "\x01m");
  EXPECT_EQ(vc.CellAt(6, 3), (Cell{'D', 14, 1}));  // editors run yellow on blue
}

}  // namespace
}  // namespace vimo
