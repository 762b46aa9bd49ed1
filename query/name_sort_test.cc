#include "query/name_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

using Order = std::vector<std::pair<std::string, uint32_t>>;

// Counts or adds `cards` in `parts` parts at once, as the file is read: each
// part its share of the cards in order, in pieces of up to 1000.
template <typename Take>
void InParts(Workers& workers, size_t parts, const std::vector<CardRecord>& cards, Take take) {
  const auto* bytes = reinterpret_cast<const char*>(cards.data());
  workers.Run(parts, [&](size_t p) {
    const size_t end = cards.size() * (p + 1) / parts;
    for (size_t first = cards.size() * p / parts; first < end; first += 1000)
      take(p, first, bytes + first * kCardSize, std::min<size_t>(1000, end - first));
  });
}

// `names` with the names of `cards` counted and added in `parts` parts,
// having learnt from `sample`.
void Load(SortedNames& names, Workers& workers, const std::vector<CardRecord>& cards, size_t parts,
          const std::vector<CardRecord>& sample = {}) {
  EXPECT_TRUE(names.Reserve(cards.size(), parts));
  names.LearnFrom(reinterpret_cast<const char*>(sample.data()), sample.size());
  InParts(workers, parts, cards,
          [&](size_t p, size_t first, const char* at, size_t n) { names.Count(p, first, at, n); });
  names.Plan(workers);
  std::atomic<bool> added{true};
  InParts(workers, parts, cards, [&](size_t p, size_t first, const char* at, size_t n) {
    if (!names.Add(p, first, at, n)) added = false;
  });
  EXPECT_TRUE(added);
  EXPECT_TRUE(names.Complete());
}

// The first `k` names of `names` with their file positions.
Order FirstNames(const SortedNames& names, size_t k) {
  Order sorted;
  for (size_t i = 0; i < k; ++i)
    sorted.emplace_back(std::string(names.Name(i)), names.FileIndex(i));
  return sorted;
}

// The names of `cards` sorted by SortedNames in `parts` parts, having
// learnt from `sample`, with their file positions.
Order Sorted(const std::vector<CardRecord>& cards, size_t parts = 1,
             const std::vector<CardRecord>& sample = {}) {
  SortedNames names;
  Workers workers(parts);
  Load(names, workers, cards, parts, sample);
  names.Sort(workers);
  return FirstNames(names, names.size());
}

