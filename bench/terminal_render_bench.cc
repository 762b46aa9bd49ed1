// Speed of the screen renderer and the key decoder (Google Benchmark).
#include <benchmark/benchmark.h>

#include <string>

#include "console/screen.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_renderer.h"
#include "testing/terminal_check.h"

namespace vimo {
namespace {

// xterm-256color's codes: the ANSI ones, with its own way to reset.
TerminalCodes XtermCodes() {
  TerminalCodes codes = AnsiTestCodes(256);
  codes.normal = "\033(B\033[m";
  return codes;
}

// Paints 80 dashes on row 3, eight items on rows 8 to 15 and a prompt on row 17. The three drawing
// benchmarks share it, so their byte counts can be compared.
ScreenModel MenuLikeScreen() {
  ScreenModel s;
  s.SetBackground(1);
  s.SetTextColour(14);
  s.ClearWindow();
  s.MoveCursor(1, 3);
  for (int i = 0; i < 80; ++i) s.Put('-');
  for (int item = 1; item <= 8; ++item) {
    s.MoveCursor(6, 7 + item);
    s.Put(static_cast<uint8_t>('0' + item));
    s.Put(" - Menupunkt");
  }
  s.MoveCursor(6, 17);
  // 0x9B is ø in code page 865; the n after it is no hexadecimal digit, so the escape ends there.
  s.Put("Indtast \x9Bnske: ");
  return s;
}

void BM_RenderUnchanged(benchmark::State& state) {
  TerminalRenderer renderer(XtermCodes());
  const ScreenModel screen = MenuLikeScreen();
  std::string out;
  // This first frame is drawn before timing starts, so the loop finds the screen already drawn.
  renderer.Render(screen, out);
  for (auto _ : state) {
    out.clear();
    renderer.Render(screen, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderUnchanged);

void BM_RenderFullFrame(benchmark::State& state) {
  TerminalRenderer renderer(XtermCodes());
  const ScreenModel screen = MenuLikeScreen();
  std::string out;
  for (auto _ : state) {
    out.clear();
    // Without this, the rounds after the first would draw an unchanged screen, which is the case
    // BM_RenderUnchanged measures.
    renderer.Invalidate();
    renderer.Render(screen, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderFullFrame);

void BM_RenderOneFieldChanged(benchmark::State& state) {
  TerminalRenderer renderer(XtermCodes());
  ScreenModel screen = MenuLikeScreen();
  std::string out;
  renderer.Render(screen, out);
  uint8_t c = 'a';
  for (auto _ : state) {
    // The prompt's 15 characters start at column 6, so column 21 is the first one after it. Put
    // moves the cursor on, so each round sets it again.
    screen.MoveCursor(21, 17);
    // After z comes a, so the letter differs from that of the round before and one cell changes
    // each time.
    screen.Put(c = c == 'z' ? 'a' : c + 1);
    out.clear();
    renderer.Render(screen, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderOneFieldChanged);

void BM_DecodeKeys(benchmark::State& state) {
  const std::string input =
      "Indtast \xc3\xb8nske\r\033OP\033[15;5~\033[A\033[1;3D\033q\xe8\033[200~\033[[A";
  KeyDecoder decoder;
  std::deque<uint8_t> keys;
  for (auto _ : state) {
    decoder.Feed(input);
    decoder.Timeout();
    decoder.TakeKeys(keys);
    // Emptied so that no round starts with the keys of the one before.
    keys.clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
}  // namespace vimo
