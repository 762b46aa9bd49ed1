/*
 * Draws screens through TerminalRenderer and checks both the exact bytes sent and the picture they
 * leave on a terminal. In the random test, Scribble changes a ScreenModel, Render writes the
 * codes, Emulator::Feed plays them back and ExpectShows compares cells and cursor. Renderer and
 * emulator there live through the same turns, because each output builds on the cells, colours and
 * cursor left by the one before. Other tests compare the bytes directly with short expected
 * strings, and the last two check the colour mapping without drawing.
 */
#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "os/cp865.h"
#include "testing/terminal_check.h"

namespace vimo {
namespace {

// Takes zero-based positions, while the terminal and ScreenModel count from 1: MoveCursor(20, 17)
// is answered by Move(16, 19), which is ESC[17;20H.
std::string Move(int row, int column) {
  return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// A terminal that understands just those codes, without automatic margins.
// Any other control byte in the output fails the test.
class Emulator {
 public:
  struct Cell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;  // -1: the terminal's default
    bool bold = false;
    // Set by text and cleared by an erase, so a blank that was sent differs from a cell never
    // drawn.
    bool written = false;
  };

  Emulator() : cells_(kRows * kColumns) {}

  void Feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Sequence(bytes, i + 1);
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control byte " << int{b} << " at " << i;
        ++i;
      } else {
        // DecodeUtf8 moves `i` past the whole character; this branch has no step of its own.
        const char32_t c = cp865_internal::DecodeUtf8(bytes.data(), bytes.size(), i);
        EXPECT_NE(c, 0xFFFDu) << "malformed UTF-8 at " << i;
        Cell& cell = cells_[row_ * kColumns + column_];
        cell = {c, fg_, bg_, bold_, true};
        // In the last column the cursor stays put, so another character there would overwrite the
        // cell instead of wrapping.
        if (column_ < kColumns - 1) ++column_;
      }
    }
  }

  const Cell& At(int row, int column) const { return cells_[row * kColumns + column]; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  static constexpr int kRows = kScreenRows, kColumns = kScreenColumns;

  size_t Sequence(std::string_view bytes, size_t i) {
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "unexpected escape sequence";
      return i;
    }
    // Starts with one zero so that a sequence without numbers, such as ESC[H, still has a p[0] for
    // Apply to read; "17;20" becomes {17, 20}.
    std::vector<int> params(1, 0);
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        params.back() = params.back() * 10 + (c - '0');
      } else if (c == ';') {
        params.push_back(0);
      } else {
        Apply(c, params);
        return i + 1;
      }
    }
    ADD_FAILURE() << "unfinished escape sequence";
    return i;
  }

  void Apply(char final_byte, const std::vector<int>& p) {
    switch (final_byte) {
      case 'H':
        ASSERT_LE(p.size(), 2u);
        // A missing or zero parameter means 1, the first row or column, hence index 0.
        row_ = p[0] == 0 ? 0 : p[0] - 1;
        column_ = p.size() < 2 || p[1] == 0 ? 0 : p[1] - 1;
        ASSERT_LT(row_, kRows);
        ASSERT_LT(column_, kColumns);
        break;
      case 'J':
        ASSERT_EQ(p[0], 2);
        // The erase paints with the background in force, so a colour left on before it would show
        // in every cell and fail the comparison.
        for (Cell& c : cells_) c = {U' ', fg_, bg_, false, false};
        break;
      case 'm':
        // Parameters apply from left to right. Colours are kept as ANSI numbers: 33 gives 3, 93
        // gives 11 and 44 gives background 4.
        for (int v : p) {
          if (v == 0) fg_ = bg_ = -1, bold_ = false;
          else if (v == 1) bold_ = true;
          else if (v >= 30 && v <= 37) fg_ = v - 30;
          else if (v >= 90 && v <= 97) fg_ = v - 90 + 8;
          else if (v >= 40 && v <= 47) bg_ = v - 40;
          else ADD_FAILURE() << "SGR " << v;
        }
        break;
      default: ADD_FAILURE() << "CSI final " << final_byte;
    }
  }

  std::vector<Cell> cells_;
  int row_ = 0, column_ = 0;
  int fg_ = -1, bg_ = -1;
  bool bold_ = false;
};

