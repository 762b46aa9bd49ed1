#include "terminal/terminal_renderer.h"

namespace vimo {
namespace {

// Unchanged cells between two changed ones that are sent again rather than
// paying for a cursor move.
constexpr int kMaxGap = 3;

}  // namespace

void TerminalCodes::SetColours(int colours, const std::function<std::string(int)>& ansi_fg,
                               const std::function<std::string(int)>& ansi_bg) {
  text = {};
  text_bold = {};
  background = {};
  if (colours < 8 || !ansi_fg || !ansi_bg) return;
  for (int dos = 0; dos < 16; ++dos) {
    const int ansi = DosToAnsiColour(dos);
    if (ansi < 8 || colours >= 16) {
      text[dos] = ansi_fg(ansi);
    } else {
      text[dos] = ansi_fg(ansi - 8);
      text_bold[dos] = !bold.empty();
    }
  }
  for (int dos = 0; dos < 8; ++dos) background[dos] = ansi_bg(DosToAnsiColour(dos));
}

void TerminalRenderer::Render(const ScreenModel& screen, std::string& out) {
  if (!valid_) {
    out += codes_.normal;
    out += codes_.clear;
    attributes_known_ = true;  // the normal attributes, which are no DOS colour
    bold_on_ = false;
    attributes_ = {0xFF, 0xFF};
    cursor_column_ = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      const bool skip_last = row == kScreenRows && !codes_.last_cell_safe;
      DrawRun(screen, row, 1, kScreenColumns - (skip_last ? 1 : 0), out);
    }
    valid_ = true;
  } else {
    for (int row = 1; row <= kScreenRows; ++row) {
      const int columns = kScreenColumns - (row == kScreenRows && !codes_.last_cell_safe ? 1 : 0);
      const Cell* shown = &shown_[(row - 1) * kScreenColumns];
      int first = 0, last = 0;  // the run being gathered; 0: none
      for (int column = 1; column <= columns; ++column) {
        if (screen.At(column, row) == shown[column - 1]) continue;
        if (first != 0 && column - last - 1 > kMaxGap) {
          DrawRun(screen, row, first, last, out);
          first = 0;
        }
        if (first == 0) first = column;
        last = column;
      }
      if (first != 0) DrawRun(screen, row, first, last, out);
    }
  }
  const int row = screen.CursorScreenRow(), column = screen.CursorScreenColumn();
  if (row != cursor_row_ || column != cursor_column_) {
    out += codes_.move(row - 1, column - 1);
    cursor_row_ = row;
    cursor_column_ = column;
  }
}

void TerminalRenderer::DrawRun(const ScreenModel& screen, int row, int first, int last,
                               std::string& out) {
  if (row != cursor_row_ || first != cursor_column_) out += codes_.move(row - 1, first - 1);
  Cell* shown = &shown_[(row - 1) * kScreenColumns];
  for (int column = first; column <= last; ++column) {
    const Cell& cell = screen.At(column, row);
    SetAttributes({cell.fg, cell.bg}, out);
    // Every byte shows as its glyph, so nothing drawn is ever a control code.
    out += (*codes_.glyphs)[cell.ch];
    shown[column - 1] = cell;
  }
  cursor_row_ = row;
  // After the last column the cursor waits at the margin or has wrapped,
  // depending on the terminal: unknown.
  cursor_column_ = last < kScreenColumns ? last + 1 : 0;
}

void TerminalRenderer::SetAttributes(Attributes wanted, std::string& out) {
  if (attributes_known_ && attributes_ == wanted) return;
  const bool bold = codes_.text_bold[wanted.fg];
  if (!attributes_known_ || (bold_on_ && !bold)) {
    // Bold goes off only with all attributes, colours included.
    out += codes_.normal;
    bold_on_ = false;
    attributes_ = {0xFF, 0xFF};
  }
  if (bold && !bold_on_) {
    out += codes_.bold;
    bold_on_ = true;
  }
  if (attributes_.fg != wanted.fg) out += codes_.text[wanted.fg];
  if (attributes_.bg != wanted.bg) out += codes_.background[wanted.bg];
  attributes_ = wanted;
  attributes_known_ = true;
}

}  // namespace vimo
