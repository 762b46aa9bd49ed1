/*
 * Checks the conversion between UTF-8 and code page 865 in both directions, and that characters
 * without a byte there are dropped.
 */
#include "shell/platform/cp865.h"

#include <gtest/gtest.h>

namespace vimo {
namespace {

TEST(Cp865, DanishLettersAndGlyphs) {
  EXPECT_EQ(std::string_view("æøåÆØÅ"_cp), "\x91\x9B\x86\x92\x9D\x8F");
  EXPECT_EQ(Cp865ToUtf8("\x91\x9B\x86\x92\x9D\x8F"), "æøåÆØÅ");
  // The explicit length 7 keeps the leading zero byte, where a plain C string would end.
  EXPECT_EQ(Cp865ToUtf8(std::string("\x00\x01\x1B\x7F\xB3\xDB\xFF", 7)), " ☺←⌂│█\u00A0");
}

TEST(Cp865, EveryByteRoundTripsExceptTheBlankAtZero) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp865(Cp865ToUtf8(byte)), byte) << b;
  }
  // Zero decodes to a blank, which encodes as 0x20, so the loop starts at 1.
  EXPECT_EQ(Utf8ToCp865(Cp865ToUtf8(std::string(1, '\0'))), " ");
}

TEST(Cp865, TypedTextWithoutCp865BytesIsDropped) {
  EXPECT_EQ(Utf8ToCp865("a€b"), "ab");                       // no euro sign in code page 865
  EXPECT_EQ(Utf8ToCp865("a\303b"), "ab");                    // malformed
  EXPECT_EQ(Utf8ToCp865(std::string("a\x01\x7F", 3)), "a");  // control characters
  EXPECT_FALSE(UnicodeToCp865(U'€').has_value());
  EXPECT_EQ(UnicodeToCp865(U' '), 0x20);
}

}  // namespace
}  // namespace vimo
