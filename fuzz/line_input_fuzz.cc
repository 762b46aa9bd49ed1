// Fuzzes the line editor and the reads from its lines: any keys (extended
// keys, Backspace, Escape, control bytes, lines too long) under any mix of
// text, character, whole-number and real reads give texts within their
// capacity holding typed characters only, characters that are typed ones or
// the line end, numbers in range, and a cursor that stays in the window.
//
// Input: the number of reads, one byte for each (its kind and capacity),
// then the keys.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/line_input.h"
#include "console/platform.h"
#include "fuzz/standalone_main.h"
#include "testing/program_check.h"
#include "testing/virtual_console.h"

namespace {

[[noreturn]] void Fail(const char* what, size_t value) {
  std::fprintf(stderr, "line input: %s %zu\n", what, value);
  std::abort();
}

// What the editor takes as a character: every byte but the extended-key
// prefix and the keys that edit (Backspace, Tab, CTRL-Enter, Enter, Escape).
bool IsTyped(uint8_t c) { return c != 0 && c != 8 && c != 9 && c != 10 && c != 13 && c != 27; }

void CheckText(const std::string& text, int capacity) {
  if (static_cast<int>(text.size()) > std::max(capacity, 0))
    Fail("text over its capacity", static_cast<size_t>(capacity));
  if (text.size() > vimo::kMaxLineLength) Fail("text over the line length", text.size());
  for (char c : text)
    if (!IsTyped(static_cast<uint8_t>(c))) Fail("untyped byte in a text", static_cast<uint8_t>(c));
}

void CheckChar(uint8_t c) {
  if (c != 13 && c != 10 && !IsTyped(c)) Fail("read a character never typed", c);
}

void CheckConsole() {
  const vimo::Platform& p = vimo::CurrentPlatform();
  if (p.line.size() > vimo::kMaxLineLength + 2) Fail("line too long", p.line.size());
  if (p.has_line && p.line_position >= p.line.size())
    Fail("position past the line", p.line_position);
  const vimo::ScreenModel& s = p.screen;
  if (s.CursorColumn() < 1 || s.CursorColumn() > s.window().Width() || s.CursorRow() < 1 ||
      s.CursorRow() > s.window().Height())
    Fail("cursor outside the window", static_cast<size_t>(s.CursorColumn()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t reads = std::min<size_t>(data[0], size - 1);
  const uint8_t* kinds = data + 1;
  vimo::VirtualConsole vc;
  for (size_t i = 1 + reads; i < size; ++i) vc.Key(data[i]);
  vc.Run([&] {
    // A window of its own, as the entry screens use, so wrapping and
    // scrolling inside it are exercised too.
    vimo::SetWindow(1 + data[0] % 40, 1 + data[0] % 12, 80, 25);
    for (size_t r = 0; r < reads; ++r) {
      const int capacity = kinds[r] >> 3;
      switch (kinds[r] & 7) {
        case 0: CheckText(vimo::ReadText(capacity), capacity); break;
        case 1: CheckChar(vimo::ReadChar()); break;
        case 2:
          if (const std::optional<int64_t> value = vimo::ReadInteger();
              value && (*value < INT32_MIN || *value > INT32_MAX))
            Fail("whole number out of range", 0);
          break;
        case 3:
          if (const std::optional<double> value = vimo::ReadReal(); value && !std::isfinite(*value))
            Fail("real not finite", 0);
          break;
        case 4: vimo::FinishLine(); break;
        case 5: CheckText(vimo::ReadLine(capacity), capacity); break;
        case 6: CheckChar(vimo::ReadAnswer()); break;
        default: vimo::SetWindow(1, 1 + capacity % 25, 80, 25); break;
      }
      CheckConsole();
    }
  });
  CheckConsole();
  if (std::string problem = vimo::ScreenProblems(vc.screen()); !problem.empty()) {
    std::fprintf(stderr, "line input: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
