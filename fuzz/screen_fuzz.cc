// Fuzzes the screen model: any sequence of window, cursor, colour, clear and
// write operations keeps the window on the screen and the cursor inside it,
// and never touches memory outside the cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/screen.h"
#include "fuzz/screen_operations.h"
#include "fuzz/standalone_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vimo::ScreenModel screen;
  size_t i = 0;
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  while (i < size) {
    vimo::ApplyScreenOperation(screen, next() % vimo::kScreenOperations, next, 90, 30);
    const vimo::Window& w = screen.window();
    if (w.left < 1 || w.top < 1 || w.right > vimo::kScreenColumns || w.bottom > vimo::kScreenRows ||
        w.left > w.right || w.top > w.bottom)
      std::abort();
    if (screen.CursorColumn() < 1 || screen.CursorColumn() > w.Width() || screen.CursorRow() < 1 ||
        screen.CursorRow() > w.Height())
      std::abort();
    if (screen.TextColour() > 15 || screen.Background() > 7) std::abort();
  }
  return 0;
}