// The terminal shows every cell of `screen` in its colours, and the cursor.
void ExpectShows(const Emulator& term, const ScreenModel& screen, int colours) {
  int mismatches = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // ScreenModel takes column then row, from 1; the emulator takes row then column, from 0.
      const Cell& want = screen.At(column, row);
      const Emulator::Cell& got = term.At(row - 1, column - 1);
      int fg = -1, bg = -1;
      bool bold = false;
      // With fewer than 8 colours the expected cell keeps -1, the terminal's default, whatever the
      // screen holds.
      if (colours >= 8) {
        fg = DosToAnsiColour(want.fg);
        bg = DosToAnsiColour(want.bg);
        // Bright text becomes its dark colour in bold: DOS 14 is ANSI 11, shown as 3 and bold.
        if (colours < 16 && fg >= 8) fg -= 8, bold = true;
      }
      if (got.ch != kCp865ToUnicode[want.ch] || got.fg != fg || got.bg != bg || got.bold != bold) {
        // Describes the first five wrong cells and only counts the others, since one lost code can
        // spoil up to 2000.
        if (++mismatches <= 5)
          ADD_FAILURE() << "cell " << column << "," << row << ": byte " << int{want.ch} << " fg "
                        << int{want.fg} << " bg " << int{want.bg} << " shows U+" << std::hex
                        << uint32_t{got.ch} << std::dec << " fg " << got.fg << " bg " << got.bg
                        << " bold " << got.bold;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(term.row(), screen.CursorScreenRow() - 1);
  EXPECT_EQ(term.column(), screen.CursorScreenColumn() - 1);
}

// A few random console operations: windows, colours, text of any byte.
void Scribble(ScreenModel& s, std::mt19937& rng) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int operations = pick(1, 6);
  for (int i = 0; i < operations; ++i) {
    switch (pick(0, 5)) {
      case 0: {
        // The right and bottom edges are drawn from `left` and `top` upwards, so the window has at
        // least one cell.
        const int left = pick(1, 80), top = pick(1, 25);
        s.SetWindow(left, top, pick(left, 80), pick(top, 25));
        break;
      }
      case 1: s.SetTextColour(pick(0, 15)); break;
      case 2: s.SetBackground(pick(0, 7)); break;
      case 3: s.ClearWindow(); break;
      // Positions count within the current window, hence limits taken from it and not from the
      // screen.
      case 4: s.MoveCursor(pick(1, s.window().Width()), pick(1, s.window().Height())); break;
      default:
        // Up to 120 characters run past the end of even the widest line, and the bytes include the
        // control codes.
        for (int n = pick(1, 120); n > 0; --n) s.Put(static_cast<uint8_t>(pick(0, 255)));
    }
  }
}