Order StableSorted(const std::vector<CardRecord>& cards) {
  Order expected;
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

// Name sets that are hard on the split of the work between threads: all or
// most names in one run of their first two bytes, and runs that go on
// through every byte of the name.
std::vector<CardRecord> CardsNamed(const std::vector<std::string>& names) {
  std::vector<CardRecord> cards(names.size());
  for (size_t i = 0; i < names.size(); ++i) cards[i].Name = names[i];
  return cards;
}

std::vector<CardRecord> HardCards(const std::string& kind) {
  std::mt19937 random(11);
  std::vector<std::string> names;
  if (kind == "one name") names.assign(10000, "Hansen, Bo");
  if (kind == "empty names") names.assign(8000, "");
  if (kind == "shared beginning") {
    // One run, split by the first name's initial and then by the number.
    for (int i = 0; i < 20000; ++i)
      names.push_back("Jensen, " + std::string(1, static_cast<char>('A' + random() % 20)) + "nne " +
                      std::to_string(random() % 2000));
  }
  if (kind == "a split at every byte") {
    // At each byte, 40 names leave the others, which go on to the next.
    for (size_t depth = 0; depth < 30; ++depth)
      for (size_t i = 0; i < 40 + 200 * (depth % 3); ++i)
        names.push_back("Je" + std::string(depth, 'a') + static_cast<char>('b' + random() % 3) +
                        std::string(random() % 4, 'z'));
  }
  if (kind == "few runs of many sizes") {
    const char* const beginnings[] = {"Ab", "Ab", "Ab", "Ab", "Ab", "Ab", "Ka", "Ka", "Zz", "Øs"};
    for (int i = 0; i < 20000; ++i)
      names.push_back(beginnings[random() % 10] + std::to_string(random() % 100000));
  }
  std::vector<CardRecord> cards = CardsNamed(names);
  if (kind == "damaged lengths") {
    // Length bytes beyond 30 (read as 30), and length 0 before bytes that
    // are not blank.
    cards = RandomCards(10000, 5);
    for (size_t i = 0; i < cards.size(); ++i) {
      if (i % 3 == 0) cards[i].Name.Length = static_cast<uint8_t>(31 + random() % 225);
      if (i % 7 == 0) cards[i].Name.Length = 0;
    }
  }
  if (kind == "random") cards = RandomCards(20000, 3);
  return cards;
}

// Every 16th card, as the view samples a file; and cards unlike most of
// the file, which split its runs where most of their names do not differ.
std::vector<CardRecord> EverySixteenth(const std::vector<CardRecord>& cards) {
  std::vector<CardRecord> sample;
  for (size_t i = 0; i < cards.size(); i += 16) sample.push_back(cards[i]);
  return sample;
}
std::vector<CardRecord> Misleading() {
  std::vector<std::string> names;
  for (const char* name : {"Jensen, Anne 1", "Jensen, Anne 2", "Jensen, Anne 2"})
    names.insert(names.end(), 100, name);
  for (const char* name : {"Hansen, Bo", "Hansen, Bo X"}) names.insert(names.end(), 100, name);
  return CardsNamed(names);
}

TEST(SortedNames, TheSameOrderInAnyNumberOfPartsAndAnySample) {
  for (const char* kind : {"one name", "empty names", "shared beginning", "a split at every byte",
                           "few runs of many sizes", "damaged lengths", "random"}) {
    SCOPED_TRACE(kind);
    const std::vector<CardRecord> cards = HardCards(kind);
    ASSERT_FALSE(cards.empty());
    const Order one = Sorted(cards, 1);
    ASSERT_EQ(one, StableSorted(cards));
    for (const size_t parts : {1u, 2u, 3u, 8u, 15u}) {
      SCOPED_TRACE(parts);
      if (parts > 1) {
        ASSERT_EQ(Sorted(cards, parts), one);
      }
      ASSERT_EQ(Sorted(cards, parts, EverySixteenth(cards)), one);
      ASSERT_EQ(Sorted(cards, parts, Misleading()), one);
    }
  }
}

TEST(SortedNames, SortedThroughAPointAsTheWholeSortHasThem) {
  // A run at a time (a batch of one name): after each step the names up to
  // it are those of the whole sort, whichever run it ends in, also with
  // runs split while counting and runs split by the threads.
  for (const char* kind : {"shared beginning", "a split at every byte", "few runs of many sizes",
                           "damaged lengths", "random"}) {
    SCOPED_TRACE(kind);
    const std::vector<CardRecord> cards = HardCards(kind);
    const Order whole = Sorted(cards, 1);
    for (const size_t parts : {1u, 2u, 5u}) {
      SCOPED_TRACE(parts);
      for (const bool sampled : {false, true}) {
        SortedNames names;
        Workers workers(parts);
        Load(names, workers, cards, parts,
             sampled ? EverySixteenth(cards) : std::vector<CardRecord>{});
        for (const size_t k :
             {size_t{0}, size_t{1}, size_t{8}, size_t{9}, cards.size() / 3, cards.size() / 3 + 8,
              cards.size() - 1, cards.size(), cards.size() + 8}) {
          names.SortThrough(k, workers, /*batch=*/1);
          const size_t shown = std::min(k, cards.size());
          ASSERT_EQ(FirstNames(names, shown), Order(whole.begin(), whole.begin() + shown)) << k;
        }
        EXPECT_EQ(names.size(), cards.size());
      }
    }
  }
}

TEST(SortedNames, APartAddsNoCardItDidNotCount) {
  // The cards read again differ from those counted: a name moved to a run
  // that has places but none left for its part, to a run no card was
  // counted in, and within its run.
  const std::vector<CardRecord> counted =
      CardsNamed({"Anne", "Bo", "Anne", "Carl", "Bo", "Dan", "Anne", "Bo"});
  struct Case {
    size_t card;
    const char* name;
    bool complete;
  };
  for (const Case c :
       {Case{1, "Anders", false}, Case{1, "Xerxes", false}, Case{7, "Bodil", true}}) {
    SCOPED_TRACE(c.name);
    for (const size_t parts : {1u, 2u, 4u}) {
      SCOPED_TRACE(parts);
      std::vector<CardRecord> added = counted;
      added[c.card].Name = c.name;
      SortedNames names;
      ASSERT_TRUE(names.Reserve(counted.size(), parts));
      Workers workers(parts);
      InParts(workers, parts, counted, [&](size_t p, size_t first, const char* at, size_t n) {
        names.Count(p, first, at, n);
      });
      names.Plan(workers);
      InParts(workers, parts, added, [&](size_t p, size_t first, const char* at, size_t n) {
        names.Add(p, first, at, n);
      });
      EXPECT_EQ(names.Complete(), c.complete);
    }
  }
}

TEST(SortedNames, ReserveRefusesWhatCannotBeNumbered) {
  SortedNames names;
  EXPECT_FALSE(names.Reserve(uint64_t{1} << 32, 1));
  EXPECT_EQ(names.size(), 0u);
  for (const size_t parts : {1u, 4u}) {
    EXPECT_TRUE(names.Reserve(0, parts));
    Workers workers(parts);
    names.Plan(workers);
    EXPECT_TRUE(names.Complete());
    names.Sort(workers);
    EXPECT_EQ(names.size(), 0u);
  }
}

}  // namespace
}  // namespace vimo
