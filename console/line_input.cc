#include "console/line_input.h"

#include <algorithm>

#include "console/console.h"
#include "console/key_codes.h"
#include "console/platform.h"
#include "os/numbers.h"

namespace vimo {
namespace {

void EraseLastTyped() { Write("\b \b"); }

// Edits a new line at the cursor and makes it the current line.
void EditLine() {
  std::string typed;
  for (;;) {
    const uint8_t key = GetKey();
    if (key == kKeyEnter) break;
    if (key == kKeyExtended) {
      GetKey();  // an extended key's scan code: no meaning while typing
    } else if (key == kKeyBackspace) {
      if (!typed.empty()) {
        typed.pop_back();
        EraseLastTyped();
      }
    } else if (key == kKeyEscape) {
      for (; !typed.empty(); typed.pop_back()) EraseLastTyped();
    } else if (key != kKeyTab && key != kKeyCtrlEnter && typed.size() < kMaxLineLength) {
      // Every other byte is a character, the glyphs of control bytes (§ is
      // 15 hex, ¶ 14 hex) among them, echoed as its glyph.
      typed += static_cast<char>(key);
      WriteGlyphs(std::string_view(&typed.back(), 1));
    }
  }
  WriteLineEnd();
  Platform& p = CurrentPlatform();
  p.line = typed + "\r\n";
  p.line_position = 0;
  p.has_line = true;
}

// The next unread character of the current line, editing one if needed.
uint8_t PeekChar() {
  Platform& p = CurrentPlatform();
  if (!p.has_line || p.line_position >= p.line.size()) EditLine();
  return static_cast<uint8_t>(p.line[p.line_position]);
}

void Advance() {
  Platform& p = CurrentPlatform();
  if (++p.line_position >= p.line.size()) p.has_line = false;
}

// The characters up to the next blank or line end, after skipping blanks
// and line ends (which may edit further lines).
std::string ReadToken() {
  while (PeekChar() <= ' ') Advance();
  std::string token;
  Platform& p = CurrentPlatform();
  while (p.has_line && static_cast<uint8_t>(p.line[p.line_position]) > ' ') {
    token += p.line[p.line_position];
    Advance();
  }
  return token;
}

}  // namespace

std::string ReadText(int capacity) {
  PeekChar();
  Platform& p = CurrentPlatform();
  // The line end is CR LF; a read that stopped inside it takes nothing.
  const size_t end = p.line.find_first_of("\r\n", p.line_position);
  const size_t take =
      std::min<size_t>(end - p.line_position, static_cast<size_t>(std::max(capacity, 0)));
  std::string text = p.line.substr(p.line_position, take);
  p.line_position += take;
  return text;
}

uint8_t ReadChar() {
  const uint8_t c = PeekChar();
  Advance();
  return c;
}

std::optional<int64_t> ReadInteger() {
  const IntegerConversion result = ConvertInteger(ReadToken());
  if (result.error_position != 0) return std::nullopt;
  return result.value;
}

std::optional<double> ReadReal() {
  const RealConversion result = ConvertReal(ReadToken());
  if (result.error_position != 0) return std::nullopt;
  return result.value;
}

void FinishLine() {
  Platform& p = CurrentPlatform();
  p.has_line = false;
  p.line.clear();
  p.line_position = 0;
}

std::string ReadLine(int capacity) {
  std::string text = ReadText(capacity);
  FinishLine();
  return text;
}

uint8_t ReadAnswer() {
  const uint8_t c = ReadChar();
  FinishLine();
  return c;
}

}  // namespace vimo
