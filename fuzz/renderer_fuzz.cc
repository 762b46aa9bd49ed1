// Fuzzes the terminal renderer: whatever the cells hold (any byte, any
// colours, drawn by any sequence of screen operations), what it sends is
// printable UTF-8 and the terminal's own codes only, and after every frame
// the terminal shows exactly the screen, however little was sent for it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/screen.h"
#include "fuzz/screen_operations.h"
#include "fuzz/standalone_main.h"
#include "terminal/terminal_renderer.h"
#include "testing/terminal_check.h"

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
    const int op = next() % (vimo::kScreenOperations + 2);
    if (op == vimo::kScreenOperations) renderer.Invalidate();
    else if (op == vimo::kScreenOperations + 1) frame();
    else vimo::ApplyScreenOperation(screen, op, next, 82, 27);
  }
  frame();
  return 0;
}
