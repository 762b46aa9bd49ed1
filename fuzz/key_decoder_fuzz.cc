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

#include "fuzz/key_checks.h"
#include "fuzz/standalone_main.h"
#include "terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte is the value that stands for "the escape delay passed".
  const uint8_t timeout = data[0];
  vimo::KeyDecoder decoder;
  vimo::FeedAndCheck(decoder, data + 1, size - 1, timeout);
  return 0;
}
