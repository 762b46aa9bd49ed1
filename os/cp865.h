// Code page 865: the byte set of every text the program shows and stores.
//
// Texts live in memory and on disk as code page 865 bytes. The terminal
// speaks Unicode or an 8-bit set of its locale, so the screen translates each
// byte through this table on the way out and each typed character back on
// the way in. Program texts are
// written in the source as UTF-8 literals with the `_cp` suffix, which turns
// them into code page 865 bytes at compile time.
#ifndef VIMO_OS_CP865_H_
#define VIMO_OS_CP865_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vimo {

// What each byte shows as on the screen. Bytes 1-31 and 127 are glyphs, never
// control codes; byte 0 shows as a blank.
inline constexpr std::array<char32_t, 256> kCp865ToUnicode = {
#include "os/cp865_table.inc"
};

// The byte that shows as `c`, if any. A blank maps to 0x20, not to 0x00.
constexpr std::optional<uint8_t> UnicodeToCp865(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  if (c < 0x80) return std::nullopt;  // control characters show as nothing
  for (int b = 1; b < 0x100; ++b)
    if (kCp865ToUnicode[b] == c) return static_cast<uint8_t>(b);
  return std::nullopt;
}

// Appends the UTF-8 form of `c` to `out`.
void AppendUtf8(char32_t c, std::string& out);

// The UTF-8 form of each byte's glyph, built once: what the screen, the
// terminal and exported texts show for the byte.
const std::array<std::string, 256>& Cp865Utf8Glyphs();

// The screen form of code page 865 bytes, as UTF-8.
std::string Cp865ToUtf8(std::string_view bytes);

// Code page 865 bytes for UTF-8 text. Characters without a code page 865
// byte, and malformed UTF-8, are dropped.
std::string Utf8ToCp865(std::string_view utf8);

// A file name as the file system spells it (UTF-8 bytes), in code page 865:
// a character that code page 865 lacks, and a byte that is not part of
// well-formed UTF-8, each become "?".
std::string FileNameToCp865(std::string_view utf8);

// Whether `bytes` are well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view bytes);

// A name as the file system spells it, in code page 865: a UTF-8 name as
// FileNameToCp865 gives it; a name that is no UTF-8 is taken for code page
// 865 bytes already, as a DOS disk's names come when unpacked on Linux.
std::string SpeltNameToCp865(std::string_view spelt);
// The same name in UTF-8, for a message: a UTF-8 name as it is, else the
// glyphs of its code page 865 bytes.
std::string SpeltNameToUtf8(std::string_view spelt);

namespace cp865_internal {

// Decodes one UTF-8 sequence at `s[i]`; advances `i`. A byte that does not
// start a well-formed sequence (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, a value past U+10FFFF) gives U+FFFD
// and advances past that byte alone, so an overlong "/" or "." never
// decodes as one.
constexpr char32_t DecodeUtf8(const char* s, size_t n, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  char32_t c, least;
  if (b0 >= 0xC2 && b0 <= 0xDF) extra = 1, c = b0 & 0x1F, least = 0x80;
  else if (b0 >= 0xE0 && b0 <= 0xEF) extra = 2, c = b0 & 0x0F, least = 0x800;
  else if (b0 >= 0xF0 && b0 <= 0xF4) extra = 3, c = b0 & 0x07, least = 0x10000;
  else return 0xFFFD;
  size_t k = i;
  for (int m = 0; m < extra; ++m, ++k) {
    if (k >= n) return 0xFFFD;
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  i = k;
  return c;
}

template <size_t N>
struct Utf8Literal {
  char text[N];
  consteval Utf8Literal(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  consteval size_t CodePoints() const {
    size_t count = 0;
    for (size_t i = 0; i + 1 < N;) {
      DecodeUtf8(text, N - 1, i);
      ++count;
    }
    return count;
  }
};

template <size_t M>
struct Cp865Bytes {
  char bytes[M == 0 ? 1 : M];
  size_t size = M;
};

template <Utf8Literal S>
consteval auto ToCp865() {
  constexpr size_t kCount = S.CodePoints();
  Cp865Bytes<kCount> out{};
  size_t i = 0;
  for (size_t k = 0; k < kCount; ++k) {
    const char32_t c = DecodeUtf8(S.text, sizeof(S.text) - 1, i);
    const std::optional<uint8_t> b = UnicodeToCp865(c);
    if (!b) throw "character not in code page 865";
    out.bytes[k] = static_cast<char>(*b);
  }
  return out;
}

// Static storage for each converted literal.
template <Utf8Literal S>
inline constexpr auto kCp865Literal = ToCp865<S>();

}  // namespace cp865_internal

// "Tryk på en tast"_cp is the code page 865 form of the literal, converted
// at compile time and kept in static storage. A character that code page
// 865 lacks is a compile error. The operator is constexpr, not consteval:
// the conversion itself happens in the constexpr variable, and clang does
// not evaluate a consteval literal operator used inside a function template.
template <cp865_internal::Utf8Literal S>
constexpr std::string_view operator""_cp() {
  return {cp865_internal::kCp865Literal<S>.bytes, cp865_internal::kCp865Literal<S>.size};
}

}  // namespace vimo

#endif  // VIMO_OS_CP865_H_
