// Fuzzes the key decoder: any bytes, with the escape delay running out at
// points the input chooses, must decode to well-formed DOS key codes.
//
// Built with libFuzzer (clang, VIMO_FUZZ) or as a plain program that runs
// the inputs named on its command line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/standalone_main.h"
#include "shell/platform/key_codes.h"
#include "shell/terminal/key_decoder.h"

namespace vimo {
namespace {

// The scan codes the decoder may give after a 0.
bool IsScanCode(uint8_t s) {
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
bool IsPlainKey(uint8_t b) { return b != kKeyExtended; }

void Fail(const char* what, uint8_t b) {
  std::fprintf(stderr, "key decoder: %s %d\n", what, b);
  std::abort();
}

void CheckAndDrop(std::deque<uint8_t>& keys) {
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

}  // namespace
}  // namespace vimo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte is the value that stands for "the escape delay passed".
  const uint8_t timeout = data[0];
  vimo::KeyDecoder decoder;
  std::deque<uint8_t> keys;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == timeout) decoder.Timeout();
    else decoder.Feed(data[i]);
    decoder.TakeKeys(keys);
    vimo::CheckAndDrop(keys);
  }
  decoder.Timeout();
  if (decoder.Pending()) vimo::Fail("still pending after the delay", 0);
  decoder.TakeKeys(keys);
  vimo::CheckAndDrop(keys);
  return 0;
}
