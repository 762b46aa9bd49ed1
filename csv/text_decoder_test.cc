/*
 * Runs encoded byte strings through a DecodingInput and compares the UTF-8 that comes out. Decode
 * wraps the bytes in a StringInput that hands them over in chunks of a chosen size, so the tests
 * place the chunk edges inside characters as well as between them.
 */
#include "csv/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace vimo {
namespace {

// What `bytes` in `encoding` read as, given `chunk` bytes a read.
std::string Decode(const std::string& encoding, std::string_view bytes, size_t chunk) {
  StringInput input(bytes, chunk);
  const std::unique_ptr<DecodingInput> decoder = DecodingInput::Open(input, encoding);
  if (!decoder) return "no such encoding";
  std::string out;
  char buffer[3];  // smaller than some characters
  size_t got;
  while (decoder->Read(buffer, sizeof buffer, &got) == ByteInput::Status::kData)
    out.append(buffer, got);
  return out;
}

TEST(TextDecoder, ReadsOtherCharacterSetsAsUtf8) {
  const struct {
    const char* encoding;
    // The UTF-16 rows give a length, since a string built from the bare literal would stop at its
    // first zero byte.
    std::string bytes, utf8;
  } cases[] = {
      {"latin1", "\xC6r\xF8 \xC5", "Ærø Å"},
      {"cp1252", "\x80 \xE6\xF8\xE5", "€ æøå"},
      {"cp1252", "a\x81z", "a\xFFz"},  // 0x81 is no character of cp1252
      {"CP865", "\x92\x9D\x8F\xA4", "ÆØÅñ"},
      {"UTF-16", std::string("\xFF\xFE\xE6\x00;\x00", 6), "æ;"},
      {"UTF-16LE", std::string("a\x00\xF8", 3), "a\xFF"},  // cut short at the end
      {"UTF-8", "ok \xC3(", "ok \xFF("},
      {"no-such-set", "x", "no such encoding"},
  };
  for (const auto& c : cases) {
    // One byte a read splits every two-byte character; 1000 delivers each text whole.
    for (const size_t chunk : {1, 2, 1000})
      EXPECT_EQ(Decode(c.encoding, c.bytes, chunk), c.utf8)
          << c.encoding << " in reads of " << chunk;
  }
}

TEST(TextDecoder, ALongTextComesThroughWhole) {
  std::string latin1, utf8;
  for (int i = 0; i < 100000; ++i) {
    latin1 += "\xE6\xF8\xE5,";
    utf8 += "æøå,";
  }
  // 4093 is 4 * 1023 + 1, so chunk edges drift through the four-byte group.
  EXPECT_EQ(Decode("latin1", latin1, 4093), utf8);
}

}  // namespace
}  // namespace vimo
