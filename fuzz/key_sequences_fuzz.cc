// Fuzzes the key decoder with a terminal's own key strings added, as the
// terminfo entry gives them: strings that are accepted decode to their key
// wherever they come, and nothing added makes the decoder give a malformed
// key or hold bytes past the escape delay.
//
// Input: the byte that stands for "the escape delay passed", the number of
// strings, each string (its length, the bytes after ESC, a scan code
// index), then the bytes typed.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "fuzz/key_checks.h"
#include "fuzz/standalone_main.h"
#include "terminal/key_decoder.h"

namespace vimo {
namespace {

// The scan code a byte picks: the first valid one from its value on.
uint8_t PickScanCode(uint8_t b) {
  for (int s = b;; s = (s + 1) % 256)
    if (IsScanCode(static_cast<uint8_t>(s))) return static_cast<uint8_t>(s);
}

// Feeds a whole added string after the delay has settled everything held;
// exactly its key must come out.
void ExpectDecodes(KeyDecoder& decoder, const std::string& bytes, uint8_t scan_code) {
  std::deque<uint8_t> keys;
  decoder.Timeout();
  decoder.TakeKeys(keys);
  keys.clear();
  decoder.Feed(bytes);
  if (decoder.Pending()) Fail("added string still pending, scan code", scan_code);
  decoder.TakeKeys(keys);
  if (keys.size() != 2 || keys[0] != 0 || keys[1] != scan_code)
    Fail("added string not decoded to its key, scan code", scan_code);
}

}  // namespace
}  // namespace vimo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  const uint8_t timeout = next();
  vimo::KeyDecoder decoder;
  std::map<std::string, uint8_t> added;
  for (int n = next() % 16; n > 0 && i < size; --n) {
    std::string bytes = "\033";
    for (int length = next() % 12; length > 0 && i < size; --length)
      bytes += static_cast<char>(next());
    const uint8_t scan_code = vimo::PickScanCode(next());
    if (!decoder.AddSequence(bytes, scan_code)) continue;
    if (bytes.size() < 3 || (bytes[1] != '[' && bytes[1] != 'O'))
      vimo::Fail("accepted a string that is not ESC [ or ESC O, length",
                 static_cast<uint8_t>(bytes.size()));
    added[bytes] = scan_code;
  }
  for (const auto& [bytes, scan_code] : added) vimo::ExpectDecodes(decoder, bytes, scan_code);

  std::deque<uint8_t> keys;
  decoder.Timeout();
  decoder.TakeKeys(keys);
  vimo::CheckAndDrop(keys);
  vimo::FeedAndCheck(decoder, data + i, size - i, timeout);
  for (const auto& [bytes, scan_code] : added) vimo::ExpectDecodes(decoder, bytes, scan_code);
  return 0;
}
