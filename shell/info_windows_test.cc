#include "shell/info_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "shell/clock_window.h"
#include "shell/main_loop.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

struct Placed {
  int column, row;  // screen cell
  std::string text;
};

// The number of cells a UTF-8 text takes.
int Cells(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Every text of a box, its colours, its shadow, and that nothing scrolled:
// the rows above the first text and below the last stay blank.
void ExpectBox(const VirtualConsole& vc, const Window& box, const std::vector<Placed>& texts) {
  for (const Placed& t : texts)
    EXPECT_EQ(vc.Text(t.column, t.row, Cells(t.text)), t.text) << t.column << "," << t.row;
  EXPECT_EQ(vc.screen().window(), box);
  EXPECT_EQ(vc.Text(box.left, box.top, box.Width()), std::string(box.Width(), ' '));
  EXPECT_EQ(vc.Text(box.left, box.bottom, box.Width()), std::string(box.Width(), ' '));
  EXPECT_EQ(vc.CellAt(box.left, box.top), (Cell{' ', 0, 2}));
  EXPECT_EQ(vc.CellAt(box.right, box.bottom), (Cell{' ', 0, 2}));
  EXPECT_EQ(vc.CellAt(box.right + 1, box.bottom + 1).bg, 0);  // shadow
  EXPECT_EQ(vc.CellAt(box.left + 1, box.bottom + 1).bg, 0);
  EXPECT_EQ(vc.CellAt(box.right + 1, box.top + 1).bg, 0);
  EXPECT_EQ(vc.CellAt(box.left, box.bottom + 1).bg, 1);  // beside it
  EXPECT_EQ(vc.CellAt(box.right + 1, box.top).bg, 1);
}

TEST(InfoWindow, HotKeyList) {
  VirtualConsole vc;
  SetBackground(1);
  ClearWindow();
  vc.Idle(100).Key('x');
  vc.Run([] { InfoWindow(); });
  // The box starts at (5, 5): box cell (c, r) is screen cell (4 + c, 4 + r).
  const std::string dashes(36, '-');
  ExpectBox(vc, Window{5, 5, 40, 20},
            {
                {17, 6, "* INFO *"},
                {5, 7, dashes},
                {8, 9, "F1..............: Pause"},
                {8, 10, "F2..............: Ur"},
                {8, 11, "F3..............: Design"},
                {8, 12, "F4..............: Lyd fra/til"},
                {8, 13, "F5..............: Slet fil"},
                {8, 14, "ALT-H...........: Opretfil hjælp"},
                {8, 15, "O...............: Om programmet"},
                {8, 16, "I...............: Dette vindue"},
                {8, 17, "ALT-Q...........: Ud til dos"},
                {5, 18, dashes},
                {12, 19, "* Tryk på en tast *"},
            });
  EXPECT_EQ(vc.CellAt(41, 7).ch, ' ');  // the rule stays inside the box
}

TEST(AboutWindow, AboutText) {
  VirtualConsole vc;
  SetBackground(1);
  ClearWindow();
  vc.Idle(100).Key('x');
  vc.Run([] { AboutWindow(); });
  // The box starts at (10, 5): box cell (c, r) is screen cell (9 + c, 4 + r).
  const std::string stars(36, '*');
  ExpectBox(vc, Window{10, 5, 45, 20},
            {
                {19, 6, "OM VIMO Vizevuri"},
                {10, 7, stars},
                {18, 10, "       af         "},
                {18, 11, "Programforfatter"},
                {18, 13, "    skrevet i     "},
                {18, 14, "  C++20 og GCC  "},
                {10, 18, stars},
                {19, 19, "Tryk på en tast"},
            });
  EXPECT_EQ(vc.Text(34, 14, 12), std::string(12, ' '));  // the tool line is 16 cells
}

// Each polling screen ends the moment a key is waiting, without a wait of
// its own, and leaves the key unread.
TEST(PollingWindows, EndAtOnceAndLeaveTheKey) {
  const struct {
    const char* name;
    void (*run)();
  } screens[] = {{"info", InfoWindow}, {"about", AboutWindow}, {"clock", ClockWindow}};
  for (const auto& s : screens) {
    VirtualConsole vc;
    vc.Idle(730).Extended(kScanF1);
    ASSERT_FALSE(vc.Run(s.run).script_exhausted) << s.name;
    EXPECT_EQ(vc.now_ms(), 730) << s.name;
    EXPECT_TRUE(vc.waits.empty()) << s.name;
    uint8_t first = 1, second = 0;
    vc.Run([&] {
      first = GetKey();
      second = GetKey();
    });
    EXPECT_EQ(first, 0) << s.name;
    EXPECT_EQ(second, kScanF1) << s.name;
  }
}

TEST(InfoAndAbout, TheEndingKeyIsTheNextMenuChoice) {
  {
    // I ends the info window and opens it again.
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Key('I').Idle(500).Key('i');
    ASSERT_TRUE(vc.Run([] { MainLoop(); }).script_exhausted);
    EXPECT_EQ(vc.Text(17, 6, 8), "* INFO *");
    EXPECT_EQ(vc.now_ms(), 500);
  }
  {
    // 8 ends the about window and then the menu.
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Key('o').Idle(500).Key('8');
    const RunResult r = vc.Run([] { MainLoop(); });
    EXPECT_FALSE(r.script_exhausted);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(vc.keys_left(), 0u);
  }
  {
    // ALT-Q reaches the menu whole and ends the run.
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Key('I').Idle(500).Extended(kScanAltQ);
    const RunResult r = vc.Run([] { MainLoop(); });
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(AskSound, QuestionAndTheRawAnswer) {
  VirtualConsole vc;
  SetBackground(1);
  ClearWindow();
  // One run, answer after answer: each one decides the next Beep.
  const struct {
    uint8_t key;
    bool sounds;
  } answers[] = {{'N', false}, {'x', true}, {'n', false}, {'j', true}, {'J', true}, {0x9B, true}};
  for (const auto& a : answers) {
    vc.Key(a.key);
    const size_t tones = vc.tones.size();
    vc.Run([] {
      AskSound();
      Beep();
    });
    EXPECT_EQ(State.SoundSwitch, a.key) << int(a.key);
    EXPECT_EQ(vc.tones.size() - tones, a.sounds ? 1u : 0u) << int(a.key);
  }
  EXPECT_EQ(vc.Text(21, 11, 16), "Ønskes lyd j/n: ");
  EXPECT_EQ(vc.CellAt(37, 11), (Cell{' ', 0, 2}));  // not echoed
  EXPECT_EQ(vc.CellAt(20, 10), (Cell{' ', 0, 2}));
  EXPECT_EQ(vc.CellAt(50, 12), (Cell{' ', 0, 2}));
  EXPECT_EQ(vc.CellAt(51, 13).bg, 0);  // shadow
  EXPECT_EQ(vc.CellAt(21, 13).bg, 0);
  EXPECT_EQ(vc.CellAt(20, 13).bg, 1);
  EXPECT_EQ(vc.screen().window(), (Window{20, 10, 50, 12}));
}

TEST(AskSound, ExtendedAnswerStoresZeroAndAsksAgain) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  State.SoundSwitch = 'N';
  vc.Extended(kScanF4).Extended(kScanF4);
  // The answer's 0 is stored; its 62 reaches the menu, which asks again.
  ASSERT_TRUE(vc.Run([] { MainLoop(); }).script_exhausted);
  EXPECT_EQ(State.SoundSwitch, 0);
  EXPECT_EQ(vc.Text(21, 11, 16), "Ønskes lyd j/n: ");
  EXPECT_EQ(vc.Text(6, 17, 15), "Indtast ønske: ");  // the menu was redrawn under it
  vc.Run([] { Beep(); });
  EXPECT_EQ(vc.tones.size(), 1u);
}

}  // namespace
}  // namespace vimo
