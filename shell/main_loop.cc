#include "shell/main_loop.h"

#include <cstdint>

#include "cards/add.h"
#include "cards/card_file.h"
#include "cards/create.h"
#include "cards/delete.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "console/lock_wait.h"
#include "design/colours.h"
#include "design/design_file.h"
#include "design/design_menu.h"
#include "design/main_menu_texts.h"
#include "edit/browse_change.h"
#include "edit/find_update.h"
#include "listing/output_choice.h"
#include "os/cp865.h"
#include "os/run_error.h"
#include "query/extract.h"
#include "query/sorted_view.h"
#include "shell/clock_window.h"
#include "shell/info_windows.h"
#include "shell/pause_screen.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

// Menu 8; the main loop ends after it.
void Leave() { ClearWindow(); }

void QuitAtOnce() { EndRun(0); }

void AddToCardFile() { RunCardFileCommand(AddCards, {.before = SeekCardFileEnd, .writes = true}); }
void FindInCardFile() { RunCardFileCommand(FindAndUpdate, {.writes = true}); }
void BrowseCardFile() { RunCardFileCommand(BrowseAndChange, {.writes = true}); }
void SortCardFile() { RunCardFileCommand(SortedView); }

struct MenuCommand {
  uint8_t key;  // the byte after UpcaseKey
  void (*run)();
  bool leaves = false;  // the main loop ends after the command
};

// The main menu's keys. An extended key reaches the table as two bytes: its
// 0, which is not listed, and then its scan code, looked up like a typed
// character (so F1 and ";" are the same key here).
constexpr MenuCommand kCommands[] = {
    // clang-format off
    {'1', CreateCommand},
    {'2', AddToCardFile},
    {'3', ChooseOutput},
    {'4', FindInCardFile},
    {'5', BrowseCardFile},
    {'6', SortCardFile},
    {'7', ExtractMenu},
    {'8', Leave, true},
    {'I', InfoWindow},
    {'O', AboutWindow},
    {kScanAltH, CreateHelp},    // and "#"
    {kScanF1, PauseScreen},     // and ";"
    {kScanF2, ClockWindow},     // and "<"
    {kScanF3, DesignMenu},      // and "="
    {kScanF4, AskSound},        // and ">"
    {kScanF5, DeleteCardFile},  // and "?"
    {kScanAltQ, QuitAtOnce},    // and CTRL-P
    // clang-format on
};

// The menu reads keys, not text: where a terminal sends ALT-H and ALT-Q as
// the characters of their eighth-bit bytes (è, ñ; È, Ñ with SHIFT), those
// characters are the ALT keys here. Other ALT keys stay characters. ESC and
// h or q (also what Escape and the letter typed quickly give) is ALT-H or
// ALT-Q; ESC and any other key is Escape, then that key.
constexpr uint8_t kMenuAltKeys[] = {kScanAltH, kScanAltQ};

void DrawMenuFrame() {
  MoveCursor(1, 3);
  DrawRule();
  MoveCursor(1, 23);
  DrawRule();
  static constexpr PlacedText kHotKeys[] = {
      {65, 2, "* F1 - Pause *"_cp},
      {2, 24, "* F2 - Ur * "_cp},
      {27, 24, "* F3 - Ændring af design * "_cp},
      {67, 24, "* I - INFO * "_cp},
  };
  WritePlaced(kHotKeys);
  for (int item = 1; item <= 8; ++item) {
    MoveCursor(6, 7 + item);
    WriteNumber(item);
    Write(" -"_cp);
  }
  WriteAt(6, 17, "Indtast ønske: "_cp);
}

const MenuCommand* ReadMenuChoice() {
  for (;;) {
    MoveCursor(20, 17);
    ClearToRowEnd();
    const uint8_t key = UpcaseKey(GetMenuKey(kMenuAltKeys));
    for (const MenuCommand& command : kCommands)
      if (command.key == key) return &command;
  }
}

}  // namespace

void VersionSplash() {
  ClearWindow();
  OpeningZoom();
  ResetColours();
  ClearWindow();
  SetBackground(7);
  SetWindow(26, 11, 61, 21);
  ClearWindow();
  SetWindow(25, 10, 60, 20);
  SetTextColour(0);
  SetBackground(2);
  ClearWindow();
  WriteAt(5, 5, "   VIMO Vizevuri.Version 1.00"_cp);
  WriteLineEnd();
  Write("                 af          "_cp);
  WriteLineEnd();
  Write("           Programforfatter  "_cp);
  WriteLineEnd();
  MoveCursor(1, 11);
  WaitMs(2500);
}

void MainLoop() {
  for (;;) {
    const MenuCommand* command = nullptr;
    try {
      ClearCardBuffer();
      LoadColours();
      ShowMainMenu();
      State.OutputTarget = Output::kMainMenu;
      DrawMenuFrame();
      command = ReadMenuChoice();
      command->run();
    } catch (const CommandAbandoned&) {
      // Given up while it waited for another program's lock (a command, or
      // the turn's own reading of the design files): nothing was written,
      // what was open is closed without a word, and the turn begins again.
      State.CardFile = RecordFile();
      State.DesignFile = RecordFile();
      continue;
    }
    if (command->leaves) return;
  }
}

void ClosingZoom() { ZoomBox(1, 1, 80, 25, 4, 0, 200, 22); }

void RunProgram() {
  RemoveStaleDrafts();
  ResetColours();
  VersionSplash();
  MainColours();
  MainLoop();
  ClosingZoom();
  ResetColours();
}

}  // namespace vimo
