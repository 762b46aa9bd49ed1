#include "terminal/terminal_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "os/cp865.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_renderer.h"

namespace vimo {
namespace {

// What each set shows for a code page 865 character (given as UTF-8), "?"
// where the set lacks it, and what its typed bytes give.
TEST(TerminalCharset, EightBitSetsFromIconv) {
  const struct {
    const char* codeset;
    std::string character;  // UTF-8, a character of code page 865
    std::string shown;      // the bytes the terminal gets
  } shown[] = {
      {"ISO-8859-1", "æ", "\xe6"}, {"ISO-8859-1", "Ø", "\xd8"}, {"ISO-8859-1", "§", "\xa7"},
      {"ISO-8859-1", "¤", "\xa4"}, {"ISO-8859-1", "─", "?"},    {"ISO-8859-1", "☺", "?"},
      {"ISO-8859-1", "A", "A"},    {"ISO-8859-15", "¤", "?"},   {"ISO-8859-15", "å", "\xe5"},
      {"KOI8-R", "─", "\x80"},     {"KOI8-R", "æ", "?"},        {"CP1252", "ƒ", "\x83"},
  };
  for (const auto& c : shown) {
    const std::optional<TerminalCharset> set = TerminalCharset::EightBit(c.codeset);
    ASSERT_TRUE(set) << c.codeset;
    const std::string cp = Utf8ToCp865(c.character);
    ASSERT_EQ(cp.size(), 1u) << c.character;
    EXPECT_EQ((*set->glyphs())[static_cast<uint8_t>(cp[0])], c.shown)
        << c.codeset << ": " << c.character;
  }
  const struct {
    const char* codeset;
    uint8_t byte;  // typed
    int cp865;     // -1: no character of code page 865
  } typed[] = {
      {"ISO-8859-1", 0xf1, 0xa4},   // ñ
      {"ISO-8859-1", 0xe8, 0x8a},   // è, not ALT-H
      {"ISO-8859-1", 0xf8, 0x9b},   // ø
      {"ISO-8859-1", 0xa7, 0x15},   // §
      {"ISO-8859-1", 0x85, -1},     // a C1 control
      {"ISO-8859-1", 0xd7, -1},     // ×, not in code page 865
      {"ISO-8859-15", 0xa4, -1},    // €
      {"ISO-8859-15", 0xe6, 0x91},  // æ
      {"ISO-8859-1", 'a', 'a'},
  };
  for (const auto& c : typed) {
    const std::optional<TerminalCharset> set = TerminalCharset::EightBit(c.codeset);
    ASSERT_TRUE(set) << c.codeset;
    ASSERT_TRUE(set->eight_bit());
    EXPECT_EQ((*set->typed())[c.byte], c.cp865) << c.codeset << ": " << int{c.byte};
  }
}

TEST(TerminalCharset, Utf8AndWhatIsNoEightBitSet) {
  const TerminalCharset utf8;
  EXPECT_FALSE(utf8.eight_bit());
  EXPECT_EQ((*utf8.glyphs())[0x91], "æ");
  EXPECT_EQ((*utf8.glyphs())[0x15], "§");
  EXPECT_EQ(utf8.FromUtf8("Gør"), "Gør");
  for (const char* codeset : {"NO-SUCH-SET", "EUC-JP", "UTF-16"})
    EXPECT_FALSE(TerminalCharset::EightBit(codeset)) << codeset;
  EXPECT_EQ(TerminalCharset::EightBit("ISO-8859-1")->FromUtf8("Gør ─"), "G\xf8r ?");
}

TEST(TerminalCharset, TheLocaleNamesTheSet) {
  const struct {
    const char* lc_all;
    bool eight_bit;
  } cases[] = {{"C", false}, {"POSIX", false}, {"C.UTF-8", false}};
  const char* before = std::getenv("LC_ALL");
  const std::string saved = before ? before : "";
  for (const auto& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    std::string codeset;
    EXPECT_EQ(TerminalCharset::FromLocale(&codeset).eight_bit(), c.eight_bit) << c.lc_all;
    EXPECT_FALSE(codeset.empty()) << c.lc_all;
  }
  if (before) setenv("LC_ALL", saved.c_str(), 1);
  else unsetenv("LC_ALL");
  std::setlocale(LC_CTYPE, "C");
}

// In an 8-bit set every cell is one byte, and typed bytes are characters.
TEST(TerminalCharset, RendererAndDecoderSpeakTheSet) {
  const std::optional<TerminalCharset> latin1 = TerminalCharset::EightBit("ISO-8859-1");
  ASSERT_TRUE(latin1);
  TerminalCodes codes;
  codes.move = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  codes.glyphs = latin1->glyphs();
  TerminalRenderer renderer(codes);
  ScreenModel screen;
  std::string out;
  renderer.Render(screen, out);
  out.clear();
  screen.MoveCursor(1, 1);
  screen.Put(Utf8ToCp865("Søren ─┐"));
  renderer.Render(screen, out);
  EXPECT_EQ(out, "S\xf8ren ??");  // one byte a cell, "?" for the box

  KeyDecoder decoder;
  decoder.SetEightBitInput(latin1->typed());
  decoder.Feed("S\xf8ren\xf1\xe8\x1b\xe6\xa7");
  decoder.Timeout();
  std::deque<uint8_t> keys;
  decoder.TakeKeys(keys);
  EXPECT_EQ(keys, (std::deque<uint8_t>{'S', 0x9b, 'r', 'e', 'n', 0xa4, 0x8a, 27, 0x91, 0x15}));
  // The set's è and ñ are characters only: no ALT key noted.
  decoder.Feed("\xe8\xf1");
  std::deque<KeyByte> noted;
  decoder.TakeKeys(noted);
  EXPECT_EQ(noted, (std::deque<KeyByte>{{0x8a}, {0xa4}}));
}

}  // namespace
}  // namespace vimo
