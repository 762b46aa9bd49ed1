// Console services: the text screen, the keyboard, sound and time.
//
// Positions are (column, row) inside the current window, counted from 1;
// window corners are screen cells. Texts are code page 865 bytes.
#ifndef VIMO_CONSOLE_CONSOLE_H_
#define VIMO_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "console/backend.h"

namespace vimo {

// Screen.
void SetWindow(int left, int top, int right, int bottom);
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void ClearWindow();
void ClearToRowEnd();
void SetTextColour(int colour);
void SetBackground(int colour);

// Writing puts text at the cursor and advances it, wrapping at the right
// edge and scrolling below the bottom. 13 goes to column 1, 10 one row down,
// 8 one column left, and 7 rings the bell without moving; every other byte
// is shown as its glyph.
void Write(std::string_view text);
void WriteChar(uint8_t byte);
// Stored data (the texts of a card): every byte is shown as its glyph, so a
// damaged card cannot move the cursor or ring the bell.
void WriteGlyphs(std::string_view data);
void WriteNumber(int64_t value, int width = 0);
void WriteReal(double value, int width, int decimals);
void WriteLineEnd();

// Shows the screen now, as every wait does; for the last picture of a run.
void ShowScreen();

// Keyboard. GetKey waits for a key and returns one byte; an extended key
// gives 0 and then its scan code at the next call. An ALT key that came as
// ESC and a character (see KeyByte) is Escape and then that character here.
// KeyWaiting tells whether a byte is ready without taking it. A loop that
// only polls KeyWaiting is paced by it, so polling screens do not spin.
uint8_t GetKey();
// GetKey for a menu that reads keys, not text: the ALT keys `alt_scans` are
// those keys also where they came as ESC and a character, or as a character
// that the terminal sent for one of them (see KeyByte), 0 and then the scan
// code; everything else is as GetKey gives it.
uint8_t GetMenuKey(std::span<const uint8_t> alt_scans);
bool KeyWaiting();
// Polls until a key is waiting and leaves it unread, for the next reader.
void WaitUntilKeyWaiting();

// Sound and time. WaitMs shows the screen first.
void StartTone(int hertz);
void StopTone();
void WaitMs(int ms);
void SeedRandom();
int RandomBelow(int n);  // uniform in 0..n-1

struct CalendarDate {
  int year, month, day, weekday;  // weekday 0 = Sunday
};
struct ClockTime {
  int hour, minute, second, hundredths;
};
CalendarDate ReadCalendar();
ClockTime ReadClock();

// KeyWaiting answers "no" at most once in this many milliseconds.
inline constexpr int kKeyPollIntervalMs = 20;

}  // namespace vimo

#endif  // VIMO_CONSOLE_CONSOLE_H_
