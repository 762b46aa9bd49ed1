// Fuzzes the terminal renderer: whatever the cells hold (any byte, any
// colours, drawn by any sequence of screen operations), what it sends is
// printable UTF-8 and the terminal's own codes only, and after every frame
// the terminal shows exactly the screen, however little was sent for it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/standalone_main.h"
#include "shell/platform/screen.h"
#include "shell/terminal/terminal_renderer.h"
#include "shell/testing/terminal_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t i = 0;
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  const int setup = next();
  constexpr int kColours[] = {16, 8, 0};
  const vimo::TerminalCodes codes = vimo::AnsiTestCodes(kColours[setup % 3], (setup & 4) == 0);
  vimo::TerminalRenderer renderer(codes);
  vimo::CheckingTerminal terminal(codes);
  vimo::ScreenModel screen;
  std::string out, error;
  auto frame = [&] {
    out.clear();
    renderer.Render(screen, out);
    if (!terminal.Feed(out, &error) || !terminal.Shows(screen, &error)) {
      std::fprintf(stderr, "renderer: %s\n", error.c_str());
      std::abort();
    }
  };
  while (i < size) {
    switch (next() % 9) {
      case 0: {
        const int left = next() % 82, top = next() % 27, right = next() % 82, bottom = next() % 27;
        screen.SetWindow(left, top, right, bottom);
        break;
      }
      case 1: screen.MoveCursor(next() % 82, next() % 27); break;
      case 2:
        screen.SetTextColour(next());
        screen.SetBackground(next());
        break;
      case 3: screen.ClearWindow(); break;
      case 4: screen.ClearToRowEnd(); break;
      case 5:
        for (int n = next(); n > 0; --n) screen.Put(static_cast<uint8_t>(next()));
        break;
      case 6:
        for (int n = next(); n > 0; --n) screen.PutGlyph(static_cast<uint8_t>(next()));
        break;
      case 7: renderer.Invalidate(); break;
      default: frame(); break;
    }
  }
  frame();
  return 0;
}