TEST(TerminalRenderer, KeepsTheTerminalEqualToTheScreen) {
  for (int colours : {256, 8, 0}) {
    SCOPED_TRACE(colours);
    // A fixed seed for each colour count lets a failing turn be repeated.
    std::mt19937 rng(colours + 1);
    TerminalRenderer renderer(AnsiTestCodes(colours));
    Emulator term;
    ScreenModel screen;
    for (int turn = 0; turn < 300; ++turn) {
      Scribble(screen, rng);
      std::string out;
      renderer.Render(screen, out);
      term.Feed(out);
      ExpectShows(term, screen, colours);
      // Later turns build on the same emulator, so they would mostly repeat the first failure.
      if (HasFailure()) return;
      // Happens after turns 0, 97, 194 and 291, so the next Render must rebuild the picture over
      // old contents.
      if (turn % 97 == 0) renderer.Invalidate();
    }
  }
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  TerminalRenderer renderer(AnsiTestCodes(256));
  ScreenModel screen;
  screen.SetBackground(1);
  screen.SetTextColour(14);
  screen.ClearWindow();
  std::string out;
  renderer.Render(screen, out);
  // A uniform screen sets its colours once.
  EXPECT_EQ(out.find("\033[93m"), out.rfind("\033[93m"));
  // First and last match at the same position rule out a second one. DOS 14 is ANSI 11, sent as
  // 93; DOS 1 is ANSI 4, sent as 44.
  EXPECT_EQ(out.find("\033[44m"), out.rfind("\033[44m"));

  out.clear();
  renderer.Render(screen, out);
  EXPECT_EQ(out, "") << "an unchanged screen sends nothing";

  screen.MoveCursor(20, 17);
  renderer.Render(screen, out);
  EXPECT_EQ(out, Move(16, 19)) << "only the cursor moved";

  out.clear();
  screen.MoveCursor(10, 5);
  screen.Put('x');
  screen.MoveCursor(20, 17);
  renderer.Render(screen, out);
  // The cursor has to go back to its place after the cell is drawn, hence the second move.
  EXPECT_EQ(out, Move(4, 9) + "x" + Move(16, 19)) << "one cell in the same colours";

  // Changes a few cells apart form one run; far apart, two.
  out.clear();
  screen.MoveCursor(10, 6);
  screen.Put('a');
  screen.MoveCursor(14, 6);
  screen.Put('b');
  screen.MoveCursor(40, 6);
  screen.Put('c');
  screen.MoveCursor(20, 17);
  renderer.Render(screen, out);
  // The three unchanged blanks between a and b are sent again: 3 bytes, against 7 for ESC[6;14H.
  // Column 40 is far enough away to earn a move.
  EXPECT_EQ(out, Move(5, 9) + "a   b" + Move(5, 39) + "c" + Move(16, 19));

  // A colour change is sent once for a run in the new colour.
  out.clear();
  screen.SetTextColour(15);
  screen.MoveCursor(1, 8);
  screen.Put("abc");
  screen.MoveCursor(20, 17);
  renderer.Render(screen, out);
  // The background is still blue from the earlier output, so only the text colour is sent.
  EXPECT_EQ(out, Move(7, 0) + "\033[97mabc" + Move(16, 19));
}

TEST(TerminalRenderer, BrightTextWithEightColoursIsBoldAndBoldGoesOffWithItsColours) {
  TerminalRenderer renderer(AnsiTestCodes(8));
  ScreenModel screen;
  std::string out;
  renderer.Render(screen, out);
  out.clear();
  screen.SetBackground(1);
  screen.SetTextColour(14);
  screen.Put('Y');
  // DOS 14 and 6 both come out as ANSI 3 here and differ only in bold. Bold is ended by the full
  // reset, which also drops the colours, so 33 and 44 must be sent again before the b.
  screen.SetTextColour(6);
  screen.Put('b');
  screen.MoveCursor(1, 1);
  renderer.Render(screen, out);
  // The cursor stood at the run's start already.
  EXPECT_EQ(out, "\033[1m\033[33m\033[44mY\033[0m\033[33m\033[44mb" + Move(0, 0));
}

TEST(TerminalRenderer, ControlBytesShowAsGlyphs) {
  TerminalRenderer renderer(AnsiTestCodes(16));
  ScreenModel screen;
  // An x stands in for bell, backspace, line feed and return, so that byte b always lands in
  // column b, counted from 0.
  for (int b = 0; b < 32; ++b)
    screen.Put(static_cast<uint8_t>(b == 7 || b == 8 || b == 10 || b == 13 ? 'x' : b));
  screen.MoveCursor(1, 2);
  screen.Put(127);
  screen.Put(255);
  std::string out;
  renderer.Render(screen, out);
  for (char c : out) {
    const auto b = static_cast<uint8_t>(c);
    // ESC must pass here because it opens each code. Byte 27 sent raw as a cell is caught by Feed
    // below, which demands a [ after it.
    EXPECT_TRUE(b == 0x1B || (b >= 0x20 && b != 0x7F)) << "control byte " << int{b};
  }
  Emulator term;
  term.Feed(out);
  EXPECT_EQ(term.At(0, 1).ch, U'☺');
  EXPECT_EQ(term.At(0, 27).ch, U'←');
  EXPECT_EQ(term.At(1, 0).ch, U'⌂');
  EXPECT_EQ(term.At(1, 1).ch, U'\u00A0');
}

