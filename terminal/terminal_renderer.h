// Turns the screen model into the bytes that make a terminal show it.
//
// Knows nothing of terminfo: the byte strings for cursor moves, colours and
// clearing come in a TerminalCodes, so the renderer can be tested against a
// small emulator. It remembers what the terminal shows and sends only the
// cells that changed.
#ifndef VIMO_TERMINAL_TERMINAL_RENDERER_H_
#define VIMO_TERMINAL_TERMINAL_RENDERER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "console/screen.h"
#include "terminal/terminal_charset.h"

namespace vimo {

// The ANSI colour number of a DOS colour: red and blue bits swapped, the
// bright bit kept (DOS 1 blue is ANSI 4, DOS 14 yellow is ANSI 11).
constexpr int DosToAnsiColour(int dos) {
  return (dos & 0x0A) | ((dos & 1) << 2) | ((dos & 4) >> 2);
}

struct TerminalCodes {
  // Cursor to (row, column), both from 0.
  std::function<std::string(int row, int column)> move;
  std::string normal;  // all attributes off
  std::string bold;    // may be empty
  std::string clear;   // whole screen blank in the normal colours
  // Per DOS colour: the text colour (and whether it needs bold on top) and
  // the background. Empty strings on a terminal without colours.
  std::array<std::string, 16> text;
  std::array<bool, 16> text_bold{};
  std::array<std::string, 8> background;
  // False where writing the bottom right cell of an 80x25 terminal would
  // scroll it (automatic margins that cannot be switched off and no
  // delayed wrap); that cell is then left alone.
  bool last_cell_safe = true;
  // The bytes for each code page 865 byte.
  std::shared_ptr<const GlyphTable> glyphs = Utf8GlyphTable();

  // Fills `text`, `text_bold` and `background` for a terminal with
  // `colours` colours. `ansi_fg` / `ansi_bg` give the bytes for an ANSI
  // colour number (setaf / setab); with fewer than 16 colours a bright text
  // colour is its base colour in bold. Without a way to set colours, or
  // with fewer than 8, the terminal shows plain text.
  void SetColours(int colours, const std::function<std::string(int)>& ansi_fg,
                  const std::function<std::string(int)>& ansi_bg);
};

class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalCodes codes) : codes_(std::move(codes)) {}

  // Appends to `out` what turns the terminal's picture into `screen` and
  // puts its cursor on the screen's cursor. Appends nothing when the
  // terminal shows `screen` already.
  void Render(const ScreenModel& screen, std::string& out);

  // The terminal's picture is unknown (start, resize): the next Render
  // clears the terminal and draws every cell.
  void Invalidate() { valid_ = false; }

  const TerminalCodes& codes() const { return codes_; }

 private:
  struct Attributes {
    uint8_t fg = 0, bg = 0;
    bool operator==(const Attributes&) const = default;
  };
  void SetAttributes(Attributes wanted, std::string& out);
  void DrawRun(const ScreenModel& screen, int row, int first, int last, std::string& out);

  TerminalCodes codes_;
  std::array<Cell, kScreenColumns * kScreenRows> shown_{};
  bool valid_ = false;
  // The terminal's attributes and cursor as far as known; column 0 or a
  // column past the screen means unknown.
  bool attributes_known_ = false;
  bool bold_on_ = false;
  Attributes attributes_;
  int cursor_row_ = 0, cursor_column_ = 0;  // from 1
};

}  // namespace vimo

#endif  // VIMO_TERMINAL_TERMINAL_RENDERER_H_
