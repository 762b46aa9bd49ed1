// One operation on the screen model, drawn from a fuzzer's bytes: a window,
// a cursor position, colours, a clear, or a run of bytes written as the
// console writes them or as glyphs. Positions go a little past the screen's
// edges so that the model's clamping is tried too.
#ifndef VIMO_FUZZ_SCREEN_OPERATIONS_H_
#define VIMO_FUZZ_SCREEN_OPERATIONS_H_

#include <cstdint>

#include "console/screen.h"

namespace vimo {

inline constexpr int kScreenOperations = 7;

// Applies operation `op` (0 .. kScreenOperations - 1); `next()` gives the
// following bytes of the input, 0 once it is used up.
template <typename Next>
void ApplyScreenOperation(ScreenModel& screen, int op, Next& next, int columns, int rows) {
  switch (op) {
    case 0: {
      const int left = next() % columns, top = next() % rows, right = next() % columns,
                bottom = next() % rows;
      screen.SetWindow(left, top, right, bottom);
      break;
    }
    case 1: {
      const int column = next() % columns, row = next() % rows;
      screen.MoveCursor(column, row);
      break;
    }
    case 2:
      screen.SetTextColour(next());
      screen.SetBackground(next());
      break;
    case 3: screen.ClearWindow(); break;
    case 4: screen.ClearToRowEnd(); break;
    case 5:
      for (int n = next(); n > 0; --n) screen.Put(static_cast<uint8_t>(next()));
      break;
    default:
      for (int n = next(); n > 0; --n) screen.PutGlyph(static_cast<uint8_t>(next()));
      break;
  }
}

}  // namespace vimo

#endif  // VIMO_FUZZ_SCREEN_OPERATIONS_H_
