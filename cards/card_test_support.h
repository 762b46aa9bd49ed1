// Card files for tests: the bytes of cards as the program writes them.
#ifndef VIMO_CARDS_CARD_TEST_SUPPORT_H_
#define VIMO_CARDS_CARD_TEST_SUPPORT_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "cards/card_record.h"
#include "shell/cp865.h"

namespace vimo {

// One card; texts are given as UTF-8. The bytes after each text are zero.
inline std::string CardBytes(const std::string& name, const std::string& field2,
                             const std::string& field3, int16_t number) {
  CardRecord card{};
  card.Name = Utf8ToCp865(name);
  card.Field2 = Utf8ToCp865(field2);
  card.Field3 = Utf8ToCp865(field3);
  card.Number = number;
  std::string bytes(kCardSize, '\0');
  std::memcpy(bytes.data(), &card, kCardSize);
  return bytes;
}

}  // namespace vimo

#endif  // VIMO_CARDS_CARD_TEST_SUPPORT_H_
