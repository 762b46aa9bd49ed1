// What a decoded key stream must look like: plain keys and whole extended
// keys with scan codes the decoder gives. Shared by the key decoder targets.
#ifndef VIMO_FUZZ_KEY_CHECKS_H_
#define VIMO_FUZZ_KEY_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "console/key_codes.h"
#include "terminal/key_decoder.h"

namespace vimo {

// The scan codes the decoder may give after a 0.
inline bool IsScanCode(uint8_t s) {
  auto in = [s](uint8_t first, uint8_t last) { return s >= first && s <= last; };
  return s == kScanShiftTab || in(kScanAltQ, kScanAltP) || in(kScanAltA, kScanAltL) ||
         in(kScanAltZ, kScanAltM) || in(kScanF1, kScanF10) || s == kScanHome || s == kScanUp ||
         s == kScanPgUp || s == kScanLeft || s == kScanRight ||
         in(kScanEnd, kScanAltF10) ||       // End..Del, SHIFT, CTRL and ALT F1..F10
         in(kScanCtrlLeft, kScanCtrlUp) ||  // CTRL keys, ALT 1..=, F11 and F12
         in(kScanCtrlDown, kScanCtrlDel) || s == kScanAltHome || s == kScanAltUp ||
         s == kScanAltPgUp || s == kScanAltLeft || s == kScanAltRight ||
         in(kScanAltEnd, kScanAltDel);
}

// Plain keys: CTRL-A..Z (Backspace, Tab, CTRL-Enter and Enter among them),
// Escape, and characters, the glyphs of control bytes among them; never 0.
inline bool IsPlainKey(uint8_t b) { return b != kKeyExtended; }

[[noreturn]] inline void Fail(const char* what, uint8_t b) {
  std::fprintf(stderr, "key decoder: %s %d\n", what, b);
  std::abort();
}

inline void CheckAndDrop(std::deque<uint8_t>& keys) {
  while (!keys.empty()) {
    const uint8_t b = keys.front();
    keys.pop_front();
    if (b != kKeyExtended) {
      if (!IsPlainKey(b)) Fail("plain key", b);
      continue;
    }
    // Extended keys come whole: the scan code is already there.
    if (keys.empty()) Fail("0 without a scan code", 0);
    if (!IsScanCode(keys.front())) Fail("scan code", keys.front());
    keys.pop_front();
  }
}

// An ALT key noted as ESC and a character is its 0, the character one that
// ALT turns into a key, and that ALT key's scan code right after it, as the
// readers that take it for Escape and the character rely on.
inline void CheckEscapedAltKeys(const std::deque<KeyByte>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint8_t c = keys[i].escaped;
    if (c == 0) continue;
    const bool alt_key = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '=';
    if (!alt_key || keys[i].byte != kKeyExtended) Fail("escaped character", c);
    if (i + 1 == keys.size()) Fail("escaped ALT key without a scan code", c);
    const uint8_t scan = keys[i + 1].byte;
    if (!(scan >= kScanAltQ && scan <= kScanAltM) && !(scan >= kScanAlt1 && scan <= kScanAltEquals))
      Fail("escaped ALT key's scan code", scan);
  }
}

// Feeds `size` typed bytes, the byte `timeout` standing for "the escape
// delay passed", checking the keys as they come; then the delay passes and
// nothing may be held any longer.
inline void FeedAndCheck(KeyDecoder& decoder, const uint8_t* data, size_t size, uint8_t timeout) {
  std::deque<KeyByte> noted;
  std::deque<uint8_t> keys;
  auto take = [&] {
    decoder.TakeKeys(noted);
    CheckEscapedAltKeys(noted);
    for (const KeyByte& key : noted)
      if (key.has_byte) keys.push_back(key.byte);
    noted.clear();
    CheckAndDrop(keys);
  };
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == timeout) decoder.Timeout();
    else decoder.Feed(data[i]);
    take();
  }
  decoder.Timeout();
  if (decoder.Pending()) Fail("still pending after the delay", 0);
  take();
}

}  // namespace vimo

#endif  // VIMO_FUZZ_KEY_CHECKS_H_
