/*
 * Converts between code page 865 bytes and UTF-8 for texts and file names. The way out looks each
 * byte up in a table of ready UTF-8 strings; the way in decodes a character at a time and searches
 * for its byte. DecodeUtf8 moves the index on by at least one byte, even on malformed input, so
 * the loops end.
 */
#include "os/cp865.h"

namespace vimo {

// U+00E6 takes the second form: 0xC0 | 3 and 0x80 | 0x26 give C3 A6.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

const std::array<std::string, 256>& Cp865Utf8Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (int b = 0; b < 256; ++b) AppendUtf8(kCp865ToUnicode[b], table[b]);
    return table;
  }();
  return glyphs;
}

std::string Cp865ToUtf8(std::string_view bytes) {
  const std::array<std::string, 256>& glyphs = Cp865Utf8Glyphs();
  std::string out;
  out.reserve(bytes.size());
  // A plain char may be signed, and 0x91 would then be a negative index.
  for (char b : bytes) out += glyphs[static_cast<uint8_t>(b)];
  return out;
}

std::string Utf8ToCp865(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = cp865_internal::DecodeUtf8(utf8.data(), utf8.size(), i);
    // Malformed input decodes to U+FFFD, which has no byte here, so it is dropped as well.
    if (const std::optional<uint8_t> b = UnicodeToCp865(c)) out += static_cast<char>(*b);
  }
  return out;
}

std::string FileNameToCp865(std::string_view utf8) {
  std::string name;
  name.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = cp865_internal::DecodeUtf8(utf8.data(), utf8.size(), i);
    name += static_cast<char>(UnicodeToCp865(c).value_or('?'));
  }
  return name;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  std::string again;
  for (size_t i = 0; i < bytes.size();) {
    const size_t start = i;
    const char32_t c = cp865_internal::DecodeUtf8(bytes.data(), bytes.size(), i);
    again.clear();
    AppendUtf8(c, again);
    // A bad byte fails because U+FFFD encodes as three bytes, not one; a genuine U+FFFD in the
    // input encodes back to itself and passes.
    if (bytes.substr(start, i - start) != again) return false;  // U+FFFD for a bad byte
  }
  return true;
}

// "\x91" before "ble.dat" is a stray continuation byte, so that name is returned unchanged.
std::string SpeltNameToCp865(std::string_view spelt) {
  return IsWellFormedUtf8(spelt) ? FileNameToCp865(spelt) : std::string(spelt);
}

std::string SpeltNameToUtf8(std::string_view spelt) {
  return IsWellFormedUtf8(spelt) ? std::string(spelt) : Cp865ToUtf8(spelt);
}

}  // namespace vimo
