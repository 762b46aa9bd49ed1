// One card of a card file: 95 bytes, fields back to back, no header.
#ifndef VIMO_RECORDS_CARD_RECORD_H_
#define VIMO_RECORDS_CARD_RECORD_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "records/counted_string.h"

namespace vimo {

// A signed 16-bit number stored little-endian, whatever the machine.
struct Int16LE {
  uint8_t Bytes[2];

  operator int16_t() const { return static_cast<int16_t>(Bytes[0] | (Bytes[1] << 8)); }
  Int16LE& operator=(int16_t value) {
    const auto u = static_cast<uint16_t>(value);
    Bytes[0] = static_cast<uint8_t>(u & 0xFF);
    Bytes[1] = static_cast<uint8_t>(u >> 8);
    return *this;
  }
};

struct CardRecord {
  CountedString<30> Name;  // the card's key for finding and sorting
  CountedString<30> Field2;
  CountedString<30> Field3;
  Int16LE Number;
};

inline constexpr int kCardSize = 95;
static_assert(sizeof(CardRecord) == kCardSize);
static_assert(offsetof(CardRecord, Name) == 0);
static_assert(offsetof(CardRecord, Field2) == 31);
static_assert(offsetof(CardRecord, Field3) == 62);
static_assert(offsetof(CardRecord, Number) == 93);

// The fields of a card read where its bytes lie, as a pass over a file
// looks at them without copying the card.
inline std::string_view CardText(const char* card, size_t field_offset) {
  const auto length = std::min<size_t>(static_cast<uint8_t>(card[field_offset]), 30);
  return {card + field_offset + 1, length};
}
inline int16_t CardNumber(const char* card) {
  Int16LE number;
  std::memcpy(&number, card + offsetof(CardRecord, Number), sizeof number);
  return number;
}

}  // namespace vimo

#endif  // VIMO_RECORDS_CARD_RECORD_H_
