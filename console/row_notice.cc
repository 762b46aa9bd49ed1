/*
 * Keeps the posted notice beside the screen and draws it into a copy at showing time, so taking it
 * down needs no repair of the cells beneath. Keeping a notice draws it into the real screen
 * instead and then drops it. Both share one drawing routine, which changes the window, cursor and
 * colours of the screen it is given.
 */
#include "console/row_notice.h"

#include "console/platform.h"

namespace vimo {
namespace {

// Draws `notice` over row 24 of `screen`.
void DrawNotice(const RowNotice& notice, ScreenModel& screen) {
  // A reference into the cells: its colours must be read before ClearWindow overwrites them.
  const Cell& row = screen.At(2, notice.row);
  const NoticeColours colours = notice.colours.value_or(NoticeColours{row.fg, row.bg});
  screen.SetWindow(1, notice.row, kScreenColumns, notice.row);
  screen.SetTextColour(colours.text);
  screen.SetBackground(colours.background);
  screen.ClearWindow();
  screen.MoveCursor(2, 1);
  screen.Put(notice.text);
}

}  // namespace

void PostNotice(std::string_view text, NoticeLasts lasts, std::optional<NoticeColours> colours,
                int row) {
  CurrentPlatform().notice = RowNotice{std::string(text), lasts, colours, row};
}

void TakeDownNotice() { CurrentPlatform().notice.reset(); }

bool NoticePosted() { return CurrentPlatform().notice.has_value(); }

void KeepNotice() {
  Platform& p = CurrentPlatform();
  if (!p.notice) return;
  // Into the screen, with the program's window, cursor and colours as they
  // were.
  ScreenModel& screen = p.screen;
  const Window window = screen.window();
  const int column = screen.CursorColumn(), row = screen.CursorRow();
  const int text = screen.TextColour(), background = screen.Background();
  DrawNotice(*p.notice, screen);
  // The window goes first: SetWindow homes the cursor, and the saved position counts inside that
  // window.
  screen.SetWindow(window.left, window.top, window.right, window.bottom);
  screen.MoveCursor(column, row);
  screen.SetTextColour(text);
  screen.SetBackground(background);
  p.notice.reset();
}

void PresentScreen() {
  Platform& p = CurrentPlatform();
  if (!p.notice) {
    p.backend->Present(p.screen);
    return;
  }
  ScreenModel shown = p.screen;
  DrawNotice(*p.notice, shown);
  p.backend->Present(shown);
}

}  // namespace vimo
