/*
 * Plays the terminal that the renderer writes to. CheckRender turns a screen into bytes, Feed
 * carries them out on a grid of cells with a cursor and current colours, and Shows compares that
 * grid with the screen. Feed has to come before Shows, and the renderer and the terminal need the
 * same TerminalCodes, because an escape sequence is known only by its spelling there.
 */
#include "testing/terminal_check.h"

#include "os/cp865.h"

namespace vimo {

TerminalCodes AnsiTestCodes(int colours, bool last_cell_safe) {
  TerminalCodes codes;
  // The caller counts from 0 and the terminal from 1, so move(0, 9) asks for row 1, column 10.
  codes.move = [](int row, int column) {
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  codes.normal = "\033[0m";
  codes.bold = "\033[1m";
  codes.clear = "\033[H\033[2J";
  codes.last_cell_safe = last_cell_safe;
  codes.SetColours(
      colours, [](int c) { return "\033[" + std::to_string(c < 8 ? 30 + c : 90 + c - 8) + "m"; },
      [](int c) { return "\033[" + std::to_string(40 + c) + "m"; });
  return codes;
}

namespace {

// For each code, the first index holding the same string; -1 for an empty one.
template <size_t N>
std::array<int8_t, N> Classes(const std::array<std::string, N>& codes) {
  // Colours with the same code look alike on the terminal, so they share a class: "a", "b", "a",
  // "" give 0, 1, 0, -1. The -1 is also what the normal code sets, so a colour without a code
  // matches the terminal's default.
  std::array<int8_t, N> classes{};
  for (size_t i = 0; i < N; ++i) {
    classes[i] = codes[i].empty() ? -1 : static_cast<int8_t>(i);
    for (size_t j = 0; j < i; ++j)
      if (codes[j] == codes[i] && !codes[i].empty()) {
        classes[i] = static_cast<int8_t>(j);
        break;
      }
  }
  return classes;
}

}  // namespace

CheckingTerminal::CheckingTerminal(TerminalCodes codes)
    : codes_(std::move(codes)),
      cells_(kScreenColumns * kScreenRows),
      text_class_(Classes(codes_.text)),
      background_class_(Classes(codes_.background)) {}

// Carries out the longest code that starts at `i` and returns its length, or 0 with nothing
// changed when none fits. A shorter code that begins a longer one must lose, or the rest of the
// longer one would be read as text.
size_t CheckingTerminal::Code(std::string_view bytes, size_t i) {
  const std::string_view rest = bytes.substr(i);
  const std::string* best = nullptr;
  auto consider = [&](const std::string& code) {
    if (!code.empty() && rest.starts_with(code) && (!best || code.size() > best->size()))
      best = &code;
  };
  consider(codes_.normal);
  consider(codes_.bold);
  consider(codes_.clear);
  for (const std::string& code : codes_.text) consider(code);
  for (const std::string& code : codes_.background) consider(code);

  // A cursor move: CSI row ; column H, exactly as the codes spell it.
  size_t move_length = 0;
  int move_row = 0, move_column = 0;
  if (rest.starts_with("\033[")) {
    size_t k = 2;
    auto number = [&](int* value) {
      const size_t start = k;
      *value = 0;
      while (k < rest.size() && k - start < 3 && rest[k] >= '0' && rest[k] <= '9')
        *value = *value * 10 + (rest[k++] - '0');
      return k > start;
    };
    // The conditions run from left to right and move `k` along, so at the end it is the length:
    // "\033[2;10H" gives 7, row 2 and column 10. Comparing with codes_.move refuses other
    // spellings of the same place, such as "\033[02;10H".
    if (number(&move_row) && k < rest.size() && rest[k++] == ';' && number(&move_column) &&
        k < rest.size() && rest[k++] == 'H' && move_row >= 1 && move_row <= kScreenRows &&
        move_column >= 1 && move_column <= kScreenColumns &&
        rest.substr(0, k) == codes_.move(move_row - 1, move_column - 1))
      move_length = k;
  }
  if (move_length > 0 && (!best || move_length > best->size())) {
    row_ = move_row - 1;
    column_ = move_column - 1;
    return move_length;
  }
  if (!best) return 0;
  if (best == &codes_.normal) {
    fg_ = bg_ = -1;
    bold_ = false;
  } else if (best == &codes_.bold) {
    // Bold stays on through colour changes until the normal code ends it.
    bold_ = true;
  } else if (best == &codes_.clear) {
    // Clearing paints the cells in the colours now in force and leaves those colours set.
    for (Shown& cell : cells_) cell = {U' ', fg_, bg_, bold_};
    row_ = column_ = 0;
  } else if (best >= &codes_.text.front() && best <= &codes_.text.back()) {
    // The distance from the front of the array is the colour's number, which is then turned into
    // its class.
    fg_ = text_class_[best - &codes_.text.front()];
  } else {
    bg_ = background_class_[best - &codes_.background.front()];
  }
  return best->size();
}

// Cursor and colours live in the object, so a later call goes on from where the last one stopped.
// A code must lie whole within one call, though.
bool CheckingTerminal::Feed(std::string_view bytes, std::string* error) {
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    auto where = [i] { return " at byte " + std::to_string(i); };
    if (b == 0x1B) {
      const size_t n = Code(bytes, i);
      if (n == 0) {
        *error = "escape sequence that is not one of the codes" + where();
        return false;
      }
      i += n;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      *error = "control byte " + std::to_string(b) + where();
      return false;
    }
    const size_t start = i;
    const char32_t c = cp865_internal::DecodeUtf8(bytes.data(), bytes.size(), i);
    if (c == 0xFFFD || (c >= 0x80 && c < 0xA0) || c > 0x10FFFF) {
      *error = "malformed UTF-8 or a C1 control" + where();
      return false;
    }
    // DecodeUtf8 has moved `i` past the character. One below 0x80 that took two bytes fails here,
    // for its shortest form is 1.
    const size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (i - start != shortest) {
      *error = "UTF-8 not in its shortest form" + where();
      return false;
    }
    if (column_ < 0) {
      *error = "character written after the last column" + where();
      return false;
    }
    cells_[row_ * kScreenColumns + column_] = {c, fg_, bg_, bold_};
    // Terminals differ in where the cursor stands after the last column, so -1 marks it as
    // unknown. Another character is then an error until a move or a clear sets the column again.
    if (++column_ == kScreenColumns) column_ = -1;  // at the margin or wrapped
  }
  return true;
}

bool CheckingTerminal::Shows(const ScreenModel& screen, std::string* error) const {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Without last_cell_safe the corner cell is not compared, so the renderer is free to leave
      // it out.
      if (row == kScreenRows && column == kScreenColumns && !codes_.last_cell_safe) continue;
      const Cell& want = screen.At(column, row);
      const Shown& got = cells_[(row - 1) * kScreenColumns + column - 1];
      const bool bold = codes_.text_bold[want.fg];
      // Bold counts only when the terminal has a code for it.
      if (got.ch != kCp865ToUnicode[want.ch] || got.fg != text_class_[want.fg] ||
          got.bg != background_class_[want.bg] || (got.bold != bold && !codes_.bold.empty())) {
        *error = "cell " + std::to_string(column) + "," + std::to_string(row) + " (byte " +
                 std::to_string(want.ch) + ", colours " + std::to_string(want.fg) + "/" +
                 std::to_string(want.bg) + ") is not shown as it is";
        return false;
      }
    }
  }
  // The screen counts from 1, the grid from 0. A column still unknown after the margin matches no
  // cursor on the screen.
  if (row_ != screen.CursorScreenRow() - 1 || column_ != screen.CursorScreenColumn() - 1) {
    *error = "cursor not on the screen's cursor";
    return false;
  }
  return true;
}

std::string CheckRender(const ScreenModel& screen, const TerminalCodes& codes) {
  TerminalRenderer renderer(codes);
  CheckingTerminal terminal(codes);
  std::string out, error;
  renderer.Render(screen, out);
  // The grid is compared only when all bytes were accepted, so the error is that of the first step
  // to fail.
  if (!terminal.Feed(out, &error) || !terminal.Shows(screen, &error)) return error;
  return {};
}

}  // namespace vimo
