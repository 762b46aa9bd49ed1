/*
 * Runs the shared screen routines on a virtual console and checks the cells, window, colours,
 * tones and waits they leave behind. The routines are not handed the console, so a test that draws
 * or sounds constructs one first. Waits are recorded, which lets the animations be checked by
 * their number of pauses as well as by their final picture.
 */
#include "state/screen_helpers.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "state/program_state.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

TEST(UpcaseKey, FixedByteRule) {
  const struct {
    // Both ends of the shifted range, the bytes just outside it, and bytes far from it.
    uint8_t in, out;
  } cases[] = {{0x61, 0x41}, {0x7A, 0x5A}, {0x7B, 0x5B}, {0x86, 0x66}, {0x60, 0x60},
               {0x87, 0x87}, {0x91, 0x91}, {0x9B, 0x9B}, {0x00, 0x00}, {'8', '8'}};
  for (const auto& c : cases) EXPECT_EQ(UpcaseKey(c.in), c.out) << int(c.in);
}

TEST(Beep, SoundsUnlessSwitchedOff) {
  VirtualConsole vc;
  Beep();
  ASSERT_EQ(vc.tones.size(), 1u);
  EXPECT_EQ(vc.tones[0].hertz, 900);
  EXPECT_EQ(vc.tones[0].stop_ms - vc.tones[0].start_ms, 300);
  for (uint8_t off : {'n', 'N'}) {
    State.SoundSwitch = off;
    Beep();
  }
  EXPECT_EQ(vc.tones.size(), 1u);
  // The clock still stands at the end of the first tone: the two silenced calls added no wait.
  EXPECT_EQ(vc.now_ms(), 300);
  State.SoundSwitch = 'x';
  Beep();
  EXPECT_EQ(vc.tones.size(), 2u);
}

TEST(PressAnyKey, TakesOnlyTheFirstCodeOfAnExtendedKey) {
  VirtualConsole vc;
  State.SoundSwitch = 'N';
  vc.Extended(kScanF1);
  uint8_t next = 0;
  vc.Run([&] {
    PressAnyKey();
    next = GetKey();
  });
  // The first code was dropped as the key press, so the scan code is what the next read gets.
  EXPECT_EQ(next, kScanF1);
  EXPECT_EQ(vc.Text(26, 24, 33), "Tryk på en tast for at forsætte..");
  EXPECT_TRUE(vc.waits.empty());  // no tone, no pause
}

TEST(DrawRule, AtTheBottomRowScrollsTheWindow) {
  VirtualConsole vc;
  SetWindow(1, 10, 80, 12);
  MoveCursor(1, 1);
  Write("top");
  MoveCursor(1, 3);
  DrawRule();
  // The last dash fills the bottom row and scrolls the window by one: "top" is gone, and the rule
  // moves from screen row 12 to 11.
  EXPECT_EQ(vc.RowText(10), "");
  EXPECT_EQ(vc.RowText(11), std::string(80, '-'));
  EXPECT_EQ(CursorRow(), 3);
}

TEST(PopupBox, ShadowThenBoxWindowInItsColours) {
  VirtualConsole vc;
  SetBackground(1);
  ClearWindow();
  PopupBox(20, 10, 50, 12, 0, 2);
  // PopupBox leaves its window uncleared, so the test fills it to see the box colour.
  ClearWindow();
  EXPECT_EQ(vc.CellAt(20, 10).bg, 2);
  EXPECT_EQ(vc.CellAt(50, 12).bg, 2);
  EXPECT_EQ(vc.CellAt(51, 13).bg, 0);  // shadow
  EXPECT_EQ(vc.CellAt(21, 13).bg, 0);
  EXPECT_EQ(vc.CellAt(20, 13).bg, 1);  // left of the shadow
  EXPECT_EQ(vc.CellAt(51, 10).bg, 1);  // above the shadow
  EXPECT_EQ(vc.screen().window(), (Window{20, 10, 50, 12}));
}

TEST(ZoomBox, ClosingAnimationMakesElevenPasses) {
  VirtualConsole vc;
  SetBackground(1);
  ZoomBox(1, 1, 80, 25, 4, 0, 200, 22);
  EXPECT_EQ(vc.waits, std::vector<int>(11, 200));
  // Eleven passes move the sides by 33 and the top and bottom by 11: 1 + 33 = 34, 80 - 33 = 47, 1
  // + 11 = 12, 25 - 11 = 14.
  EXPECT_EQ(vc.screen().window(), (Window{34, 12, 47, 14}));
  EXPECT_EQ(vc.CellAt(1, 1).bg, 1);  // the outer ring keeps the first colour
  EXPECT_EQ(vc.CellAt(3, 12).bg, 1);
  EXPECT_EQ(vc.CellAt(4, 2).bg, 0);  // everything inside ends black
  EXPECT_EQ(vc.CellAt(40, 13).bg, 0);
}

TEST(ZoomBox, OddCountsEnd) {
  for (int count : {1, 3}) {
    VirtualConsole vc;
    ZoomBox(1, 1, 80, 25, 4, 0, 200, count);
    // Rounded up: a count of 1 gives one pass, 3 gives two.
    EXPECT_EQ(vc.waits.size(), static_cast<size_t>((count + 1) / 2)) << count;
  }
}

TEST(ZoomBox, CountZeroOnlyClearsTheFirstWindow) {
  VirtualConsole vc;
  SetBackground(3);
  ZoomBox(10, 5, 30, 15, 4, 0, 200, 0);
  EXPECT_TRUE(vc.waits.empty());
  EXPECT_EQ(vc.CellAt(10, 5).bg, 3);
  // Just left of the window, so the clear in colour 3 did not reach it.
  EXPECT_EQ(vc.CellAt(9, 5).bg, 0);
}

TEST(OpeningZoom, FiveBoxesAsAStaircase) {
  VirtualConsole vc;
  OpeningZoom();
  EXPECT_EQ(vc.waits, std::vector<int>(5, 200));
  EXPECT_EQ(vc.screen().window(), (Window{26, 11, 61, 21}));
  // The bottom right corner of each early box survives, since the next box ends one column and one
  // row sooner.
  EXPECT_EQ(vc.CellAt(65, 25).bg, 7);  // step 1 band
  EXPECT_EQ(vc.CellAt(64, 24).bg, 2);  // step 2 band
  EXPECT_EQ(vc.CellAt(63, 23).bg, 7);  // step 3 band
  EXPECT_EQ(vc.CellAt(26, 11).bg, 2);
  EXPECT_EQ(vc.screen().Background(), 2);
}

TEST(ResetAndMainColours, WindowAndColours) {
  VirtualConsole vc;
  SetWindow(5, 5, 10, 10);
  SetBackground(4);
  ResetColours();
  // A default Window is the whole screen.
  EXPECT_EQ(vc.screen().window(), Window{});
  EXPECT_EQ(vc.CellAt(80, 25), (Cell{' ', 15, 0}));
  EXPECT_EQ(vc.CellAt(5, 5).bg, 0);
  MainColours();
  EXPECT_EQ(vc.screen().TextColour(), 14);
  EXPECT_EQ(vc.screen().Background(), 1);
  EXPECT_EQ(vc.CellAt(1, 1).bg, 0);  // not cleared
}

}  // namespace
}  // namespace vimo
