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
#include "shell/terminal/key_decoder.h"

namespace {

// The scan codes the decoder may give after a 0.
bool IsScanCode(uint8_t s) {
  return s == 15 || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50) ||
         (s >= 59 && s <= 68) || s == 71 || s == 72 || s == 73 || s == 75 || s == 77 ||
         (s >= 79 && s <= 113) || (s >= 115 && s <= 141) || (s >= 145 && s <= 147) || s == 151 ||
         s == 152 || s == 153 || s == 155 || s == 157 || (s >= 159 && s <= 163);
}

// Plain keys: CTRL-A..Z (Backspace, Tab, 10 and Enter among them), Escape,
// and characters; never 28-31 or 127.
bool IsPlainKey(uint8_t b) { return (b >= 1 && b <= 27) || (b >= 32 && b != 127); }

void Fail(const char* what, uint8_t b) {
  std::fprintf(stderr, "key decoder: %s %d\n", what, b);
  std::abort();
}

void CheckAndDrop(std::deque<uint8_t>& keys) {
  while (!keys.empty()) {
    const uint8_t b = keys.front();
    keys.pop_front();
    if (b != 0) {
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
    CheckAndDrop(keys);
  }
  decoder.Timeout();
  if (decoder.Pending()) Fail("still pending after the delay", 0);
  decoder.TakeKeys(keys);
  CheckAndDrop(keys);
  return 0;
}
