/*
 * Feeds CheckingTerminal hand-written bytes and real renders to pin down both of its answers. Feed
 * has to reject bad strings with a message, CheckRender has to return an empty string for a full
 * screen, and Shows has to find a wrong cell in bytes that Feed accepts.
 */
#include "testing/terminal_check.h"

#include <gtest/gtest.h>

#include "console/screen.h"

namespace vimo {
namespace {

// The checker is what the fuzz targets and the soak trust: it must refuse
// every kind of stray byte and pass what the renderer really sends.
TEST(CheckingTerminal, RefusesEveryStrayByte) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"bell", "a\x07"},
      {"CR", "a\r"},
      {"DEL", "\x7F"},
      {"clear that is not the code", "\033[2J"},
      {"cursor move past the screen", "\033[26;1H"},
      {"cursor move with a leading zero", "\033[01;1H"},
      {"SGR that is not a code", "\033[5m"},
      {"lone ESC", "\033"},
      {"C1 CSI", "\xC2\x9B"},
      {"malformed UTF-8", "\xE2\x82"},
      {"overlong slash", "\xC0\xAF"},
      {"a character past the last column", "\033[1;80Hab"},
  };
  for (const Case& c : cases) {
    // A new terminal for each case keeps the cursor left by one refused string out of the next.
    CheckingTerminal terminal(AnsiTestCodes(16));
    std::string error;
    EXPECT_FALSE(terminal.Feed(c.bytes, &error)) << c.label;
    EXPECT_NE(error, "") << c.label;
  }
}

TEST(CheckingTerminal, PassesARenderOfEveryByteInEveryColour) {
  ScreenModel screen;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    // Cell 200, for example, gets text colour 200 % 16 = 8, background 200 / 16 % 8 = 4 and glyph
    // 200.
    screen.SetTextColour(i % 16);
    screen.SetBackground(i / 16 % 8);
    if (i < kScreenColumns * kScreenRows - 1) screen.PutGlyph(static_cast<uint8_t>(i));
  }
  for (int colours : {16, 8, 0})
    for (bool last_cell_safe : {true, false})
      EXPECT_EQ(CheckRender(screen, AnsiTestCodes(colours, last_cell_safe)), "")
          << colours << " colours";
}

TEST(CheckingTerminal, NoticesAPictureThatIsNotTheScreen) {
  ScreenModel screen;
  screen.Put("abc");
  CheckingTerminal terminal(AnsiTestCodes(16));
  std::string error;
  // These sequences are codes of the terminal, so Feed passes, and the d where the screen has c is
  // left for Shows.
  ASSERT_TRUE(terminal.Feed("\033[37m\033[40m\033[1;1Habd", &error)) << error;
  EXPECT_FALSE(terminal.Shows(screen, &error));
  EXPECT_NE(error.find("cell 3,1"), std::string::npos) << error;
}

}  // namespace
}  // namespace vimo