TEST(TerminalRenderer, LeavesTheLastCellAloneWhereWritingItWouldScroll) {
  TerminalRenderer renderer(AnsiTestCodes(16, /*last_cell_safe=*/false));
  ScreenModel screen;
  screen.MoveCursor(1, 25);
  // Fills columns 1 to 79 and leaves the cursor on the last cell, column 80, without writing it.
  screen.Put(std::string(79, '-'));
  std::string out;
  renderer.Render(screen, out);
  Emulator term;
  term.Feed(out);
  EXPECT_TRUE(term.At(24, 78).written);
  EXPECT_FALSE(term.At(24, 79).written);

  // Changing that cell sends nothing.
  out.clear();
  // A one-cell window limits the clearing to the last cell. The cursor already stands there, so no
  // move is due either.
  screen.SetWindow(80, 25, 80, 25);
  screen.SetBackground(4);
  screen.ClearWindow();
  renderer.Render(screen, out);
  EXPECT_EQ(out, "");
}

TEST(TerminalRenderer, InvalidateClearsAndRedrawsEverything) {
  TerminalRenderer renderer(AnsiTestCodes(16));
  ScreenModel screen;
  std::string out;
  renderer.Render(screen, out);
  out.clear();
  renderer.Invalidate();
  renderer.Render(screen, out);
  // rfind from position 0 tests for a prefix. The reset comes before the erase so that the screen
  // is cleared in default colours.
  EXPECT_EQ(out.rfind("\033[0m\033[H\033[2J", 0), 0u);
  Emulator term;
  term.Feed(out);
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column)
      ASSERT_TRUE(term.At(row, column).written) << row << "," << column;
}

TEST(TerminalColours, DosColoursMapToAnsiWithRedAndBlueSwapped) {
  // Bits 0 and 2 trade places while bits 1 and 3 stay: 1 becomes 4, and 14 (1110) becomes 11
  // (1011).
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int dos = 0; dos < 16; ++dos) EXPECT_EQ(DosToAnsiColour(dos), ansi[dos]) << dos;
}

TEST(TerminalColours, SetColoursByColourCount) {
  // Stands in for the terminal's formatting, so each stored code is simply the ANSI number asked
  // for.
  auto number = [](int c) { return std::to_string(c); };
  TerminalCodes codes;
  codes.bold = "B";
  codes.SetColours(256, number, number);
  EXPECT_EQ(codes.text[14], "11");
  EXPECT_FALSE(codes.text_bold[14]);
  EXPECT_EQ(codes.background[1], "4");

  // The same object is filled again, so each call must also replace what the previous colour count
  // left behind.
  codes.SetColours(8, number, number);
  EXPECT_EQ(codes.text[14], "3");
  EXPECT_TRUE(codes.text_bold[14]);
  EXPECT_EQ(codes.text[6], "3");
  EXPECT_FALSE(codes.text_bold[6]);

  codes.bold.clear();
  codes.SetColours(8, number, number);
  EXPECT_FALSE(codes.text_bold[14]) << "no bold to show bright with";

  for (int colours : {0, 2}) {
    codes.SetColours(colours, number, number);
    EXPECT_EQ(codes.text[7], "");
    EXPECT_EQ(codes.background[1], "");
  }
  // ReadColours passes empty functions like these when the terminal has neither complete pair of
  // colour capabilities.
  codes.SetColours(256, nullptr, nullptr);
  EXPECT_EQ(codes.text[7], "");
}

}  // namespace
}  // namespace vimo
