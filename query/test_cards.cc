/*
 * Converts test cards to code page 865 records and joins their raw bytes into a card file image.
 */
#include "query/test_cards.h"

#include <cstring>

#include "shell/platform/cp865.h"

namespace vimo {

CardRecord MakeCard(const TestCard& card) {
  CardRecord record;
  std::memset(&record, '#', sizeof record);
  record.Name = Utf8ToCp865(card.name);
  record.Field2 = Utf8ToCp865(card.field2);
  record.Field3 = Utf8ToCp865(card.field3);
  record.Number = card.number;
  return record;
}

std::string CardFileBytes(const std::vector<TestCard>& cards) {
  std::string bytes;
  for (const TestCard& card : cards) {
    const CardRecord record = MakeCard(card);
    // No header or separator is added, so card i starts at i * sizeof record; no cards give an
    // empty string.
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  return bytes;
}

}  // namespace vimo
