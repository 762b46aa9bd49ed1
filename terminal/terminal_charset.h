// The character set the terminal speaks, as the user's locale names it.
//
// Texts are code page 865 bytes. A UTF-8 terminal gets each byte's glyph in
// UTF-8 and types UTF-8 back. So does the plain ASCII set of the C and
// POSIX locales, which is most often a UTF-8 terminal whose locale was left
// unset. An 8-bit set (ISO-8859-1, ISO-8859-15, KOI8-R, and any other that
// iconv knows) gets one byte per cell, "?" where the set has no such glyph,
// and its typed bytes are taken as its characters. The tables are built once,
// from iconv, when the terminal is opened.
#ifndef VIMO_TERMINAL_TERMINAL_CHARSET_H_
#define VIMO_TERMINAL_TERMINAL_CHARSET_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vimo {

// The bytes that show each code page 865 byte on the terminal.
using GlyphTable = std::array<std::string, 256>;
// The code page 865 byte of each typed byte of an 8-bit set; -1 for none.
using TypedTable = std::array<int16_t, 256>;

// The UTF-8 bytes of each code page 865 byte's glyph, built once.
const std::shared_ptr<const GlyphTable>& Utf8GlyphTable();

class TerminalCharset {
 public:
  // UTF-8.
  TerminalCharset();

  // The 8-bit set iconv knows as `codeset`; nothing when iconv does not
  // know it or it is not an 8-bit set.
  static std::optional<TerminalCharset> EightBit(const std::string& codeset);

  // The set of the locale's character type (LC_ALL, LC_CTYPE or LANG).
  // Only the character type is taken from the locale: numbers and dates
  // stay the program's own. `codeset`, if given, is set to its name.
  static TerminalCharset FromLocale(std::string* codeset = nullptr);

  bool eight_bit() const { return typed_ != nullptr; }
  const std::shared_ptr<const GlyphTable>& glyphs() const { return glyphs_; }
  // Null for UTF-8.
  const std::shared_ptr<const TypedTable>& typed() const { return typed_; }

  // UTF-8 text in this set, "?" for what it cannot show.
  std::string FromUtf8(std::string_view utf8) const;

 private:
  std::shared_ptr<const GlyphTable> glyphs_;
  std::shared_ptr<const TypedTable> typed_;
};

}  // namespace vimo

#endif  // VIMO_TERMINAL_TERMINAL_CHARSET_H_
