#include "os/name_case.h"

#include <array>
#include <cstdint>

namespace vimo {
namespace {

// Each byte's capital: the ASCII letters, and the small Latin letters of
// code page 865 whose capitals it also holds.
constexpr std::array<uint8_t, 256> kCapitals = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<uint8_t>(b - 'a' + 'A');
  constexpr uint8_t kPairs[][2] = {
      {0x87, 0x80},  // ç Ç
      {0x81, 0x9A},  // ü Ü
      {0x82, 0x90},  // é É
      {0x84, 0x8E},  // ä Ä
      {0x86, 0x8F},  // å Å
      {0x91, 0x92},  // æ Æ
      {0x94, 0x99},  // ö Ö
      {0x9B, 0x9D},  // ø Ø
      {0xA4, 0xA5},  // ñ Ñ
  };
  for (const auto& [small, capital] : kPairs) table[small] = capital;
  return table;
}();

}  // namespace

std::string FoldNameCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(kCapitals[static_cast<uint8_t>(c)]);
  return folded;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (kCapitals[static_cast<uint8_t>(a[i])] != kCapitals[static_cast<uint8_t>(b[i])])
      return false;
  return true;
}

}  // namespace vimo
