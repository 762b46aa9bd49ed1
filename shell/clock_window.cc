#include "shell/clock_window.h"

#include <string_view>

#include "console/console.h"
#include "os/cp865.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

constexpr std::string_view kWeekdays[] = {
    "Søndag"_cp, "Mandag"_cp, "Tirsdag"_cp, "Onsdag"_cp, "Torsdag"_cp, "Fredag"_cp, "Lørdag"_cp,
};

}  // namespace

void ClockWindow() {
  // The green box with black text, its shadow one cell right and down.
  PopupBox(35, 6, 60, 18, 0, 2);
  ClearWindow();

  // The date is read once: it stays as it was while the box is open.
  const CalendarDate date = ReadCalendar();
  WriteAt(7, 1, "UR/DATO"_cp);
  WriteAt(7, 2, "-------"_cp);
  WriteAt(7, 3, "År: "_cp);
  WriteNumber(date.year);
  WriteAt(7, 4, "Dag: "_cp);
  WriteNumber(date.day);
  WriteAt(7, 5, "Måned: "_cp);
  WriteNumber(date.month);
  MoveCursor(7, 6);
  // The calendar gives 0..6; anything else would index past the table.
  if (date.weekday >= 0 && date.weekday < 7) Write(kWeekdays[date.weekday]);
  WriteLineEnd();
  WriteAt(7, 12, "tryk på en tast"_cp);

  // The time is written over the last one without clearing the row, so a
  // shorter text leaves the end of the longer one visible. KeyWaiting paces
  // the loop; the key is left for the main menu.
  for (;;) {
    const ClockTime time = ReadClock();
    MoveCursor(8, 8);
    WriteNumber(time.hour);
    WriteChar(':');
    WriteNumber(time.minute);
    if (KeyWaiting()) return;
  }
}

}  // namespace vimo
