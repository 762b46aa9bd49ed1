// Small routines every screen of the program shares.
#ifndef VIMO_STATE_SCREEN_HELPERS_H_
#define VIMO_STATE_SCREEN_HELPERS_H_

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace vimo {

// A text and the place in the window where it starts.
struct PlacedText {
  int column, row;
  std::string_view text;
};

// The text from (column, row) of the window, every byte as its glyph: the
// designed texts placed this way are the user's, and a byte such as 7 or 13
// in them shows as • or ♪ instead of ringing or moving the cursor. None of
// the program's own placed texts holds a control byte.
void WriteAt(int column, int row, std::string_view text);
// The texts one after the other from (column, row), as one pieced-together
// line.
void WriteAt(int column, int row, std::initializer_list<std::string_view> texts);
// Each text at its place, in the order of the table: a fixed screen.
void WritePlaced(std::span<const PlacedText> texts);

// The warning tone: 900 Hz for 300 ms, unless the sound is switched off.
void Beep();
// Beep, the prompt at (26, 24), and one key read and dropped.
void PressAnyKey();
// 80 dashes from the cursor.
void DrawRule();
// 9 blanks from the cursor.
void BlankField();
// 0x61..0x86 less 0x20; every other byte unchanged. The range runs past "z"
// to "å" (0x86), so "å" gives "f" while "æ" and "ø" stay as they are.
uint8_t UpcaseKey(uint8_t key);
// Clears, then the whole screen as the window, white on black, cleared.
void ResetColours();
// The whole screen as the window, yellow on blue, not cleared.
void MainColours();
// A black shadow one cell right of and below the box, then the box as the
// window in its colours (not cleared). Screen coordinates.
void PopupBox(int left, int top, int right, int bottom, int text_colour, int background);
// Rectangles shrinking from the window, each flashed, shown for `wait_ms`
// and darkened; `count` / 2 passes.
void ZoomBox(int left, int top, int right, int bottom, int flash, int after, int wait_ms,
             int count);
// Five stacked boxes grown towards the top left, 200 ms each.
void OpeningZoom();

}  // namespace vimo

#endif  // VIMO_STATE_SCREEN_HELPERS_H_
