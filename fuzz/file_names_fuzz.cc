// Fuzzes the conversion of directory entry names to code page 865: any
// bytes give one code page 865 byte per character (one "?" per byte that is
// not part of a well-formed character), never a byte 0, and
// every character of the name that is not "?" stands for the same
// character in the entry, so a listed name never means another file (no
// "/" or "." made from an overlong form). A well-formed name of code page
// 865 characters converts back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/standalone_main.h"
#include "os/cp865.h"

namespace {

[[noreturn]] void Fail(const char* what, size_t at) {
  std::fprintf(stderr, "file names: %s at %zu\n", what, at);
  std::abort();
}

// The length of the well-formed, shortest-form UTF-8 character at `s[i]`
// (not a surrogate, at most U+10FFFF), and the character; 0 if there is none.
size_t StrictUtf8(std::string_view s, size_t i, char32_t* c) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    *c = b0;
    return 1;
  }
  size_t length;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) length = 2, min = 0x80, *c = b0 & 0x1F;
  else if (b0 >= 0xE0 && b0 <= 0xEF) length = 3, min = 0x800, *c = b0 & 0x0F;
  else if (b0 >= 0xF0 && b0 <= 0xF4) length = 4, min = 0x10000, *c = b0 & 0x07;
  else return 0;
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    *c = (*c << 6) | (b & 0x3F);
  }
  if (*c < min || *c > 0x10FFFF || (*c >= 0xD800 && *c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view entry(reinterpret_cast<const char*>(data), size);
  const std::string name = vimo::FileNameToCp865(entry);

  // Walk the entry character by character beside the name.
  size_t at = 0;
  bool clean = true;  // well-formed and every character in code page 865
  for (size_t i = 0; i < entry.size();) {
    if (at >= name.size()) Fail("name shorter than the entry's characters", i);
    const auto b = static_cast<uint8_t>(name[at]);
    if (b == 0) Fail("byte 0 in the name", at);
    char32_t c = 0;
    const size_t length = StrictUtf8(entry, i, &c);
    if (length == 0) {
      // A byte that is not part of a well-formed character: one "?".
      if (b != '?') Fail("malformed byte not shown as ?", i);
      clean = false;
      ++i;
      ++at;
      continue;
    }
    const std::optional<uint8_t> want = vimo::UnicodeToCp865(c);
    if (want ? b != *want : b != '?') Fail("character converted to another", i);
    if (!want) clean = false;
    i += length;
    ++at;
  }
  if (at != name.size()) Fail("name longer than the entry's characters", at);
  if (clean && vimo::Cp865ToUtf8(name) != entry) Fail("clean name does not convert back", 0);
  return 0;
}
