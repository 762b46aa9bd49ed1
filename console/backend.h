// What the console needs of the machine it runs on.
//
// Two backends implement this: the terminal (the real program) and the
// virtual console of the tests. Everything above the backend is plain C++
// over the screen model; nothing else touches a terminal, a clock or a sleep.
#ifndef VIMO_CONSOLE_BACKEND_H_
#define VIMO_CONSOLE_BACKEND_H_

#include <cstdint>
#include <deque>

#include "console/screen.h"

namespace vimo {

struct LocalTime {
  int year = 1980, month = 1, day = 1;
  int weekday = 2;  // 0 = Sunday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// One byte of the DOS key codes, as the backend hands it on: a plain key is
// one of them, an extended key two (0, then its scan code).
//
// A terminal that sets the eighth bit for ALT and speaks UTF-8 sends ALT and
// a letter as the character of that byte: ALT-H as "è", ALT-Q as "ñ", with
// SHIFT "È" and "Ñ". Such a character carries `alt_scan`, the scan code of
// that ALT key; readers of text take the character, and a menu that reads
// keys may take the ALT key instead (GetMenuKey). Where code page 865 lacks
// the character (È) the key is that ALT key alone: `has_byte` is false and
// readers of text never see it.
//
// ALT and a letter, digit, '-' or '=' come from most terminals as ESC and
// that character, which is also what Escape and that key typed within the
// escape delay give. The terminal hands such a key on as the ALT key (0,
// then its scan code), the 0 carrying the character in `escaped`; a reader
// for which that ALT key means nothing takes Escape and then the character
// instead (GetKey, GetMenuKey), so a key typed right after Escape is kept.
struct KeyByte {
  uint8_t byte = 0;
  bool has_byte = true;
  uint8_t alt_scan = 0;  // 0: none
  uint8_t escaped = 0;   // 0: none

  bool operator==(const KeyByte&) const = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Makes the terminal show `screen`, sending only what changed since the
  // last call. Called whenever the program is about to wait.
  virtual void Present(const ScreenModel& screen) = 0;

  // Waits at most `timeout_ms` (negative: without limit) until at least one
  // key is available, and appends the DOS key codes of every key available
  // to `keys` (see KeyByte). Returns at once when keys are already waiting.
  virtual void WaitForKeys(int timeout_ms, std::deque<KeyByte>& keys) = 0;

  // Waits `ms` milliseconds (the screen has been presented).
  virtual void Sleep(int ms) = 0;

  // A steadily rising count of milliseconds, for timing waits.
  virtual int64_t MonotonicMs() = 0;

  // The local calendar date and clock time.
  virtual LocalTime Now() = 0;

  // The console bell (byte 7 written to the screen).
  virtual void Bell() = 0;

  // The speaker: a tone at `hertz` until StopTone.
  virtual void StartTone(int hertz) = 0;
  virtual void StopTone() = 0;
};

}  // namespace vimo

#endif  // VIMO_CONSOLE_BACKEND_H_
