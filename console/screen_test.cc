/*
 * Drives a fresh ScreenModel in each test through its public calls and reads back cells, cursor
 * and window. The cases cover refused windows and positions, wrapping and scrolling, control
 * bytes, and the colours that blanks take. Many use a small window away from the screen's corner,
 * so that window and screen positions differ and a mix-up of the two shows.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vimo {
namespace {

std::string RowText(const ScreenModel& s, int row, int from = 1, int to = kScreenColumns) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(s.At(c, row).ch);
  return text;
}

TEST(ScreenModel, WindowIsIgnoredWhenReversedOrOffScreen) {
  ScreenModel s;
  s.SetWindow(10, 5, 20, 8);
  s.MoveCursor(3, 2);
  // In turn: reversed columns, reversed rows, a left edge of 0, a right edge past 80, a bottom
  // edge past 25.
  for (const Window& bad : {Window{21, 5, 20, 8}, Window{10, 9, 20, 8}, Window{0, 1, 10, 10},
                            Window{1, 1, 81, 25}, Window{1, 1, 80, 26}}) {
    s.SetWindow(bad.left, bad.top, bad.right, bad.bottom);
    EXPECT_EQ(s.window(), (Window{10, 5, 20, 8}));
    // A refused window must not home the cursor either.
    EXPECT_EQ(s.CursorColumn(), 3);
  }
  s.SetWindow(1, 1, 80, 25);
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 1);
}

TEST(ScreenModel, CursorMoveOutsideWindowIsIgnored) {
  ScreenModel s;
  s.SetWindow(10, 5, 20, 8);
  s.MoveCursor(12, 4);
  // The window is 11 columns by 4 rows, so column 12 is one too far above, and row 5 here.
  s.MoveCursor(5, 5);
  s.MoveCursor(0, 1);
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 1);
  s.MoveCursor(11, 4);
  EXPECT_EQ(s.CursorScreenColumn(), 20);
  EXPECT_EQ(s.CursorScreenRow(), 8);
}

TEST(ScreenModel, WritingWrapsAndScrollsInsideTheWindow) {
  ScreenModel s;
  s.SetWindow(11, 1, 15, 2);  // 5 columns, 2 rows
  // The "e" fills row 1 and wraps; the "j" fills row 2 and scrolls at once, which leaves a blank
  // row for "kl".
  s.Put("abcdefghijkl");
  // "abcde" scrolled out; "fghij" on row 1, "kl" on row 2.
  EXPECT_EQ(RowText(s, 1, 11, 15), "fghij");
  EXPECT_EQ(RowText(s, 2, 11, 15), "kl   ");
  EXPECT_EQ(s.CursorColumn(), 3);
  EXPECT_EQ(s.CursorRow(), 2);
  // Outside the window nothing changed.
  EXPECT_EQ(s.At(10, 1).ch, ' ');
  EXPECT_EQ(s.At(16, 2).ch, ' ');
}

TEST(ScreenModel, WritingTheLastCellOfTheLastRowScrolls) {
  ScreenModel s;
  s.MoveCursor(1, 25);
  // The 80th dash wraps past column 80 on the bottom row, so the full line moves up to row 24.
  for (int i = 0; i < 80; ++i) s.Put('-');
  EXPECT_EQ(RowText(s, 24), std::string(80, '-'));
  EXPECT_EQ(RowText(s, 25), std::string(80, ' '));
  EXPECT_EQ(s.CursorRow(), 25);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(ScreenModel, FillingARowAboveTheBottomWrapsWithoutScrolling) {
  ScreenModel s;
  s.SetWindow(5, 5, 40, 20);
  s.MoveCursor(1, 3);
  // Columns 5 to 40 hold exactly 36 characters. Window row 3 is screen row 7, and the wrap ends on
  // window row 4.
  s.Put(std::string(36, '*'));
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 4);
  EXPECT_EQ(RowText(s, 7, 5, 40), std::string(36, '*'));
}

TEST(ScreenModel, ControlCharacters) {
  ScreenModel s;
  s.MoveCursor(5, 3);
  s.Put("ab\r");
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 3);
  s.Put('\n');
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 4);
  s.MoveCursor(2, 4);
  // The first backspace reaches column 1; the other two have no effect.
  s.Put("\b\b\b");
  EXPECT_EQ(s.CursorColumn(), 1);
  s.Put(7);  // the bell never reaches the screen
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.At(1, 4).ch, ' ');
  // Every other control byte is a glyph.
  s.Put(std::string("\x01\x1b\x7f", 3));
  EXPECT_EQ(s.At(1, 4).ch, 0x01);
  EXPECT_EQ(s.At(2, 4).ch, 0x1B);
  EXPECT_EQ(s.At(3, 4).ch, 0x7F);
}

TEST(ScreenModel, LineFeedOnTheBottomRowScrollsInCurrentColours) {
  ScreenModel s;
  s.SetWindow(1, 1, 80, 3);
  s.Put("one\r\ntwo\r\nthree");
  s.SetBackground(4);
  // Only the row blanked by the scroll takes background 4; the rows moved up keep their own
  // colours.
  s.Put("\r\n");
  EXPECT_EQ(RowText(s, 1, 1, 3), "two");
  EXPECT_EQ(RowText(s, 2, 1, 5), "three");
  EXPECT_EQ(s.At(1, 3).bg, 4);
  EXPECT_EQ(s.At(1, 2).bg, 0);
}

TEST(ScreenModel, ClearingUsesTheCurrentColours) {
  ScreenModel s;
  // 30 & 15 leaves 14; below, 9 & 7 leaves 1.
  s.SetTextColour(14 + 16);  // only the low four bits count
  s.SetBackground(1 + 8);
  s.SetWindow(3, 3, 6, 4);
  s.ClearWindow();
  EXPECT_EQ(s.At(3, 3), (Cell{' ', 14, 1}));
  EXPECT_EQ(s.At(7, 3), Cell{});
  s.SetWindow(1, 1, 80, 25);
  s.MoveCursor(78, 10);
  s.Put('x');
  s.MoveCursor(70, 10);
  s.SetBackground(2);
  // Clears columns 70 to 80, the "x" at 78 among them; column 69 shows that the fill starts at the
  // cursor.
  s.ClearToRowEnd();
  EXPECT_EQ(s.At(70, 10).bg, 2);
  EXPECT_EQ(s.At(80, 10).bg, 2);
  EXPECT_EQ(s.At(78, 10).ch, ' ');
  EXPECT_EQ(s.At(69, 10).bg, 0);
  EXPECT_EQ(s.CursorColumn(), 70);
}

}  // namespace
}  // namespace vimo
