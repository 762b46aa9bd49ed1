#include "query/name_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace vimo {
namespace {

// Random cards whose names share long beginnings, run past the first 8 and
// 16 bytes, hold the bytes 0 and 255, and sometimes carry a damaged length
// byte; the bytes after each name are random as well.
std::vector<CardRecord> RandomCards(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  const uint8_t alphabet[] = {0x00, ' ', 'A', 'a', 0x86, 0xFF};
  std::vector<CardRecord> cards(count);
  for (size_t i = 0; i < count; ++i) {
    CardRecord& card = cards[i];
    for (size_t b = 0; b < sizeof card; ++b)
      reinterpret_cast<uint8_t*>(&card)[b] = static_cast<uint8_t>(random());
    const int length = static_cast<int>(random() % 31);
    const int shared = static_cast<int>(random() % (length + 1));
    for (int c = 0; c < length; ++c)
      card.Name.Chars[c] = c < shared ? alphabet[(c * 7) % 3 + 2] : alphabet[random() % 6];
    card.Name.Length = random() % 50 == 0 ? 200 : static_cast<uint8_t>(length);
    card.Number = static_cast<int16_t>(i);  // the file position, to check stability
  }
  return cards;
}

TEST(SortByName, SameOrderAsAStableSortOfTheNames) {
  for (const size_t count : {0u, 1u, 2u, 3u, 50u, 5000u}) {
    SCOPED_TRACE(count);
    std::vector<CardRecord> cards = RandomCards(count, static_cast<uint32_t>(count));
    std::vector<CardRecord> expected = cards;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const CardRecord& a, const CardRecord& b) { return a.Name < b.Name; });
    SortByName(cards);
    ASSERT_EQ(cards.size(), expected.size());
    for (size_t i = 0; i < cards.size(); ++i)
      ASSERT_EQ(std::memcmp(&cards[i], &expected[i], sizeof(CardRecord)), 0) << i;
  }
}

}  // namespace
}  // namespace vimo
