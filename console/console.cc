#include "console/console.h"

#include <algorithm>

#include "console/key_codes.h"
#include "console/platform.h"
#include "console/row_notice.h"
#include "os/numbers.h"

namespace vimo {
namespace {

Platform& P() { return CurrentPlatform(); }
ScreenModel& Screen() { return CurrentPlatform().screen; }

// The next key, waited for; keys that are an ALT key alone (see KeyByte)
// are dropped unless `menu` asks for them. An ALT key that came as ESC and a
// character is that ALT key only where it is one of `alt_scans`.
KeyByte NextKey(bool menu, std::span<const uint8_t> alt_scans = {}) {
  Platform& p = P();
  for (;;) {
    while (p.keys.empty()) {
      PresentScreen();
      p.backend->WaitForKeys(-1, p.keys);
    }
    SettleEscapedAltKey(p.keys, 0, alt_scans);
    const KeyByte key = p.keys.front();
    p.keys.pop_front();
    // A notice that lasts until the next key goes with the key.
    if (p.notice && p.notice->lasts == NoticeLasts::kUntilNextKey) p.notice.reset();
    if (key.has_byte || menu) return key;
  }
}

void DropAltAlone(Platform& p) {
  while (!p.keys.empty() && !p.keys.front().has_byte) p.keys.pop_front();
}

}  // namespace

void SettleEscapedAltKey(std::deque<KeyByte>& keys, size_t at, std::span<const uint8_t> alt_scans) {
  if (at >= keys.size() || keys[at].escaped == 0) return;
  const uint8_t character = keys[at].escaped;
  // The terminal hands on the scan code with its 0.
  const bool scan_follows = at + 1 < keys.size();
  if (scan_follows && std::ranges::find(alt_scans, keys[at + 1].byte) != alt_scans.end()) return;
  keys[at] = {kKeyEscape};
  if (scan_follows) keys[at + 1] = {character};
  else keys.push_back({character});
}

void SetWindow(int left, int top, int right, int bottom) {
  Screen().SetWindow(left, top, right, bottom);
}
void MoveCursor(int column, int row) { Screen().MoveCursor(column, row); }
int CursorColumn() { return Screen().CursorColumn(); }
int CursorRow() { return Screen().CursorRow(); }
void ClearWindow() { Screen().ClearWindow(); }
void ClearToRowEnd() { Screen().ClearToRowEnd(); }
void SetTextColour(int colour) { Screen().SetTextColour(colour); }
void SetBackground(int colour) { Screen().SetBackground(colour); }

void WriteChar(uint8_t byte) {
  if (byte == 7) P().backend->Bell();
  else Screen().Put(byte);
}

void Write(std::string_view text) {
  for (char c : text) WriteChar(static_cast<uint8_t>(c));
}

void WriteGlyphs(std::string_view data) {
  for (char c : data) Screen().PutGlyph(static_cast<uint8_t>(c));
}

void WriteNumber(int64_t value, int width) { Write(FormatInteger(value, width)); }
void WriteReal(double value, int width, int decimals) { Write(FormatReal(value, width, decimals)); }
void WriteLineEnd() { Write("\r\n"); }

void ShowScreen() { PresentScreen(); }

uint8_t GetKey() { return NextKey(/*menu=*/false).byte; }

uint8_t GetMenuKey(std::span<const uint8_t> alt_scans) {
  for (;;) {
    const KeyByte key = NextKey(/*menu=*/true, alt_scans);
    if (key.alt_scan != 0 && std::ranges::find(alt_scans, key.alt_scan) != alt_scans.end()) {
      P().keys.push_front({key.alt_scan});  // the scan code, for the next call
      return kKeyExtended;
    }
    if (key.has_byte) return key.byte;
  }
}

bool KeyWaiting() {
  Platform& p = P();
  DropAltAlone(p);
  if (!p.keys.empty()) return true;
  PresentScreen();
  // A "no" comes at most once per interval: a screen that does nothing but
  // poll sleeps here, while one that polls between its own waits (which
  // take longer than the interval) is not slowed at all.
  const int64_t now = p.backend->MonotonicMs();
  const int64_t wait =
      std::clamp<int64_t>(p.last_idle_poll_ms + kKeyPollIntervalMs - now, 0, kKeyPollIntervalMs);
  p.backend->WaitForKeys(static_cast<int>(wait), p.keys);
  DropAltAlone(p);
  if (p.keys.empty()) p.last_idle_poll_ms = p.backend->MonotonicMs();
  return !p.keys.empty();
}

void WaitUntilKeyWaiting() {
  while (!KeyWaiting()) {
  }
}

void StartTone(int hertz) { P().backend->StartTone(hertz); }
void StopTone() { P().backend->StopTone(); }

void WaitMs(int ms) {
  PresentScreen();
  P().backend->Sleep(ms);
}

void SeedRandom() {
  Platform& p = P();
  const LocalTime t = p.backend->Now();
  p.random_state = (static_cast<uint64_t>(t.hour) * 3600 + t.minute * 60 + t.second) * 100 +
                   static_cast<uint64_t>(t.hundredths);
}

int RandomBelow(int n) {
  if (n <= 1) return 0;
  // splitmix64: small, fast and well mixed for a screen saver's colours.
  uint64_t& s = P().random_state;
  s += 0x9E3779B97F4A7C15ULL;
  uint64_t z = s;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<int>(z % static_cast<uint64_t>(n));
}

CalendarDate ReadCalendar() {
  const LocalTime t = P().backend->Now();
  return {t.year, t.month, t.day, t.weekday};
}

ClockTime ReadClock() {
  const LocalTime t = P().backend->Now();
  return {t.hour, t.minute, t.second, t.hundredths};
}

}  // namespace vimo
