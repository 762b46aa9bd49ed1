#include "query/name_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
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

// The names of `cards` sorted by SortedNames, with their file positions.
std::vector<std::pair<std::string, uint32_t>> Sorted(const std::vector<CardRecord>& cards) {
  SortedNames names;
  EXPECT_TRUE(names.Reserve(cards.size()));
  for (const CardRecord& card : cards) names.Count(reinterpret_cast<const char*>(&card));
  for (const CardRecord& card : cards) EXPECT_TRUE(names.Add(reinterpret_cast<const char*>(&card)));
  names.Sort();
  std::vector<std::pair<std::string, uint32_t>> sorted;
  for (size_t k = 0; k < names.size(); ++k)
    sorted.emplace_back(std::string(names.Name(k)), names.FileIndex(k));
  return sorted;
}

std::vector<std::pair<std::string, uint32_t>> StableSorted(const std::vector<CardRecord>& cards) {
  std::vector<std::pair<std::string, uint32_t>> expected;
  for (size_t i = 0; i < cards.size(); ++i)
    expected.emplace_back(std::string(cards[i].Name.View()), static_cast<uint32_t>(i));
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return expected;
}

TEST(SortedNames, SameOrderAsAStableSortOfTheNames) {
  // Counts below and above the point where the radix passes begin, and
  // enough for runs that go on through all four words of a name.
  for (const size_t count : {0u, 1u, 2u, 3u, 50u, 63u, 64u, 65u, 5000u, 60000u}) {
    SCOPED_TRACE(count);
    const std::vector<CardRecord> cards = RandomCards(count, static_cast<uint32_t>(count));
    const auto sorted = Sorted(cards);
    const auto expected = StableSorted(cards);
    ASSERT_EQ(sorted.size(), expected.size());
    for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], expected[i]) << i;
  }
}

TEST(SortedNames, ManyEqualAndNearlyEqualNames) {
  // Names of 30 bytes that differ only in their last byte or their length,
  // and many copies of each, which must keep their file order.
  std::vector<CardRecord> cards(3000);
  for (size_t i = 0; i < cards.size(); ++i) {
    std::string name(30 - i % 3, 'x');
    name.back() = static_cast<char>(i % 7 == 0 ? 0xFF : 'a' + i % 5);
    cards[i].Name = name;
  }
  EXPECT_EQ(Sorted(cards), StableSorted(cards));
}

TEST(SortedNames, RunsLargerThanTheSpareBlockAndDeepInTheNames) {
  // All names in one run of their first two bytes, most of them beyond
  // their 16th byte, many equal: runs are moved in place, then through the
  // spare block, and back.
  std::mt19937 random(7);
  std::vector<CardRecord> cards(40000);
  for (CardRecord& card : cards) {
    std::string name = "Jensen, Anne-Kirsten";
    if (random() % 3 != 0) name += " " + std::to_string(random() % 3000);
    if (random() % 5 == 0) name += std::string(1, static_cast<char>(random() % 256));
    card.Name = name;
  }
  EXPECT_EQ(Sorted(cards), StableSorted(cards));
}

TEST(SortedNames, ReserveRefusesWhatCannotBeNumbered) {
  SortedNames names;
  EXPECT_FALSE(names.Reserve(uint64_t{1} << 32));
  EXPECT_EQ(names.size(), 0u);
  EXPECT_TRUE(names.Reserve(0));
  names.Sort();
  EXPECT_EQ(names.size(), 0u);
}

}  // namespace
}  // namespace vimo
