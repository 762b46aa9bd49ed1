/*
 * Draws the pieces that screens are built from: placed texts, prompts, boxes and window
 * animations. The drawing works through the console's current window, colours and cursor, which
 * stay set for the caller afterwards. Clearing fills the current window with the current
 * background, so the order of colour, window and clear decides what is seen.
 */
#include "state/screen_helpers.h"

#include "console/console.h"
#include "os/cp865.h"
#include "state/program_state.h"

namespace vimo {

void WriteAt(int column, int row, std::string_view text) {
  MoveCursor(column, row);
  WriteGlyphs(text);
}

void WriteAt(int column, int row, std::initializer_list<std::string_view> texts) {
  MoveCursor(column, row);
  for (std::string_view text : texts) WriteGlyphs(text);
}

void WritePlaced(std::span<const PlacedText> texts) {
  for (const PlacedText& t : texts) WriteAt(t.column, t.row, t.text);
}

void Beep() {
  // Returns before the wait too, so a silenced tone takes no time.
  if (State.SoundSwitch == 'n' || State.SoundSwitch == 'N') return;
  StartTone(900);
  WaitMs(300);
  StopTone();
}

void PressAnyKey() {
  Beep();
  MoveCursor(26, 24);
  Write("Tryk på en tast for at forsætte.."_cp);
  // Reads one code only; an extended key's second code stays for the next GetKey.
  GetKey();
}

void DrawRule() {
  for (int i = 0; i < 80; ++i) WriteChar('-');
}

void BlankField() {
  for (int i = 0; i < 9; ++i) WriteChar(' ');
}

uint8_t UpcaseKey(uint8_t key) { return key >= 0x61 && key <= 0x86 ? key - 0x20 : key; }

void ResetColours() {
  ClearWindow();
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  SetTextColour(15);
  ClearWindow();
}

void MainColours() {
  SetWindow(1, 1, 80, 25);
  SetBackground(1);
  SetTextColour(14);
}

void PopupBox(int left, int top, int right, int bottom, int text_colour, int background) {
  SetBackground(0);
  // The shadow goes first because the box overlaps it: a box at 20..50, 10..12 has its shadow at
  // 21..51, 11..13.
  SetWindow(left + 1, top + 1, right + 1, bottom + 1);
  ClearWindow();
  SetTextColour(text_colour);
  SetBackground(background);
  SetWindow(left, top, right, bottom);
}

void ZoomBox(int left, int top, int right, int bottom, int flash, int after, int wait_ms,
             int count) {
  SetWindow(left, top, right, bottom);
  ClearWindow();
  if (count < 1) return;
  // The counter rises twice per pass, so a count of 22 makes 11 passes and 3 makes 2.
  for (int counter = 1;; ++counter) {
    ClearWindow();
    SetBackground(flash);
    left += 3;
    ++top;
    right -= 3;
    --bottom;
    SetWindow(left, top, right, bottom);
    ClearWindow();
    WaitMs(wait_ms);
    ++counter;
    SetBackground(after);
    ClearWindow();
    SetWindow(left, top, right, bottom);
    if (counter >= count) return;  // an odd count would otherwise never end
  }
}

void OpeningZoom() {
  struct Step {
    int background, left, top, right, bottom;
  };
  // Each box lies one cell up and left of the one before, which stays visible as a strip at the
  // right and bottom.
  static constexpr Step kSteps[] = {
      {7, 30, 15, 65, 25}, {2, 29, 14, 64, 24}, {7, 28, 13, 63, 23},
      {2, 27, 12, 62, 22}, {2, 26, 11, 61, 21},
  };
  ClearWindow();
  for (const Step& s : kSteps) {
    SetBackground(s.background);
    SetWindow(s.left, s.top, s.right, s.bottom);
    ClearWindow();
    WaitMs(200);
  }
}

}  // namespace vimo
