#include "os/cp865.h"

#include <gtest/gtest.h>

namespace vimo {
namespace {

TEST(Cp865, DanishLettersAndGlyphs) {
  EXPECT_EQ(std::string_view("æøåÆØÅ"_cp), "\x91\x9B\x86\x92\x9D\x8F");
  EXPECT_EQ(Cp865ToUtf8("\x91\x9B\x86\x92\x9D\x8F"), "æøåÆØÅ");
  EXPECT_EQ(Cp865ToUtf8(std::string("\x00\x01\x1B\x7F\xB3\xDB\xFF", 7)), " ☺←⌂│█\u00A0");
}

TEST(Cp865, EveryByteRoundTripsExceptTheBlankAtZero) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp865(Cp865ToUtf8(byte)), byte) << b;
  }
  EXPECT_EQ(Utf8ToCp865(Cp865ToUtf8(std::string(1, '\0'))), " ");
}

TEST(Cp865, TypedTextWithoutCp865BytesIsDropped) {
  EXPECT_EQ(Utf8ToCp865("a€b"), "ab");                       // no euro sign in code page 865
  EXPECT_EQ(Utf8ToCp865("a\303b"), "ab");                    // malformed
  EXPECT_EQ(Utf8ToCp865(std::string("a\x01\x7F", 3)), "a");  // control characters
  EXPECT_FALSE(UnicodeToCp865(U'€').has_value());
  EXPECT_EQ(UnicodeToCp865(U' '), 0x20);
}

// Directory entries as the file system gives them. A listed name must never
// stand for another file: an overlong form of "/" or "." is not that
// character, and each byte outside well-formed UTF-8 is one "?".
TEST(Cp865, FileNamesFromTheDirectory) {
  struct Case {
    const char* label;
    std::string entry;
    std::string name;
  };
  const Case cases[] = {
      {"plain", "kort.dat", "kort.dat"},
      {"Danish letters",
       "\xC3\xA6"
       "ble.dat",
       "\x91"
       "ble.dat"},
      {"glyph of byte 1", "\xE2\x98\xBA.dat", "\x01.dat"},
      {"not in code page 865", "\xE2\x82\xAC.dat", "?.dat"},
      {"overlong slash",
       "a\xC0\xAF"
       "b.dat",
       "a??b.dat"},
      {"overlong dots", "\xC0\xAE\xC0\xAE", "????"},
      {"three-byte overlong dot", "\xE0\x80\xAE.dat", "???.dat"},
      {"surrogate", "\xED\xA0\x80.dat", "???.dat"},
      {"past U+10FFFF", "\xF4\x90\x80\x80.dat", "????.dat"},
      {"cut short at the end", "a.dat\xE2\x82", "a.dat??"},
      {"cut short before a letter",
       "\xE2\x82"
       "a.dat",
       "??a.dat"},
      {"stray continuation bytes", "\x80\xBF.dat", "??.dat"},
      {"bytes that never start UTF-8", "\xFF\xF8\xC1\xBF.dat", "????.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameToCp865(c.entry), c.name) << c.label;
  EXPECT_EQ(Utf8ToCp865("a\xC0\xAF"
                        "b"),
            "ab");  // typed text drops what is malformed
}

}  // namespace
}  // namespace vimo
