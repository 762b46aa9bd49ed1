/*
 * Moves a cursor through a window on a flat cell array and writes cells in the current colours.
 * Positions count from 1 inside the window and become screen positions only when a cell is
 * touched. A line feed and a wrap at the right edge share one routine, which scrolls the window's
 * cells alone.
 */
#include "console/screen.h"

#include <algorithm>

namespace vimo {

void ScreenModel::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom)
    return;
  window_ = {left, top, right, bottom};
  column_ = row_ = 1;
}

void ScreenModel::MoveCursor(int column, int row) {
  if (column < 1 || row < 1 || column > window_.Width() || row > window_.Height()) return;
  column_ = column;
  row_ = row;
}

void ScreenModel::FillRow(int screen_row, int from_column, int to_column) {
  const Cell blank{' ', fg_, bg_};
  // The + 1 takes in to_column: columns 70 to 80 of row 10 are indexes 789 to 799.
  std::fill(cells_.begin() + Index(from_column, screen_row),
            cells_.begin() + Index(to_column, screen_row) + 1, blank);
}

void ScreenModel::ClearWindow() {
  for (int r = window_.top; r <= window_.bottom; ++r) FillRow(r, window_.left, window_.right);
  column_ = row_ = 1;
}

void ScreenModel::ClearToRowEnd() {
  FillRow(CursorScreenRow(), CursorScreenColumn(), window_.right);
}

void ScreenModel::LineFeed() {
  if (row_ < window_.Height()) {
    ++row_;
    return;
  }
  // From the top down, so that each row is copied before it is overwritten.
  for (int r = window_.top; r < window_.bottom; ++r)
    std::copy_n(cells_.begin() + Index(window_.left, r + 1), window_.Width(),
                cells_.begin() + Index(window_.left, r));
  FillRow(window_.bottom, window_.left, window_.right);
}

void ScreenModel::Put(uint8_t byte) {
  switch (byte) {
    case '\a': return;
    case '\b':
      if (column_ > 1) --column_;
      return;
    case '\n': LineFeed(); return;
    case '\r': column_ = 1; return;
    default: PutGlyph(byte);
  }
}

void ScreenModel::PutGlyph(uint8_t byte) {
  cells_[Index(CursorScreenColumn(), CursorScreenRow())] = {byte, fg_, bg_};
  // Wraps as soon as the last column is filled, not at the next byte.
  if (++column_ > window_.Width()) {
    column_ = 1;
    LineFeed();
  }
}

}  // namespace vimo
