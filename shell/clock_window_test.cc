#include "shell/clock_window.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "shell/main_loop.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// The box's cell (column, row) on the screen: the box starts at (35, 6).
int X(int column) { return 34 + column; }
int Y(int row) { return 5 + row; }

TEST(ClockWindow, ShadowBoxAndDate) {
  VirtualConsole vc;
  SetBackground(1);
  ClearWindow();
  vc.Idle(100).Key('x');
  ASSERT_FALSE(vc.Run([] { ClockWindow(); }).script_exhausted);

  EXPECT_EQ(vc.CellAt(35, 6), (Cell{' ', 0, 2}));
  EXPECT_EQ(vc.CellAt(60, 18), (Cell{' ', 0, 2}));
  EXPECT_EQ(vc.CellAt(61, 19).bg, 0);  // shadow, one column right and one row down
  EXPECT_EQ(vc.CellAt(36, 19).bg, 0);
  EXPECT_EQ(vc.CellAt(61, 7).bg, 0);
  EXPECT_EQ(vc.CellAt(35, 19).bg, 1);  // beside the shadow
  EXPECT_EQ(vc.CellAt(61, 6).bg, 1);

  // 2026-12-22 is a Tuesday.
  EXPECT_EQ(vc.Text(X(7), Y(1), 8), "UR/DATO ");
  EXPECT_EQ(vc.Text(X(7), Y(2), 8), "------- ");
  EXPECT_EQ(vc.Text(X(7), Y(3), 9), "År: 2026 ");
  EXPECT_EQ(vc.Text(X(7), Y(4), 8), "Dag: 22 ");
  EXPECT_EQ(vc.Text(X(7), Y(5), 10), "Måned: 12 ");
  EXPECT_EQ(vc.Text(X(7), Y(6), 8), "Tirsdag ");
  EXPECT_EQ(vc.Text(X(7), Y(12), 16), "tryk på en tast ");
  EXPECT_EQ(vc.CellAt(X(7), Y(1)), (Cell{'U', 0, 2}));
  EXPECT_EQ(vc.screen().window(), (Window{35, 6, 60, 18}));
}

TEST(ClockWindow, TimeInShortestFormWithoutClearingTheRow) {
  const struct {
    int hour, minute, second;
    int key_after_ms;
    const char* shown;  // five cells from (8, 8)
  } cases[] = {
      {10, 5, 0, 100, "10:5 "},
      {9, 10, 0, 100, "9:10 "},
      {0, 0, 0, 100, "0:0  "},
      // 10:59 is written first; 11:0 over it leaves its last character.
      {10, 59, 59, 1500, "11:09"},
  };
  for (const auto& c : cases) {
    VirtualConsole vc;
    vc.SetClock(2026, 12, 22, c.hour, c.minute, c.second);
    vc.Idle(c.key_after_ms).Key('x');
    vc.Run([] { ClockWindow(); });
    EXPECT_EQ(vc.Text(X(8), Y(8), 5), c.shown) << c.hour << ":" << c.minute;
  }
}

TEST(ClockWindow, DateReadOnceWhileTheClockRuns) {
  VirtualConsole vc;
  vc.SetClock(2026, 12, 31, 23, 59, 59);  // a Thursday
  vc.Idle(2000).Key('x');
  vc.Run([] { ClockWindow(); });
  EXPECT_EQ(vc.Text(X(8), Y(8), 5), "0:059");  // past midnight
  EXPECT_EQ(vc.Text(X(7), Y(3), 9), "År: 2026 ");
  EXPECT_EQ(vc.Text(X(7), Y(4), 8), "Dag: 31 ");
  EXPECT_EQ(vc.Text(X(7), Y(5), 10), "Måned: 12 ");
  EXPECT_EQ(vc.Text(X(7), Y(6), 8), "Torsdag ");
}

TEST(ClockWindow, WeekdayNames) {
  // 2026-12-20 is a Sunday (weekday 0), 2026-12-26 a Saturday (6).
  const char* names[] = {"Søndag  ", "Mandag  ", "Tirsdag ", "Onsdag  ",
                         "Torsdag ", "Fredag  ", "Lørdag  "};
  for (int weekday = 0; weekday < 7; ++weekday) {
    VirtualConsole vc;
    vc.SetClock(2026, 12, 20 + weekday, 12, 0, 0);
    vc.Idle(50).Key('x');
    vc.Run([] { ClockWindow(); });
    EXPECT_EQ(vc.Text(X(7), Y(6), 8), names[weekday]) << weekday;
  }
}

TEST(ClockWindow, TheEndingKeyIsTheNextMenuChoice) {
  {
    // A key the menu does not list: the menu is drawn again and waits.
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Extended(kScanF2).Idle(500).Key('x');
    const RunResult r = vc.Run([] { MainLoop(); });
    ASSERT_TRUE(r.script_exhausted);  // back at the menu, waiting for a choice
    EXPECT_EQ(vc.Text(6, 17, 15), "Indtast ønske: ");
    EXPECT_NE(vc.Text(X(7), Y(1), 7), "UR/DATO");
    EXPECT_EQ(vc.screen().window(), Window{});
    EXPECT_EQ(vc.CellAt(35, 6).bg, 1);  // the user's background again
  }
  {
    // 3 starts the listing.
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Extended(kScanF2).Idle(500).Key('3');
    ASSERT_TRUE(vc.Run([] { MainLoop(); }).script_exhausted);
    EXPECT_EQ(vc.Text(40, 11, 17), " tast P eller S: ");  // the listing asks for its output
  }
  {
    // 8 ends the menu.
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Extended(kScanF2).Idle(500).Key('8');
    const RunResult r = vc.Run([] { MainLoop(); });
    EXPECT_FALSE(r.script_exhausted);  // menu 8 took the key
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(vc.keys_left(), 0u);
  }
}

}  // namespace
}  // namespace vimo
