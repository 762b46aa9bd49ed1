// The 80x25 text screen the program draws on.
//
// A plain cell buffer with the console's current window, cursor and colours.
// It knows nothing of terminals: the backends show it (the terminal) or read
// it back (the tests).
#ifndef VIMO_CONSOLE_SCREEN_H_
#define VIMO_CONSOLE_SCREEN_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace vimo {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';  // code page 865 byte
  uint8_t fg = 7;    // text colour 0..15
  uint8_t bg = 0;    // background 0..7
  bool operator==(const Cell&) const = default;
};

// A rectangle of screen cells, corners counted from 1 and inclusive.
struct Window {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool operator==(const Window&) const = default;
};

class ScreenModel {
 public:
  // A reversed window, or one that does not lie on the screen, is ignored;
  // otherwise the cursor goes to the window's top left cell.
  void SetWindow(int left, int top, int right, int bottom);
  const Window& window() const { return window_; }

  // Position inside the window, from (1, 1). A position outside it is ignored.
  void MoveCursor(int column, int row);
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  int CursorScreenColumn() const { return window_.left + column_ - 1; }
  int CursorScreenRow() const { return window_.top + row_ - 1; }

  // Only the low bits count: text colours 0..15, backgrounds 0..7.
  void SetTextColour(int colour) { fg_ = static_cast<uint8_t>(colour & 0x0F); }
  void SetBackground(int colour) { bg_ = static_cast<uint8_t>(colour & 0x07); }
  int TextColour() const { return fg_; }
  int Background() const { return bg_; }

  // Blanks in the current colours; the cursor goes home.
  void ClearWindow();
  // Blanks from the cursor to the window's right edge; the cursor stays.
  void ClearToRowEnd();

  // Writes one byte at the cursor as console output does: 13 goes to column
  // 1, 10 one row down, 8 one column left (not past column 1); every other
  // byte is a character. Past the right edge writing goes on at column 1 of
  // the next row; below the bottom the window scrolls up. The bell (7) is the
  // caller's business: it never reaches the screen.
  void Put(uint8_t byte);
  void Put(std::string_view bytes) {
    for (char b : bytes) Put(static_cast<uint8_t>(b));
  }
  // Writes the byte as its glyph whatever it is, control bytes included.
  void PutGlyph(uint8_t byte);

  // The cell at screen position (column, row), both from 1.
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }

 private:
  static int Index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
  void LineFeed();
  void FillRow(int screen_row, int from_column, int to_column);

  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  Window window_{};
  int column_ = 1, row_ = 1;  // inside the window
  uint8_t fg_ = 7, bg_ = 0;
};

}  // namespace vimo

#endif  // VIMO_CONSOLE_SCREEN_H_
