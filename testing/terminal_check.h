// A strict terminal for checking what the renderer sends: it understands
// printable UTF-8 and exactly the byte strings of one TerminalCodes, and
// nothing else. Anything else (a control byte, a C1 character, malformed
// UTF-8, an escape sequence that is not one of the codes) is a stray byte:
// a card's text or a damaged file that reached the terminal as a command.
#ifndef VIMO_TESTING_TERMINAL_CHECK_H_
#define VIMO_TESTING_TERMINAL_CHECK_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "terminal/terminal_renderer.h"

namespace vimo {

// The codes of an xterm-like terminal with `colours` colours (0, 8 or 16):
// CSI row;column H, SGR 0, 1, 30-37, 90-97 and 40-47, and CSI H CSI 2 J.
TerminalCodes AnsiTestCodes(int colours, bool last_cell_safe = true);

class CheckingTerminal {
 public:
  explicit CheckingTerminal(TerminalCodes codes);

  // Takes bytes the renderer sent. Returns false at the first stray byte,
  // or at a character written where the cursor is not known (after the
  // last column), with `*error` saying what and where.
  bool Feed(std::string_view bytes, std::string* error);

  // Whether the picture is `screen`: each cell's glyph, its colours as the
  // codes give them, and the cursor. The bottom right cell is not compared
  // when the codes say it is never written.
  bool Shows(const ScreenModel& screen, std::string* error) const;

 private:
  // Colours as the first DOS colour whose code is the same string (two
  // colours may share one on a terminal with few), -1 for none set.
  struct Shown {
    char32_t ch = U' ';
    int8_t fg = -1, bg = -1;
    bool bold = false;
  };
  // The length of the code at `bytes[i]` (an ESC), applied; 0 if none.
  size_t Code(std::string_view bytes, size_t i);

  TerminalCodes codes_;
  std::vector<Shown> cells_;
  int row_ = 0, column_ = 0;  // from 0; column_ -1 is unknown
  int8_t fg_ = -1, bg_ = -1;
  bool bold_ = false;
  std::array<int8_t, 16> text_class_{};  // per DOS colour, as in Shown
  std::array<int8_t, 8> background_class_{};
};

// Renders `screen` to a fresh terminal with the codes and checks the bytes
// and the picture. Empty when sound; otherwise what was wrong.
std::string CheckRender(const ScreenModel& screen, const TerminalCodes& codes);

}  // namespace vimo

#endif  // VIMO_TESTING_TERMINAL_CHECK_H_
